/*
 * Every workbench message passes through ShowWorkbenchMessage, which hands the kind, title and
 * text to the handler held in a function-local static when one is set, and otherwise opens a Qt
 * box with the caller's parent. ShowMessage and ConfirmMessage fix the title; ShowErrorReport
 * checks the handler itself.
 */
#include "ui/workbench/UWorkbenchMessage.h"

#include <QMessageBox>

namespace {

TMessageHandler& Handler() {
    static TMessageHandler handler;
    return handler;
}

bool ShowBox(QWidget* parent, TMessageKind kind, const QString& title, const QString& text) {
    switch (kind) {
        case TMessageKind::Information:
            QMessageBox::information(parent, title, text);
            return true;
        case TMessageKind::Warning:
            QMessageBox::warning(parent, title, text);
            return true;
        case TMessageKind::Error:
            QMessageBox::critical(parent, title, text);
            return true;
        case TMessageKind::Confirmation:
            // True only for OK; Cancel, or closing the box, yields false.
            return QMessageBox::question(parent, title, text, QMessageBox::Ok | QMessageBox::Cancel) ==
                   QMessageBox::Ok;
    }
    return false;
}

}  // namespace

bool ShowWorkbenchMessage(QWidget* parent, TMessageKind kind, const QString& title, const QString& text) {
    // The handler gets no parent widget, only the kind, title and text.
    if (Handler()) return Handler()(kind, title, text);
    return ShowBox(parent, kind, title, text);
}

void ShowMessage(QWidget* parent, const QString& text) {
    ShowWorkbenchMessage(parent, TMessageKind::Information, "Marrowgate", text);
}

bool ConfirmMessage(QWidget* parent, const QString& text) {
    return ShowWorkbenchMessage(parent, TMessageKind::Confirmation, "Marrowgate", text);
}

void ShowErrorReport(QWidget* parent, const QString& message, const QString& details) {
    // With a handler set, the details are dropped: it receives only the Error kind, the title
    // "Error" and the message.
    if (Handler()) {
        Handler()(TMessageKind::Error, "Error", message);
        return;
    }
    // An instance rather than a static helper, because only an instance can carry the expandable
    // detailed text.
    QMessageBox box(QMessageBox::Critical, "Error", message, QMessageBox::Close, parent);
    box.setDetailedText(details);
    box.exec();
}

void SetMessageHandler(TMessageHandler handler) {
    Handler() = std::move(handler);
}
