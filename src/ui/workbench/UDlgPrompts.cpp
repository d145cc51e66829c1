/*
 * Builds the default prompts and keeps one process-wide copy, made on the first call of
 * DlgPrompts; ResetDlgPrompts puts fresh defaults back. Input and Secret come from one text prompt
 * builder and differ only in the echo mode.
 */
#include "ui/workbench/UDlgPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>

namespace {

// The returned lambda keeps its own copy of echo; value is overwritten only on OK, so a cancel
// leaves the caller's default in place.
auto InputDialog(QLineEdit::EchoMode echo) {
    return [echo](const QString& title, const QString& prompt, QString& value) {
        bool ok = false;
        QString answer = QInputDialog::getText(QApplication::activeWindow(), title, prompt, echo, value, &ok);
        if (ok) value = answer;
        return ok;
    };
}

TDlgPrompts DefaultPrompts() {
    TDlgPrompts prompts;
    prompts.Input = InputDialog(QLineEdit::Normal);
    prompts.Secret = InputDialog(QLineEdit::Password);
    prompts.ChooseFile = [](bool save, const QString& title, const QString& filter,
                            const QString& defaultSuffix) {
        QFileDialog dialog(QApplication::activeWindow(), title, QString(), filter);
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(defaultSuffix);
        // Empty means cancelled; in save mode Qt appends defaultSuffix to a name that has none.
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    return prompts;
}

}  // namespace

TDlgPrompts& DlgPrompts() {
    static TDlgPrompts prompts = DefaultPrompts();
    return prompts;
}

void ResetDlgPrompts() {
    DlgPrompts() = DefaultPrompts();
}
