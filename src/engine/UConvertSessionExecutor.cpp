#include "engine/UConvertSessionExecutor.h"

#include <algorithm>

#include "base/UAppObjects.h"
#include "base/ULogger.h"
#include "db/URttiUtil.h"
#include "engine/UConvertOutputer.h"
#include "engine/UGridDataConverter.h"
#include "engine/UItemRunner.h"
#include "engine/UParallelItems.h"
#include "platform/os/UErrors.h"
#include "platform/os/UFolders.h"
#include "platform/os/UWindowsTextFile.h"
#include "session/UConvertSession.h"
#include "session/UItemMapOptions.h"

namespace {

// Window mode keeps a copy of the session it runs, so the log shows what ran; never stops the run.
void DumpSession(TConvertSession& session) {
    TLogger& log = TLog::GetLogger();
    try {
        std::string path = GetAppDataFolder("Marrowgate") + "recent." + session.DefaultExt();
        std::string problem = CheckFileWritable(path);
        if (!problem.empty()) {
            log.Debug("Cannot create template session file \"" + path + "\": " + problem);
            return;
        }
        session.SaveOptions(path);
        log.Debug(ReadWindowsTextFile(path));
    } catch (const std::exception& e) {
        log.Debug(std::string("Cannot dump session file: ") + e.what());
    }
}

}  // namespace

TConvertSessionExecutor::TConvertSessionExecutor()
    : FConverter(std::make_unique<TGridDataConverter>()),
      FParallel(std::make_unique<TParallelItems>(FStopFlag)) {}

TConvertSessionExecutor::~TConvertSessionExecutor() = default;

void TConvertSessionExecutor::SetSession(TTaskSession* session) {
    TSessionExecutor::SetSession(session);
    FConvertSession = dynamic_cast<TConvertSession*>(session);
    FConverter->SetConvertItem(FConvertSession ? &FConvertSession->Item() : nullptr);
}

bool TConvertSessionExecutor::Execute() {
    bool result = false;
    FOutcome = {};
    FFirstFailure.clear();
    if (FConvertSession && IsGUIRunning()) DumpSession(*FConvertSession);
    try {
        if (!FConvertSession) throw EError("TConvertSessionExecutor.Execute: no convert session set.");
        FItemCount = FConvertSession->GetItemCount();
        if (FBatchOutputer) {
            FBatchOutputer->Reset();
            FBatchOutputer->SetItemCount(FItemCount);
        }
        FConvertOutputer = dynamic_cast<TConvertOutputer*>(Outputer());
        if (!FConvertOutputer) throw EError("Cast Error: TOutputer to TConvertOutputer");
        FConvertOutputer->SetStatus(&FConverter->Status());
        FConvertOutputer->Attach();
        Convert();
        result = true;
    } catch (const std::exception& e) {
        try {
            if (Outputer()) Outputer()->WriteLine(e.what());
        } catch (const std::exception&) {
            // The log file itself failed; the error log below still has the message.
        }
        TLog::GetLogger().Error(std::string("In TConvertSessionExecutor.Execute, ") + e.what());
        if (FFirstFailure.empty()) FFirstFailure = e.what();
    }
    ReportPendingErrors(FailureReport());
    return result;
}

void TConvertSessionExecutor::Stop() {
    FStopFlag = true;
    FConverter->Stop();
    if (Outputer()) Outputer()->WriteLine("Stopped");
}

void TConvertSessionExecutor::Report(const std::string& line) {
    ReportLine(*Outputer(), line);
}

void TConvertSessionExecutor::Convert() {
    std::string noun = FConvertSession->SetItemNoun();
    FTotalConverted = 0;
    FFailed.clear();
    FSucceeded.clear();
    int attempted = 0;
    Report("Start Convert");
    for (const std::string& note : FConvertSession->RunNotes()) Report(note);
    if (ReportSchema(*Outputer(), FConvertSession->ItemMapOptions().BeforeConvertAll()))
        ++FOutcome.FailedSteps;
    try {
        attempted = ConvertItems();
    } catch (const std::exception&) {
        // The keys set aside before the first item come back even when the run breaks off.
        FConvertSession->AfterConvertAll();
        throw;
    }
    FOutcome.NotRun = FItemCount - attempted;
    if (ReportSchema(*Outputer(), FConvertSession->AfterConvertAll())) ++FOutcome.FailedSteps;
    FStopFlag = false;
    Report("Total Convert Records: " + std::to_string(FTotalConverted));
    Report("End Convert");
    if (FItemCount > 1) ReportTotals(attempted, noun);
    if (FBatchOutputer) FBatchOutputer->SetTotalRecords(FTotalConverted);
    FConvertSession->SetSucceededItems(FSucceeded);
}

