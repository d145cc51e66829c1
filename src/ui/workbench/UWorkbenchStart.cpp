#include "ui/workbench/UWorkbenchStart.h"

#include <QApplication>
#include <QTimer>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/UDBToDB.h"
#include "base/UApp.h"
#include "base/ULogger.h"
#include "ui/common/UMessageBox.h"
#include "ui/wizard/UConvertWizard.h"
#include "ui/wizard/UDestControllers.h"
#include "ui/workbench/ULogonBatchFileCreateDlg.h"
#include "ui/workbench/UMainForm.h"
#include "ui/workbench/USqlForm.h"

namespace {

// Qt does not let exceptions pass through its event loop: they stop at event delivery.
class TWorkbenchApplication : public QApplication {
  public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        return DeliverGuarded([&] { return QApplication::notify(receiver, event); });
    }
};

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

void ShowReport(const std::string& message, const std::string& log) {
    std::string details = log;
    if (TApp::Exists()) details += "\n" + TApp::Instance().GetSystemInfo();
    ShowMessageBox({.Kind = TMessageKind::Error,
                    .Text = QString::fromStdString(message),
                    .Title = "Error",
                    .Details = QString::fromStdString(details)});
}

// The main window's conversion actions: a new session, or a saved one, in the wizard of its kind.
void RunConvertWizard(const std::string& kind, const std::string& fileName) {
    std::unique_ptr<TConvertWizard> wizard = NewConvertWizard(kind);
    if (fileName.empty())
        wizard->Start();
    else
        wizard->StartWithFile(fileName);
}

const char* const RunASessionInstead =
    "run a session with name=value arguments (for example: session=FILE logfile=FILE)";

// The settings Qt's platform plugin opens its display with, for the message when it cannot.
std::string DisplaySettings() {
    std::string settings;
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        if (!Env(name).empty())
            settings += (settings.empty() ? "" : " ") + std::string(name) + "=" + Env(name);
    return settings;
}

QtMessageHandler QtHandler = nullptr;

// Qt aborts the process when its platform plugin cannot open the display; the window mode ends
// with a plain message and status 1 instead, as it does without a display.
void PlatformFailureHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) return QtHandler(type, context, text);
    std::cerr << TApp::Instance().AppName() << ": the window mode cannot open the display ("
              << DisplaySettings() << "); " << RunASessionInstead << std::endl;
    std::_Exit(1);
}

std::unique_ptr<QApplication> NewApplication() {
    static int argc = 1;
    static std::string name = TApp::Instance().AppName();
    static char* argv[] = {name.data(), nullptr};
    QtHandler = qInstallMessageHandler(PlatformFailureHandler);
    auto application = std::make_unique<TWorkbenchApplication>(argc, argv);
    qInstallMessageHandler(QtHandler);
    return application;
}

}  // namespace

std::string NoDisplayReason() {
    std::string platform = Env("QT_QPA_PLATFORM");
    bool needsDisplay = platform.empty() || platform.starts_with("xcb") || platform.starts_with("wayland");
    if (!needsDisplay || !Env("DISPLAY").empty() || !Env("WAYLAND_DISPLAY").empty()) return "";
    return std::string("the window mode needs a display and DISPLAY is not set; ") + RunASessionInstead;
}

bool DeliverGuarded(const std::function<bool()>& deliver) {
    try {
        return deliver();
    } catch (const std::exception& e) {
        if (TApp::Exists())
            TApp::Instance().HandleException(e.what());
        else
            std::cerr << e.what() << std::endl;
    }
    return false;
}

int RunWindowMode() {
    std::string reason = NoDisplayReason();
    if (!reason.empty()) {
        std::cerr << TApp::Instance().AppName() << ": " << reason << std::endl;
        return 1;
    }
    // Tests run the window mode inside their own application object.
    std::unique_ptr<QApplication> own;
    if (!QApplication::instance()) own = NewApplication();
    QApplication::setApplicationName("Marrowgate");
    int status = 0;
    {
        TMainForm form;
        form.show();
        // A test of the whole program closes the window after this many milliseconds.
        if (int quitAfter = std::atoi(Env("MG_TEST_QUIT_AFTER_MS").c_str()); quitAfter > 0)
            QTimer::singleShot(quitAfter, qApp, [] { QApplication::exit(0); });
        status = QApplication::exec();
    }
    return status;
}

void RegisterWindowMode() {
    SetWindowModeRunner(RunWindowMode);
    SetErrorReportHandler(ShowReport);
    RegisterLogonBatchFileCreateDlg();
    SetQueryWindowHandler(TSqlForm::ShowStatement);
    TMainForm::SetWizardRunner(RunConvertWizard);
}
