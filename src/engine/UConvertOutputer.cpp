#include "engine/UConvertOutputer.h"

#include "base/ULogger.h"
#include "db/URttiUtil.h"
#include "engine/UIterativeConverter.h"
#include "parse/UDateFormatParser.h"
#include "platform/os/UErrors.h"

void TOutputer::WriteLine(const std::string& text) {
    if (!FLogFile.empty()) AppendLogLine(FLogFile, text);
}

void TConvertOutputer::Attach() {
    if (!FStatus) throw EError("TConvertOutputer.Attach: no status set.");
    FStatus->OnError = [this](TConvertStatus& s) { DoError(s); };
    FStatus->OnMessage = [this](TConvertStatus& s) { DoMessage(s); };
    FStatus->OnStart = [this](TConvertStatus& s) { DoStart(s); };
    FStatus->OnEnd = [this](TConvertStatus& s) { DoEnd(s); };
    FStatus->OnProgress = [this](TConvertStatus& s) { DoProgress(s); };
}

void TLogConvertOutputer::DoError(TConvertStatus& status) {
    WriteLine(status.ErrorText);
}

void TLogConvertOutputer::DoMessage(TConvertStatus& status) {
    WriteLine(status.Message);
}

void TLogConvertOutputer::DoEnd(TConvertStatus& status) {
    std::string line =
        std::to_string(status.Converted) + " records" + "    Elapsed: " + FormatDuration(status.Elapsed());
    if (status.Errors > 0) line += ".  " + std::to_string(status.Errors) + " rows can not convert.";
    if (!status.SourceDesc.empty() && !status.DestDesc.empty()) {
        WriteLine(status.SourceDesc);
        WriteLine(status.DestDesc);
    }
    WriteLine(line);
}

std::unique_ptr<TOutputer> NewLogOutputer(const std::string& logFileName) {
    auto outputer =
        TRttiUtil::CreateInstanceAs<TOutputer>("UConvertOutputer.TLogConvertOutputer", "TOutputer");
    outputer->SetLogFile(logFileName);
    return outputer;
}
