#include "ui/wizard/UProgressBatchOutputer.h"

#include "engine/UIterativeConverter.h"

void TProgressBatchOutputer::SetControls(QProgressBar* bar, QLabel* status, const std::string& unit,
                                         QLabel* percent, QLabel* notify) {
    FMonitor.SetControls(bar, status, percent, notify);
    FMonitor.SetUnit(unit);
    FMonitor.SetStep(1);
}

void TProgressBatchOutputer::Reset() {
    FMonitor.Reset();
    FMonitor.SetStartTime(TickCount());
    FSourceName.clear();
    FDestName.clear();
    FDone = 0;
    FRows = 0;
    FStopped = false;
}

void TProgressBatchOutputer::SetItemCount(int count) {
    FMonitor.SetTotal(count);
    FItemCount = count;
}

void TProgressBatchOutputer::BeginItem(const std::string& sourceName) {
    FSourceName = sourceName;
    FDestName.clear();
    FRows = 0;
}

void TProgressBatchOutputer::SetItemStatus(const std::string& status) {
    if (status != "Failed" && !FStopped) ++FDone;
    Refresh();
}

void TProgressBatchOutputer::SetItemRows(int rows) {
    FRows = rows;
    Refresh();
}

void TProgressBatchOutputer::SetItemDest(const std::string& destName) {
    FDestName = destName;
    Refresh();
}

void TProgressBatchOutputer::SetTotalRecords(int count) {
    FMonitor.AppendStatus("Total Records: " + std::to_string(count));
}

void TProgressBatchOutputer::ShowMessage(const std::string& text) {
    FMonitor.SetMessage(text);
}

void TProgressBatchOutputer::Refresh() {
    if (!FSourceName.empty() && !FDestName.empty()) FMonitor.Progress(FDone);
}
