#pragma once
// Answers the wizards' message and question boxes for the life of a test and keeps their texts.
#include <string>
#include <vector>

#include "ui/wizard/UWizardMessages.h"

class TWizardPromptRecorder {
  public:
    explicit TWizardPromptRecorder(bool answer) : Answer(answer) {
        FPrevious = SetWizardPromptHandler([this](const TWizardPrompt& prompt) {
            Texts.push_back(prompt.Text.toStdString());
            return Answer;
        });
    }
    ~TWizardPromptRecorder() { SetWizardPromptHandler(FPrevious); }
    TWizardPromptRecorder(const TWizardPromptRecorder&) = delete;
    TWizardPromptRecorder& operator=(const TWizardPromptRecorder&) = delete;

    std::vector<std::string> Texts;
    bool Answer;  // to questions

  private:
    TWizardPromptHandler FPrevious;
};
