#include "ui/wizard/UConvertRunOptionControllers.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "base/ULogger.h"
#include "platform/os/UFolders.h"
#include "session/UConvertRowsOptions.h"
#include "ui/common/UMessageBox.h"
#include "ui/wizard/UMapUIPackages.h"

namespace {

class TRowsSelectView : public TDataConvertView {
  public:
    explicit TRowsSelectView(TConvertRowsSelectUIPackage& package) : FPackage(package) {
        QObject::connect(package.cbbConvertRows, &QComboBox::currentIndexChanged, Context(),
                         [this] { ShowPart(); });
        RegisterEvent(package.cbbConvertRows, "OnChange");
        ShowPart();
    }
    // The numbers only matter for "Part".
    void ShowPart() {
        bool part = FPackage.cbbConvertRows->currentText() == "Part";
        for (QWidget* widget :
             {static_cast<QWidget*>(FPackage.edtConvertRows), static_cast<QWidget*>(FPackage.edtSkipRows),
              static_cast<QWidget*>(FPackage.lblSkipRows)})
            widget->setVisible(part);
    }

  private:
    TConvertRowsSelectUIPackage& FPackage;
};

}  // namespace

void TConvertRowsSelectController::CreateView() {
    SetView(std::make_unique<TRowsSelectView>(PackageAs<TConvertRowsSelectUIPackage>()));
}

void TConvertRowsSelectController::LoadOptions() {
    auto& options = ModelAs<TConvertRowsSelectOptions>();
    auto& package = PackageAs<TConvertRowsSelectUIPackage>();
    View()->SuspendEvents();
    package.cbbConvertRows->setCurrentIndex(options.IsPart() ? 1 : 0);
    package.edtConvertRows->setValue(options.LoadRows);
    package.edtSkipRows->setValue(options.SkipRows);
    static_cast<TRowsSelectView*>(View())->ShowPart();
    View()->ResumeEvents();
}

void TConvertRowsSelectController::SaveOptions() {
    auto& options = ModelAs<TConvertRowsSelectOptions>();
    auto& package = PackageAs<TConvertRowsSelectUIPackage>();
    options.LoadRowsType = package.cbbConvertRows->currentText().toStdString();
    options.LoadRows = options.LoadRowsType == "All" ? 0 : package.edtConvertRows->value();
    options.SkipRows = package.edtSkipRows->value();
}

bool TConvertRowsSelectController::Validate() {
    auto& package = PackageAs<TConvertRowsSelectUIPackage>();
    if (package.cbbConvertRows->currentText() != "Part") return true;
    TConvertRowsSelectOptions part;
    part.LoadRowsType = "Part";
    part.LoadRows = package.edtConvertRows->value();
    part.SkipRows = package.edtSkipRows->value();
    try {
        part.CheckPart();
    } catch (const std::exception& e) {
        ShowInformation(QString::fromStdString(e.what()));
        package.edtConvertRows->setFocus();
        return false;
    }
    return true;
}

std::string DefaultRunLogFile() {
    return GetAppDataFolder("Marrowgate") + QDate::currentDate().toString("yyyyMMdd").toStdString() + ".log";
}

void TConvertMiscController::CreateView() {
    auto& package = PackageAs<TConvertMiscUIPackage>();
    SetView(std::make_unique<TDataConvertView>());
    package.edtLogFile->setReadOnly(true);
    // The proposal is the new session's log file until a loaded session says otherwise.
    auto& options = ModelAs<TConvertMiscOptions>();
    if (options.LogFile.empty()) options.LogFile = DefaultRunLogFile();
    package.edtLogFile->setText(QString::fromStdString(options.LogFile));
    if (auto* browse = package.edtLogFile->findChild<QAction*>("actBrowseLogFile"))
        QObject::connect(browse, &QAction::triggered, package.edtLogFile, [this, &package] {
            QString name = QFileDialog::getSaveFileName(package.edtLogFile, "Log File",
                                                        package.edtLogFile->text(), "Log File (*.log)");
            if (name.isEmpty()) return;
            package.edtLogFile->setText(name);
            LogFileChanged();
        });
}

void TConvertMiscController::LogFileChanged() {
    auto& package = PackageAs<TConvertMiscUIPackage>();
    std::string name = package.edtLogFile->text().toStdString();
    if (name.empty()) return;
    std::string error = CheckFileWritable(name);
    if (error.empty()) return;
    ShowInformation(QString::fromStdString("Can not create log file \"" + name + "\": " + error +
                                           ", please select another file."));
    package.edtLogFile->clear();
}

void TConvertMiscController::LoadOptions() {
    auto& options = ModelAs<TConvertMiscOptions>();
    auto& package = PackageAs<TConvertMiscUIPackage>();
    package.edtErrorsToAllow->setValue(options.ErrorsToAllow);
    package.edtArraySize->setValue(options.ArraySize);
    package.edtLogFile->setText(QString::fromStdString(options.LogFile));
}

void TConvertMiscController::SaveOptions() {
    auto& options = ModelAs<TConvertMiscOptions>();
    auto& package = PackageAs<TConvertMiscUIPackage>();
    options.ErrorsToAllow = package.edtErrorsToAllow->value();
    options.ArraySize = package.edtArraySize->value();
    options.LogFile = package.edtLogFile->text().toStdString();
}
