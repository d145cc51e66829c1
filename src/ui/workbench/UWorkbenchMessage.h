#pragma once
// Message boxes of the workbench windows. They all go through one replaceable handler, so tests
// see what would be shown (and answer questions) without a modal box.
#include <QString>
#include <functional>

class QWidget;

enum class TMessageKind { Information, Warning, Error, Confirmation };

// Shows the message; for a confirmation, true when the user chose OK.
using TMessageHandler = std::function<bool(TMessageKind kind, const QString& title, const QString& text)>;

bool ShowWorkbenchMessage(QWidget* parent, TMessageKind kind, const QString& title, const QString& text);
// An information box titled "Marrowgate".
void ShowMessage(QWidget* parent, const QString& text);
// OK and Cancel; true for OK.
bool ConfirmMessage(QWidget* parent, const QString& text);
// The error report: the message, with the diagnostic log and the system description as details.
void ShowErrorReport(QWidget* parent, const QString& message, const QString& details);
// Replaces the handler; an empty one restores the message boxes.
void SetMessageHandler(TMessageHandler handler);
