#include "ui/wizard/UProgressConvertOutputer.h"

#include <QCoreApplication>
#include <QPlainTextEdit>

#include "engine/UIterativeConverter.h"
#include "parse/UDateFormatParser.h"

std::string ItemEndLine(const TConvertStatus& status) {
    std::string line =
        std::to_string(status.Converted) + " records" + ",    Elapsed: " + FormatDuration(status.Elapsed());
    if (!status.SourceDesc.empty() && !status.DestDesc.empty())
        line += ".    " + status.SourceDesc + ",    " + status.DestDesc;
    line += ".    ";
    if (status.Errors > 0) line += std::to_string(status.Errors) + " rows can not convert.";
    return line;
}

void TProgressConvertOutputer::SetControls(QProgressBar* bar, QLabel* status, QPlainTextEdit* output,
                                           QLabel* percent, QLabel* notify) {
    FMonitor.SetControls(bar, status, percent, notify);
    FOutput = output;
}

void TProgressConvertOutputer::Clear() {
    if (FOutput) FOutput->clear();
    FMonitor.Reset();
}

void TProgressConvertOutputer::WriteLine(const std::string& text) {
    if (FOutput) FOutput->appendPlainText(QString::fromStdString(text));
    TOutputer::WriteLine(text);
}

void TProgressConvertOutputer::DoError(TConvertStatus& status) {
    TProgressConvertOutputer::WriteLine(status.ErrorText);
}

// From the item's own start: a parallel run shows an item that may have started a while ago.
void TProgressConvertOutputer::DoStart(TConvertStatus& status) {
    FMonitor.SetStartTime(status.StartTime);
    FMonitor.SetTotal(status.Total);
    FMonitor.SetStep(ProgressStepFor(status.Total));
    FMonitor.Progress(0);
}

// The run happens on this thread: pending events (repaints, the Stop button) go through per row.
void TProgressConvertOutputer::DoProgress(TConvertStatus& status) {
    FMonitor.Progress(status.Converted);
    QCoreApplication::processEvents();
}

void TProgressConvertOutputer::DoEnd(TConvertStatus& status) {
    FMonitor.SetTotal(status.Total);
    FMonitor.Finish(status.Converted);
    std::string line = ItemEndLine(status);
    FMonitor.SetStatus(line);
    TProgressConvertOutputer::WriteLine(line);
    std::string notice;
    if (!status.ErrorText.empty()) notice = "Error, please see log.    ";
    notice += status.Message;
    if (!notice.empty()) FMonitor.SetMessage(notice);
}
