#include "engine/UConvertSessionExecutor.h"

#include <cstdio>

#include "base/UAppObjects.h"
#include "base/ULogger.h"
#include "db/URttiUtil.h"
#include "engine/UConvertOutputer.h"
#include "engine/UGridDataConverter.h"
#include "platform/os/UErrors.h"
#include "platform/os/UFolders.h"
#include "platform/os/UTextUtil.h"
#include "platform/os/UWindowsTextFile.h"
#include "session/UConvertSession.h"
#include "session/UItemMapOptions.h"
#include "write/UBadFileCreator.h"
#include "write/UDataWriter.h"

namespace {

std::string MaybeExceptReason(const std::string& reason, int dataIndex) {
    char text[64];
    std::snprintf(text, sizeof text, " , DataIndex: %d. ", dataIndex);
    return "MaybeExceptReason: " + reason + text;
}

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

TConvertSessionExecutor::TConvertSessionExecutor() : FConverter(std::make_unique<TGridDataConverter>()) {}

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
    Outputer()->WriteLine(line);
    TLog::GetLogger().Debug(line);
}

void TConvertSessionExecutor::Convert() {
    std::string noun = FConvertSession->SetItemNoun();
    FTotalConverted = 0;
    std::vector<std::string> failed, succeeded;
    int attempted = 0;
    Report("Start Convert");
    for (const std::string& note : FConvertSession->RunNotes()) Report(note);
    if (ReportSchema(FConvertSession->ItemMapOptions().BeforeConvertAll())) ++FOutcome.FailedSteps;
    try {
        for (int i = 0; i < FItemCount && !FStopFlag; ++i) {
            ++attempted;
            ConvertItem(i, failed, succeeded);
        }
    } catch (const std::exception&) {
        // The keys set aside before the first item come back even when the run breaks off.
        FConvertSession->AfterConvertAll();
        throw;
    }
    FOutcome.NotRun = FItemCount - attempted;
    if (ReportSchema(FConvertSession->AfterConvertAll())) ++FOutcome.FailedSteps;
    FStopFlag = false;
    Report("Total Convert Records: " + std::to_string(FTotalConverted));
    Report("End Convert");
    if (FItemCount > 1) ReportTotals(attempted, failed, noun);
    if (FBatchOutputer) FBatchOutputer->SetTotalRecords(FTotalConverted);
    FConvertSession->SetSucceededItems(succeeded);
}

// One item: configure, run the row loop, sort it into succeeded or failed.
void TConvertSessionExecutor::ConvertItem(int index, std::vector<std::string>& failed,
                                          std::vector<std::string>& succeeded) {
    std::string number = std::to_string(index);
    try {
        FConvertSession->ConfigOne(index);
    } catch (const std::exception& e) {
        ReportItemFailure("ConvertSession.ConfigOne(" + number + ")", e.what());
        ReportSchema(FConvertSession->TakeSchemaReport());
        failed.push_back("Item on index: " + number);
        ++FOutcome.Failed;
        return;
    }
    std::string name = FConvertSession->CurrentSourceDescription();
    bool converts = FConvertSession->NeedConvert();
    if (converts) {
        try {
            FConverter->Execute();
        } catch (const std::exception& e) {
            const std::string& step = FConverter->Step();
            TLog::GetLogger().Debug(
                MaybeExceptReason(step.empty() ? e.what() : step, FConverter->LoopCount()));
            ReportItemFailure("GridDataConverter.Execute", e.what());
            ReportKeptRows();
            ReportItemLines();
            ReportSchema(FConvertSession->TakeSchemaReport());
            failed.push_back(name);
            ++FOutcome.Failed;
            return;
        }
        ReportItemLines();
    }
    try {
        FConvertSession->AfterConvertOne(index);
    } catch (const std::exception& e) {
        TLog::GetLogger().Debug("ConvertSession.AfterConvertOne(" + number + "): " + e.what());
    }
    bool incomplete = ReportSchema(FConvertSession->TakeSchemaReport());
    const TConvertStatus& status = FConverter->Status();
    if (converts) FTotalConverted += status.Converted;
    bool partly =
        incomplete || (converts && (FConverter->IsStopped() || status.Errors > 0 || !status.Skipped.empty()));
    (partly ? failed : succeeded).push_back(name);
    ++(partly ? FOutcome.Partly : FOutcome.Succeeded);
    UpdateBatchItem(partly ? "Partly" : "Success", converts ? status.Converted : 0);
}

