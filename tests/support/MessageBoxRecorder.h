#pragma once
// Answers the window mode's message boxes for the life of a test and keeps what they showed.
#include <string>
#include <vector>

#include "ui/common/UMessageBox.h"

class TMessageBoxRecorder {
  public:
    explicit TMessageBoxRecorder(bool answer = true) : Answer(answer) {
        FPrevious = SetMessageBoxHandler([this](const TMessageBox& box, QWidget*) {
            Shown.push_back(box);
            return Answer;
        });
    }
    ~TMessageBoxRecorder() { SetMessageBoxHandler(FPrevious); }
    TMessageBoxRecorder(const TMessageBoxRecorder&) = delete;
    TMessageBoxRecorder& operator=(const TMessageBoxRecorder&) = delete;

    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const TMessageBox& box : Shown) texts.push_back(box.Text.toStdString());
        return texts;
    }
    std::vector<TMessageKind> Kinds() const {
        std::vector<TMessageKind> kinds;
        for (const TMessageBox& box : Shown) kinds.push_back(box.Kind);
        return kinds;
    }
    std::string Last() const { return Shown.empty() ? "(none)" : Shown.back().Text.toStdString(); }

    std::vector<TMessageBox> Shown;  // in order
    bool Answer;                     // to questions

  private:
    TMessageBoxHandler FPrevious;
};
