/*
 * Builds the default dialog handlers and keeps one process-wide copy, made on the first call of
 * DlgHandlers. ResetDlgHandlers overwrites whatever a test put in with fresh defaults. Every
 * default dialog uses the active window as its parent.
 */
#include "ui/workbench/UDlgMessages.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {

TDlgHandlers DefaultHandlers() {
    TDlgHandlers handlers;
    handlers.Message = [](TMsgKind kind, const QString& text) {
        QWidget* parent = QApplication::activeWindow();
        // Any kind other than mkError shows as information.
        if (kind == TMsgKind::mkError)
            QMessageBox::critical(parent, QApplication::applicationDisplayName(), text);
        else
            QMessageBox::information(parent, QApplication::applicationDisplayName(), text);
    };
    handlers.Confirm = [](const QString& text) {
        return QMessageBox::question(QApplication::activeWindow(), QApplication::applicationDisplayName(), text,
                                     QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    };
    handlers.Input = [](const QString& title, const QString& prompt, QString& value) {
        bool ok = false;
        QString answer = QInputDialog::getText(QApplication::activeWindow(), title, prompt, QLineEdit::Normal, value, &ok);
        // On cancel, value keeps its old text, so a caller can pass a default in and read it back
        // unchanged.
        if (ok) value = answer;
        return ok;
    };
    handlers.ChooseFile = [](bool save, const QString& title, const QString& filter, const QString& defaultSuffix) {
        QFileDialog dialog(QApplication::activeWindow(), title, QString(), filter);
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(defaultSuffix);
        // Only the first selected path is returned; value(0) gives an empty string when the list
        // is empty.
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    return handlers;
}

}  // namespace

TDlgHandlers& DlgHandlers() {
    // A function-local static, built on first use and kept for the life of the process.
    static TDlgHandlers handlers = DefaultHandlers();
    return handlers;
}

void ResetDlgHandlers() { DlgHandlers() = DefaultHandlers(); }