// A failed item's rows that reached the destination before the failure still count; a rollback
// of a shared load may also take rows the earlier items had counted.
void TConvertSessionExecutor::ReportKeptRows() {
    std::optional<int> kept = FConverter->KeptRows();
    if (!kept) {
        Report("Records kept in the destination: unknown");
        return;
    }
    FTotalConverted += *kept;
    if (*kept >= 0)
        Report("Records kept in the destination: " + std::to_string(*kept));
    else
        Report("Records kept in the destination: 0; " + std::to_string(-*kept) +
               " records of the earlier items of this load were rolled back with it");
}

// What the writer and the bad file have to say about the item.
void TConvertSessionExecutor::ReportItemLines() {
    const std::string rows = FConverter->SourceRowsLine();
    if (!rows.empty()) Report(rows);
    TConvertItem& item = FConvertSession->Item();
    if (TDataWriter* writer = item.DataWriter())
        for (const std::string& line : writer->TakeReportLines()) Report(line);
    if (!item.BadFileCreator().Error().empty()) Report(item.BadFileCreator().Error());
}

void TConvertSessionExecutor::ReportItemFailure(const std::string& place, const std::string& message) {
    Outputer()->WriteLine("Convert Failed");
    Outputer()->WriteLine("ConvertSessionExecutor.Convert " + place + " Exception");
    Outputer()->WriteLine(message);
    if (Trim(message) == "I/O error 32")
        Outputer()->WriteLine("Please close data file if it is opened in other application.");
    UpdateBatchItem("Failed", 0);
    std::string item = FConvertSession->SourceItemName();
    if (item.empty()) item = FConvertSession->CurrentSourceDescription();
    TLog::GetLogger().Error("In " + place + ", " + item + ": " + message);
    if (FFirstFailure.empty()) FFirstFailure = item + " failed: " + message;
}

// The window mode's error report: which item failed first and why; the log has the rest.
std::string TConvertSessionExecutor::FailureReport() const {
    const std::string headline = "Convert Has Exception.";
    return FFirstFailure.empty() ? headline : headline + "\n\n" + FFirstFailure;
}

bool TConvertSessionExecutor::ReportSchema(const TSchemaReport& report) {
    for (const std::string& line : report.Lines) Report(line);
    return report.Incomplete;
}

void TConvertSessionExecutor::UpdateBatchItem(const std::string& status, int rows) {
    if (!FBatchOutputer) return;
    FBatchOutputer->BeginItem(FConvertSession->SourceItemName());
    FBatchOutputer->SetItemStatus(status);
    if (status != "Failed") FBatchOutputer->SetItemRows(rows);
    FBatchOutputer->SetItemDest(FConvertSession->DestItemName());
}

void TConvertSessionExecutor::ReportTotals(int attempted, const std::vector<std::string>& failed,
                                           const std::string& noun) {
    int failedCount = static_cast<int>(failed.size());
    Report("Total " + std::to_string(FItemCount) + " " + noun);
    Report("Converted " + std::to_string(attempted) + " " + noun);
    Report("Succeeded " + std::to_string(attempted - failedCount) + " " + noun);
    Report("Failed (partly) " + std::to_string(failedCount) + " " + noun);
    if (failedCount == 0) return;
    Report("Failed (partly) " + noun + ":");
    for (const std::string& name : failed) Report(name);
}

void RegisterEngineClasses() {
    TRttiUtil::RegisterClass<TConvertSessionExecutor>("UConvertSessionExecutor.TConvertSessionExecutor");
    TRttiUtil::RegisterClass<TLogConvertOutputer>("UConvertOutputer.TLogConvertOutputer");
}

std::unique_ptr<TSessionExecutor> NewSessionExecutor() {
    return TRttiUtil::CreateInstanceAs<TSessionExecutor>("UConvertSessionExecutor.TConvertSessionExecutor",
                                                         "TSessionExecutor");
}
