/*
 * Routes each task-window message either to the handler that SetTaskMessageHandler installed or,
 * when none is set, to a Qt message box titled with the application's display name. The handler
 * lives in a function-local static, so it exists on first use whatever the order of static
 * initialization.
 */
#include "ui/workbench/UTaskMessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace {

TTaskMessageHandler& Handler() {
    static TTaskMessageHandler handler;
    return handler;
}

bool ShowMessageBox(QWidget* parent, TTaskMessageKind kind, const QString& text) {
    const QString title = QApplication::applicationDisplayName();
    switch (kind) {
        case TTaskMessageKind::Information:
            QMessageBox::information(parent, title, text);
            return true;
        case TTaskMessageKind::Error:
            QMessageBox::critical(parent, title, text);
            return true;
        case TTaskMessageKind::Question:
            // Only a question's result carries meaning: true when the user picked Yes among the
            // box's default Yes and No buttons.
            return QMessageBox::question(parent, title, text) == QMessageBox::Yes;
    }
    // Reached only for a value outside the three enumerators.
    return false;
}

}  // namespace

bool ShowTaskMessage(QWidget* parent, TTaskMessageKind kind, const QString& text) {
    return Handler() ? Handler()(parent, kind, text) : ShowMessageBox(parent, kind, text);
}

void SetTaskMessageHandler(TTaskMessageHandler handler) {
    Handler() = std::move(handler);
}
