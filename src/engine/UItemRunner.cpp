#include "engine/UItemRunner.h"

#include <cstdio>

#include "base/ULogger.h"
#include "engine/UConvertOutputer.h"
#include "engine/UGridDataConverter.h"
#include "platform/os/UTextUtil.h"
#include "session/UConvertItem.h"
#include "session/UConvertSession.h"
#include "write/UBadFileCreator.h"
#include "write/UDataWriter.h"

namespace {

std::string MaybeExceptReason(const std::string& reason, int dataIndex) {
    char text[64];
    std::snprintf(text, sizeof text, " , DataIndex: %d. ", dataIndex);
    return "MaybeExceptReason: " + reason + text;
}

}  // namespace

void ReportLine(TOutputer& outputer, const std::string& line) {
    outputer.WriteLine(line);
    TLog::GetLogger().Debug(line);
}

bool ReportSchema(TOutputer& outputer, const TSchemaReport& report) {
    for (const std::string& line : report.Lines) ReportLine(outputer, line);
    return report.Incomplete;
}

TItemResult TItemRunner::Run(int index) {
    TItemResult result;
    if (Configure(index, result)) Load(index, result);
    return result;
}

bool TItemRunner::Configure(int index, TItemResult& result) {
    try {
        FSession.ConfigOne(index);
    } catch (const std::exception& e) {
        ReportFailure("ConvertSession.ConfigOne(" + std::to_string(index) + ")", e.what(), result);
        ReportSchema(FOutputer, FSession.TakeSchemaReport());
        result.Name = "Item on index: " + std::to_string(index);
        return false;
    }
    result.Name = FSession.CurrentSourceDescription();
    return true;
}

void TItemRunner::Load(int index, TItemResult& result) {
    bool converts = FSession.NeedConvert();
    if (converts) {
        try {
            FConverter.Execute();
        } catch (const std::exception& e) {
            const std::string& step = FConverter.Step();
            TLog::GetLogger().Debug(
                MaybeExceptReason(step.empty() ? e.what() : step, FConverter.LoopCount()));
            ReportFailure("GridDataConverter.Execute", e.what(), result);
            ReportKeptRows(result);
            ReportItemLines();
            ReportSchema(FOutputer, FSession.TakeSchemaReport());
            return;
        }
        ReportItemLines();
    }
    try {
        FSession.AfterConvertOne(index);
    } catch (const std::exception& e) {
        TLog::GetLogger().Debug("ConvertSession.AfterConvertOne(" + std::to_string(index) + "): " + e.what());
    }
    bool incomplete = ReportSchema(FOutputer, FSession.TakeSchemaReport());
    const TConvertStatus& status = FConverter.Status();
    if (converts) result.Converted = status.Converted;
    bool partly =
        incomplete || (converts && (FConverter.IsStopped() || status.Errors > 0 || !status.Skipped.empty()));
    result.End = partly ? TItemResult::Partly : TItemResult::Succeeded;
    result.SourceItem = FSession.SourceItemName();
    result.DestItem = FSession.DestItemName();
}

// A failed item's rows that reached the destination before the failure still count; a rollback
// of a shared load may also take rows the earlier items had counted.
void TItemRunner::ReportKeptRows(TItemResult& result) {
    std::optional<int> kept = FConverter.KeptRows();
    if (!kept) {
        Report("Records kept in the destination: unknown");
        return;
    }
    result.Converted = *kept;
    if (*kept >= 0)
        Report("Records kept in the destination: " + std::to_string(*kept));
    else
        Report("Records kept in the destination: 0; " + std::to_string(-*kept) +
               " records of the earlier items of this load were rolled back with it");
}

// What the writer and the bad file have to say about the item.
void TItemRunner::ReportItemLines() {
    const std::string rows = FConverter.SourceRowsLine();
    if (!rows.empty()) Report(rows);
    TConvertItem& item = FSession.Item();
    if (TDataWriter* writer = item.DataWriter())
        for (const std::string& line : writer->TakeReportLines()) Report(line);
    if (!item.BadFileCreator().Error().empty()) Report(item.BadFileCreator().Error());
}

void TItemRunner::ReportFailure(const std::string& place, const std::string& message, TItemResult& result) {
    FOutputer.WriteLine("Convert Failed");
    FOutputer.WriteLine("ConvertSessionExecutor.Convert " + place + " Exception");
    FOutputer.WriteLine(message);
    if (Trim(message) == "I/O error 32")
        FOutputer.WriteLine("Please close data file if it is opened in other application.");
    result.SourceItem = FSession.SourceItemName();
    result.DestItem = FSession.DestItemName();
    std::string item = result.SourceItem;
    if (item.empty()) item = FSession.CurrentSourceDescription();
    TLog::GetLogger().Error("In " + place + ", " + item + ": " + message);
    result.Failure = item + " failed: " + message;
}
