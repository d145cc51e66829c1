#include "engine/UIterativeConverter.h"

#include <algorithm>
#include <chrono>

#include "base/ULogger.h"

int64_t TickCount() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {

void Fire(const TConvertStatus::TEvent& event, TConvertStatus& status) {
    if (event) event(status);
}

}  // namespace

void TConvertStatus::Start() {
    Converted = 0;
    Errors = 0;
    Message.clear();
    ErrorText.clear();
    Skipped.clear();
    StartTime = TickCount();
    EndTime = 0;
    Fire(OnStart, *this);
}

void TConvertStatus::Finish() {
    EndTime = TickCount();
    Fire(OnEnd, *this);
}

int64_t TConvertStatus::Elapsed() const {
    return (EndTime > 0 ? EndTime : TickCount()) - StartTime;
}

void TConvertStatus::FixTotal() {
    if (Converted != Total && Errors == 0) Total = Converted;
}

void TConvertStatus::SetErrorText(const std::string& text) {
    ErrorText = text;
    Fire(OnError, *this);
}

void TConvertStatus::SetMessage(const std::string& text) {
    Message = text;
    Fire(OnMessage, *this);
}

void TConvertStatus::Progress() {
    Fire(OnProgress, *this);
}

bool TIterativeConverter::Execute() {
    try {
        Init();
        StartConvert();
        RunLoop();
        EndConvert();
    } catch (...) {
        AbortConvert();
        // The item's own failure is the one to report; a second one while closing is only traced.
        try {
            Finalize();
        } catch (const std::exception& e) {
            TLog::GetLogger().Debug(std::string("TIterativeConverter.Finalize: ") + e.what());
        }
        throw;
    }
    Finalize();
    return true;
}

void TIterativeConverter::StartConvert() {
    FStopped = false;
    FLoggedErrors = 0;
    FOverAllowanceReported = false;
    FTakenBack = 0;
    CalcTotalRows();
    FStatus.Start();
}

void TIterativeConverter::EndConvert() {
    if (!FStopped) FStatus.FixTotal();
    FStatus.Finish();
}

// The loop ends when the source has no more rows; the counted total is for progress only, so a
// low count never drops rows.
void TIterativeConverter::RunLoop() {
    FLoopCount = 0;
    for (;;) {
        FStep = "HasNext";
        if (!HasNext() || StopTest()) break;
        FStep = "ConvertOneRecord";
        ConvertOneRecord();
        FStep = "DoAfterConvertOneRecord";
        AfterRow();
        FStep = "Next";
        Next();
        ++FLoopCount;
    }
}

bool TIterativeConverter::StopTest() {
    if (FStopped) return true;
    if (OverAllowance()) {
        ReportOverAllowance();
        return true;
    }
    return false;
}

void TIterativeConverter::ReportOverAllowance() {
    if (FOverAllowanceReported) return;
    FOverAllowanceReported = true;
    std::string message = "Maxinum error count (" + std::to_string(FErrorsToAllow) + ") exceeded. ";
    TLog::GetLogger().Info(message);
    FStatus.SetMessage(message);
}

void TIterativeConverter::AfterRow() {
    // Rows through the loop so far, this one included, less the failed ones.
    FStatus.Converted = std::max(0, FLoopCount + 1 - FStatus.Errors);
    FStatus.Progress();
}

void TIterativeConverter::ReportLoopFailure(const std::string& message) {
    FStatus.SetErrorText("On record index " + std::to_string(RecordIndex()) + ", " + message);
    TLog::GetLogger().Error(message);
}

void TIterativeConverter::ReportRowFailure(const std::string& text, const std::string& message) {
    ++FStatus.Errors;
    FStatus.SetErrorText(text + "\r\n" + message);
    if (FLoggedErrors < 5) {
        TLog::GetLogger().Error(message);
        ++FLoggedErrors;
    }
}

void TIterativeConverter::StopBefore(int count) {
    if (count <= 0) return;
    FLoopCount -= count;
    FTakenBack += count;
    RecountRows();
    ReportOverAllowance();
}

void TIterativeConverter::RecountRows() {
    FStatus.Converted = std::max(0, FLoopCount - FStatus.Errors);
}
