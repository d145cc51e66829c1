#pragma once
// The message and question boxes of the wizards, routed through one replaceable handler so that
// tests answer them instead of a person.
#include <QString>
#include <functional>

class QWidget;

struct TWizardPrompt {
    enum TKind { Message, Question } Kind = Message;
    QString Text;
};

// Returns the answer to a question (true: Yes); the value is ignored for a message.
using TWizardPromptHandler = std::function<bool(const TWizardPrompt&)>;

// The previous handler is returned; an empty handler restores the message boxes.
TWizardPromptHandler SetWizardPromptHandler(TWizardPromptHandler handler);
void ShowWizardMessage(const QString& text);
// A Yes/No question; true for Yes.
bool AskWizardQuestion(const QString& text);
