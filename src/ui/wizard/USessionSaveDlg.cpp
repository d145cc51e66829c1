#include "ui/wizard/USessionSaveDlg.h"

#include <QAction>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/os/UTextUtil.h"
#include "ui/common/UMessageBox.h"
#include "ui/wizard/USessionManager.h"

TSessionSaveDlg::TSessionSaveDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("SessionSaveDlg");
    setWindowTitle("Save Session");
    auto* layout = new QVBoxLayout(this);
    FDescription = new QLabel(this);
    FDescription->setObjectName("lblDescription");
    FDescription->setWordWrap(true);
    layout->addWidget(FDescription);
    layout->addWidget(new QLabel("Session File", this));
    FFileName = new QLineEdit(this);
    FFileName->setObjectName("edtSessionFile");
    FFileName->setMinimumWidth(460);
    QAction* browse = FFileName->addAction(QIcon::fromTheme("document-open"), QLineEdit::TrailingPosition);
    browse->setText("...");
    connect(browse, &QAction::triggered, this, [this] { Browse(); });
    layout->addWidget(FFileName);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    FOK = new QPushButton("OK", this);
    FOK->setObjectName("btnOK");
    FSaveAndBatch = new QPushButton("Save && Make Batch File", this);
    FSaveAndBatch->setObjectName("btnSaveAndBatch");
    FCancel = new QPushButton("Cancel", this);
    FCancel->setObjectName("btnCancel");
    for (QPushButton* button : {FOK, FSaveAndBatch, FCancel}) buttons->addWidget(button);
    layout->addLayout(buttons);
    FOK->setDefault(true);
    connect(FOK, &QPushButton::clicked, this, [this] { Choose(false); });
    connect(FSaveAndBatch, &QPushButton::clicked, this, [this] { Choose(true); });
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TSessionSaveDlg::SetSession(const std::string& title, const std::string& fileName,
                                 const std::string& fileFilter, const std::string& defaultExt) {
    FDescription->setText(QString::fromStdString("Save Session (" + ReplaceAll(title, "\r\n", "  ") + ")"));
    FFileName->setText(QString::fromStdString(fileName));
    FFileFilter = fileFilter;
    FDefaultExt = defaultExt;
}

std::string TSessionSaveDlg::FileName() const {
    return FFileName->text().toStdString();
}

void TSessionSaveDlg::Choose(bool makeBatchFile) {
    if (!ValidateFileName()) return;
    FMakeBatchFile = makeBatchFile;
    accept();
}

// "Description(*.ext)|*.ext" becomes Qt's "Description (*.ext)".
void TSessionSaveDlg::Browse() {
    std::string description = FFileFilter.substr(0, FFileFilter.find('|'));
    QString name = QFileDialog::getSaveFileName(this, "Save Session", FFileName->text(),
                                                QString::fromStdString(ReplaceAll(description, "(", " (")));
    if (!name.isEmpty()) FFileName->setText(name);
}

bool TSessionSaveDlg::ValidateFileName() {
    if (FFileName->text().trimmed().isEmpty()) {
        ShowInformation("Please choose/enter Sessoin file.");
        FFileName->setFocus();
        return false;
    }
    std::string name = CompleteSessionFileName(FileName(), FDefaultExt);
    FFileName->setText(QString::fromStdString(name));
    if (std::filesystem::exists(name)) return true;
    std::ofstream file(name, std::ios::binary);
    if (file << "\r\n" && file.flush()) return true;
    ShowInformation(QString::fromStdString("Can not create Session file \"" + name +
                                           "\": " + std::strerror(errno) + ", please select another file."));
    FFileName->setFocus();
    return false;
}
