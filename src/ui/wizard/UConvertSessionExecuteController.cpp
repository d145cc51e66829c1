#include "ui/wizard/UConvertSessionExecuteController.h"

#include <QTableWidget>

#include "base/UAppObjects.h"
#include "db/UDBObjectFactory.h"
#include "engine/UConvertSessionExecutor.h"
#include "session/UConvertRowsOptions.h"
#include "session/UConvertSession.h"
#include "ui/common/UMessageBox.h"
#include "ui/wizard/UGridBatchOutputer.h"
#include "ui/wizard/UMapUIPackages.h"
#include "ui/wizard/UOutputUIPackages.h"
#include "ui/wizard/UProgressBatchOutputer.h"
#include "ui/wizard/UProgressConvertOutputer.h"

namespace {

// A lost connection is reopened; its error goes to a message box.
bool ConnectionAvailable(TDBObjectFactory* factory) {
    if (!factory) return true;
    TDBLogon& logon = factory->GetLogon();
    logon.OnShowError = [](const std::string& message) { ShowInformation(QString::fromStdString(message)); };
    return logon.CheckConnection();
}

}  // namespace

TConvertSessionExecuteController::TConvertSessionExecuteController()
    : FExecutor(std::make_unique<TConvertSessionExecutor>()),
      FOutputer(std::make_unique<TProgressConvertOutputer>()) {
    FExecutor->SetOutputer(FOutputer.get());
}

TConvertSessionExecuteController::~TConvertSessionExecuteController() = default;

void TConvertSessionExecuteController::CreateView() {
    TOutputUIPackage& output = PackageAs<TConvertExecuteUIPackage>().Output;
    FOutputer->SetControls(output.pbConvert, output.lblMessage, output.memOutput, output.lblPercent,
                           output.lblNotify);
}

void TConvertSessionExecuteController::SetSession(TConvertSession* session) {
    FSession = session;
    SetModel(nullptr);
    FExecutor->SetSession(session);
}

void TConvertSessionExecuteController::Run() {
    if (!FSession) return;
    if (!ConnectionAvailable(AppObjects().SourceFactory) || !ConnectionAvailable(AppObjects().DestFactory))
        return;
    FOutputer->SetLogFile(FSession->MiscOptions().LogFile);
    FOutputer->Clear();
    FOutputer->WriteLine("Converting...");
    FRunning = true;
    try {
        FExecutor->Execute();
    } catch (...) {
        FRunning = false;
        throw;
    }
    FRunning = false;
}

void TConvertSessionExecuteController::Stop() {
    FExecutor->Stop();
}

TNItemConvertSessionExecuteController::~TNItemConvertSessionExecuteController() {
    Executor().SetBatchOutputer(nullptr);
}

void TNItemConvertSessionExecuteController::Stop() {
    if (auto* progress = dynamic_cast<TProgressBatchOutputer*>(FBatchOutputer.get())) progress->Stop();
    TConvertSessionExecuteController::Stop();
}

void TNItemConvertSessionExecuteController::CreateView() {
    auto& package = PackageAs<TNItemConvertExecuteUIPackage>();
    if (package.GridBatch) {
        TItemMapColumnConfig columns =
            package.GridBatch->Columns ? *package.GridBatch->Columns : TItemMapColumnConfig{};
        auto grid = std::make_unique<TGridBatchOutputer>(columns.SourceColumn, columns.StatusColumn,
                                                         columns.RowsColumn, columns.DestColumn);
        grid->SetGrid(package.GridBatch->grdTables);
        FBatchOutputer = std::move(grid);
    } else if (package.ProgressBatch) {
        auto progress = std::make_unique<TProgressBatchOutputer>();
        TProgressBatchOutputUIPackage& bar = *package.ProgressBatch;
        progress->SetControls(bar.pbBatch, bar.lblBatchMessage, FSession ? FSession->SetItemNoun() : "tables",
                              bar.lblBatchPercent, bar.lblBatchNotify);
        FBatchOutputer = std::move(progress);
    }
    Executor().SetBatchOutputer(FBatchOutputer.get());
    TConvertSessionExecuteController::CreateView();
}
