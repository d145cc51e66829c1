#pragma once
// The message boxes of the batch file and scheduled tasks windows go through one replaceable
// handler, so tests can answer them instead of a modal box.
#include <QString>
#include <functional>

class QWidget;

enum class TTaskMessageKind { Information, Error, Question };
// Returns true for "Yes" to a question; the other kinds ignore the result.
using TTaskMessageHandler = std::function<bool(QWidget* parent, TTaskMessageKind kind, const QString& text)>;

bool ShowTaskMessage(QWidget* parent, TTaskMessageKind kind, const QString& text);
// An empty handler restores the message box.
void SetTaskMessageHandler(TTaskMessageHandler handler);
