/*
 * Builds a read-only text dialog on a single tab, listing the application's descriptions of the
 * source and target databases. The text is refilled each time the dialog is shown, and Copy puts
 * the whole text on the clipboard.
 */
#include "ui/workbench/UDBInfoDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/UDBConvertApp.h"

TDBInfoDlg::TDBInfoDlg(QWidget* parent) : QDialog(parent), FInfo(new QPlainTextEdit) {
    setObjectName("DBInfoDlg");
    setWindowTitle("Database Information");
    FInfo->setObjectName("memInfo");
    FInfo->setReadOnly(true);
    auto* pages = new QTabWidget(this);
    pages->addTab(FInfo, " Info");
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* copy = buttons->addButton("Copy", QDialogButtonBox::ActionRole);
    copy->setObjectName("btnCopy");
    buttons->addButton("Close", QDialogButtonBox::RejectRole)->setObjectName("btnClose");
    // Copies the text shown at the moment of the click.
    connect(copy, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(Text()); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages, 1);
    layout->addWidget(buttons);
    resize(480, 320);
}

void TDBInfoDlg::showEvent(QShowEvent* event) {
    // Filling before the base showEvent means each opening shows the current logons, not those at
    // construction.
    FillInfo();
    QDialog::showEvent(event);
}

void TDBInfoDlg::FillInfo() {
    FInfo->clear();
    // Without an application object the text stays empty.
    if (!TApp::Exists()) return;
    TDBConvertApp& app = DBConvertApp();
    AddDatabase("[Source DB]", app.GetSourceDBInfo());
    AddDatabase("[Target DB]", app.GetDestDBInfo());
}

void TDBInfoDlg::AddDatabase(const char* heading, const std::string& description) {
    // A side whose description is empty gets no heading, so with one database logged on only one
    // block appears.
    if (description.empty()) return;
    FInfo->appendPlainText(heading);
    // Converts CRLF line ends to the single newline the text box uses.
    FInfo->appendPlainText(QString::fromStdString(description).replace("\r\n", "\n"));
    // A blank line separates the two blocks.
    FInfo->appendPlainText("");
}

QString TDBInfoDlg::Text() const {
    return FInfo->toPlainText();
}