int TConvertSessionExecutor::ConvertItems() {
    if (OpenLanes() > 1) {
        return FParallel->Run(*Outputer(), FConverter->Status(), [this](int index, TItemResult& result) {
            FConvertSession->AddLoadedTables(std::move(result.Tables));
            FConvertSession->SetConfiguredDest(index, result.ConfiguredDest);
            Record(result);
        });
    }
    TItemRunner runner(*FConvertSession, *FConverter, *Outputer());
    int attempted = 0;
    for (int i = 0; i < FItemCount && !FStopFlag; ++i) {
        ++attempted;
        TItemResult result = runner.Run(i);
        Record(result);
    }
    return attempted;
}

// A lane that cannot be opened (a connection refused, a session that cannot be copied) leaves the
// items to run one after another, as they would without "Parallel".
int TConvertSessionExecutor::OpenLanes() {
    const int lanes = std::min(FConvertSession->ParallelItems(), FItemCount);
    if (lanes < 2 || FStopFlag) return 1;
    try {
        FParallel->Open(*FConvertSession, FItemCount, lanes);
        return lanes;
    } catch (const std::exception& e) {
        Report("Parallel " + std::to_string(lanes) + ": " + e.what() + "; the " +
               FConvertSession->SetItemNoun() + " run one after another");
        return 1;
    }
}

void TConvertSessionExecutor::Record(const TItemResult& result) {
    FTotalConverted += result.Converted;
    (result.End == TItemResult::Succeeded ? FSucceeded : FFailed).push_back(result.Name);
    ++(result.End == TItemResult::Succeeded ? FOutcome.Succeeded
       : result.End == TItemResult::Partly  ? FOutcome.Partly
                                            : FOutcome.Failed);
    if (FFirstFailure.empty()) FFirstFailure = result.Failure;
    UpdateBatchItem(result);
}

// The window mode's error report: which item failed first and why; the log has the rest.
std::string TConvertSessionExecutor::FailureReport() const {
    const std::string headline = "Convert Has Exception.";
    return FFirstFailure.empty() ? headline : headline + "\n\n" + FFirstFailure;
}

void TConvertSessionExecutor::UpdateBatchItem(const TItemResult& result) {
    if (!FBatchOutputer) return;
    static const char* const statuses[] = {"Success", "Partly", "Failed"};
    FBatchOutputer->BeginItem(result.SourceItem);
    FBatchOutputer->SetItemStatus(statuses[result.End]);
    if (result.End != TItemResult::Failed) FBatchOutputer->SetItemRows(result.Converted);
    FBatchOutputer->SetItemDest(result.DestItem);
}

void TConvertSessionExecutor::ReportTotals(int attempted, const std::string& noun) {
    int failedCount = static_cast<int>(FFailed.size());
    Report("Total " + std::to_string(FItemCount) + " " + noun);
    Report("Converted " + std::to_string(attempted) + " " + noun);
    Report("Succeeded " + std::to_string(attempted - failedCount) + " " + noun);
    Report("Failed (partly) " + std::to_string(failedCount) + " " + noun);
    if (failedCount == 0) return;
    Report("Failed (partly) " + noun + ":");
    for (const std::string& name : FFailed) Report(name);
}

void RegisterEngineClasses() {
    TRttiUtil::RegisterClass<TConvertSessionExecutor>("UConvertSessionExecutor.TConvertSessionExecutor");
    TRttiUtil::RegisterClass<TLogConvertOutputer>("UConvertOutputer.TLogConvertOutputer");
}

std::unique_ptr<TSessionExecutor> NewSessionExecutor() {
    return TRttiUtil::CreateInstanceAs<TSessionExecutor>("UConvertSessionExecutor.TConvertSessionExecutor",
                                                         "TSessionExecutor");
}
