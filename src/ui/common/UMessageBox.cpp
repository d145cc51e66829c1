#include "ui/common/UMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QTextEdit>
#include <utility>

namespace {

TMessageBoxHandler& Handler() {
    static TMessageBoxHandler handler;
    return handler;
}

QMessageBox::Icon IconOf(TMessageKind kind) {
    switch (kind) {
        case TMessageKind::Information:
            return QMessageBox::Information;
        case TMessageKind::Warning:
            return QMessageBox::Warning;
        case TMessageKind::Error:
            return QMessageBox::Critical;
        case TMessageKind::Question:
            return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// The affirmative button first, the one that answers Escape second.
std::pair<QMessageBox::StandardButton, QMessageBox::StandardButton> ButtonsOf(TMessageButtons buttons) {
    switch (buttons) {
        case TMessageButtons::Ok:
            return {QMessageBox::Ok, QMessageBox::Ok};
        case TMessageButtons::OkCancel:
            return {QMessageBox::Ok, QMessageBox::Cancel};
        case TMessageButtons::YesNo:
            return {QMessageBox::Yes, QMessageBox::No};
    }
    return {QMessageBox::Ok, QMessageBox::Ok};
}

bool ShowQtBox(const TMessageBox& request, QWidget* parent) {
    QString title = request.Title.isEmpty() ? QApplication::applicationDisplayName() : request.Title;
    // Many texts are written with Windows line breaks; the box would show the "\r".
    QString text = QString(request.Text).replace("\r\n", "\n");
    auto [yes, no] = ButtonsOf(request.Buttons);
    QMessageBox box(IconOf(request.Kind), title, text, yes | no,
                    parent ? parent : QApplication::activeWindow());
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    if (!request.Details.isEmpty()) {
        box.setDetailedText(request.Details);
        // Details are a log: room to read it rather than a few lines of it.
        if (auto* details = box.findChild<QTextEdit*>()) details->setMinimumSize(640, 320);
    }
    return box.exec() == yes;
}

}  // namespace

bool ShowMessageBox(const TMessageBox& box, QWidget* parent) {
    return Handler() ? Handler()(box, parent) : ShowQtBox(box, parent);
}

TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler) {
    std::swap(Handler(), handler);
    return handler;
}

void ShowInformation(const QString& text, QWidget* parent) {
    ShowMessageBox({.Kind = TMessageKind::Information, .Text = text}, parent);
}

void ShowError(const QString& text, QWidget* parent) {
    ShowMessageBox({.Kind = TMessageKind::Error, .Text = text}, parent);
}

bool ConfirmOkCancel(const QString& text, QWidget* parent) {
    return ShowMessageBox(
        {.Kind = TMessageKind::Question, .Text = text, .Buttons = TMessageButtons::OkCancel}, parent);
}

bool ConfirmYesNo(const QString& text, QWidget* parent) {
    return ShowMessageBox({.Kind = TMessageKind::Question, .Text = text, .Buttons = TMessageButtons::YesNo},
                          parent);
}
