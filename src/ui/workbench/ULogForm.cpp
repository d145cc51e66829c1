/*
 * Builds a read-only, unwrapped, fixed-font text view and a Close button that rejects the dialog.
 * The view is filled once, at construction, from the diagnostic memory log when that log exists.
 * Lines logged later do not show until a new form is made.
 */
#include "ui/workbench/ULogForm.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include "base/ULogger.h"
#include "base/UMemoryLogAppender.h"

TLogForm::TLogForm(QWidget* parent) : QDialog(parent), FLog(new QPlainTextEdit(this)) {
    setObjectName("LogForm");
    setWindowTitle("Log");
    FLog->setObjectName("memLog");
    FLog->setReadOnly(true);
    FLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    FLog->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    if (DiagnosticLog())
        FLog->setPlainText(QString::fromStdString(DiagnosticLog()->GetText()).replace("\r\n", "\n"));
    FLog->moveCursor(QTextCursor::End);  // the newest lines first in sight
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton("Close", QDialogButtonBox::RejectRole)->setObjectName("btnClose");
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FLog, 1);
    layout->addWidget(buttons);
    resize(800, 500);
}

QString TLogForm::Text() const {
    return FLog->toPlainText();
}
