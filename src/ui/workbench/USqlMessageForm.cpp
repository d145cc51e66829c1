/*
 * Builds a dialog that shows a wrapped, mouse-selectable message above a SQL editor with
 * highlighting; SetSql and SetMessage fill it in either order, and its only button closes it by
 * rejecting.
 */
#include "ui/workbench/USqlMessageForm.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/workbench/USqlHighlighter.h"

TSqlMessageForm::TSqlMessageForm(QWidget* parent)
    : QDialog(parent), FMessage(new QLabel(this)), FSql(new QPlainTextEdit(this)) {
    setObjectName("SqlMessageForm");
    setWindowTitle("Sql Message");
    FMessage->setObjectName("lblMessage");
    FMessage->setWordWrap(true);
    FMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FSql->setObjectName("edtSql");
    FSql->setFont(SqlEditorFont());
    // The highlighter is created with the document as its parent, which deletes it, so no pointer
    // to it is kept.
    new TSqlHighlighter(FSql->document());
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton("Close", QDialogButtonBox::RejectRole);
    close->setObjectName("btnClose");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FMessage);
    layout->addWidget(FSql, 1);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(560, 360);
}

void TSqlMessageForm::SetSql(const QString& text) {
    FSql->setPlainText(text);
}

void TSqlMessageForm::SetMessage(const QString& text, bool isError) {
    FMessage->setText(text);
    // Only the label's palette changes, so the colour holds until the next SetMessage.
    QPalette p = FMessage->palette();
    p.setColor(QPalette::WindowText, isError ? Qt::red : Qt::black);
    FMessage->setPalette(p);
}
