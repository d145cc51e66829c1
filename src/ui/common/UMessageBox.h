#pragma once
// The message boxes of every window of the window mode. They all go through one replaceable
// handler, so tests see what would be shown (and answer questions) instead of a modal box.
#include <QString>
#include <functional>

class QWidget;

enum class TMessageKind { Information, Warning, Error, Question };
// The first button is the default one (Enter); the second answers Escape.
enum class TMessageButtons { Ok, OkCancel, YesNo };

struct TMessageBox {
    TMessageKind Kind = TMessageKind::Information;
    QString Text{};
    TMessageButtons Buttons = TMessageButtons::Ok;
    QString Title{};    // empty: the application's name
    QString Details{};  // behind the box's "Show Details..." button when not empty
};

// Shows the box over `parent` (null: the active window); true for OK or Yes.
using TMessageBoxHandler = std::function<bool(const TMessageBox& box, QWidget* parent)>;

bool ShowMessageBox(const TMessageBox& box, QWidget* parent = nullptr);
// Replaces the handler and returns the previous one; an empty handler restores the Qt boxes.
TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler);

void ShowInformation(const QString& text, QWidget* parent = nullptr);
void ShowError(const QString& text, QWidget* parent = nullptr);
// OK (the default) and Cancel; true for OK.
bool ConfirmOkCancel(const QString& text, QWidget* parent = nullptr);
// Yes (the default) and No; true for Yes.
bool ConfirmYesNo(const QString& text, QWidget* parent = nullptr);
