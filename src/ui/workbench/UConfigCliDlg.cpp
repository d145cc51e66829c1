/*
 * Edits the DB2 CLI driver folder setting: Execute loads the stored folder, runs the dialog
 * modally and reports whether OK stored a new one. OK keeps the dialog open on an empty folder;
 * Cancel and Escape close it without storing anything.
 */
#include "ui/workbench/UConfigCliDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "db/db2/UDB2DBLogonOption.h"
#include "ui/common/UMessageBox.h"

namespace {
const char* const DownloadAddress =
    "https://www.ibm.com/support/pages/db2-odbc-cli-driver-download-and-installation-information";
}

TConfigCliDlg::TConfigCliDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("ConfigCliDlg");
    setWindowTitle("Configure DB2 CLI Driver");
    FFolder = new QLineEdit(this);
    FFolder->setObjectName("edtFolder");
    FFolder->setMinimumWidth(360);
    auto* download =
        new QLabel(QString("<a href=\"%1\">Download DB2 CLI Driver</a>").arg(DownloadAddress), this);
    download->setObjectName("lnkDownload");
    download->setOpenExternalLinks(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("DB2 CLI Driver Folder", this));
    layout->addWidget(FFolder);
    layout->addWidget(download);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TConfigCliDlg::OkClicked);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        FOkUsed = false;
        reject();
    });
}

bool TConfigCliDlg::Execute() {
    // Reset before each run, so Escape or the window's close, which skip both button handlers,
    // also report false.
    FOkUsed = false;
    FFolder->setText(QString::fromStdString(GetCLIDriverFolder()));
    exec();
    return FOkUsed;
}

void TConfigCliDlg::OkClicked() {
    // Spaces around the folder are dropped before it is checked and stored.
    QString folder = FFolder->text().trimmed();
    if (folder.isEmpty()) {
        ShowError("Please enter DB2 CLI driver folder.");
        FFolder->setFocus();
        return;
    }
    // The setting is written before the dialog closes, so it changes even if the caller ignores
    // the result.
    SetCLIDriverFolder(folder.toStdString());
    FOkUsed = true;
    accept();
}
