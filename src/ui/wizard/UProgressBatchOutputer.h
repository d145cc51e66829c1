#pragma once
// TProgressBatchOutputer: the per-item output of a batch run as a second progress display that
// counts the items done.
#include <string>

#include "engine/UConvertOutputer.h"
#include "ui/wizard/UProgressMonitor.h"

class TProgressBatchOutputer : public TBatchOutputer {
  public:
    void SetControls(QProgressBar* bar, QLabel* status, const std::string& unit, QLabel* percent,
                     QLabel* notify);
    void Reset() override;
    void SetItemCount(int count) override;
    void BeginItem(const std::string& sourceName) override;
    void SetItemStatus(const std::string& status) override;
    void SetItemRows(int rows) override;
    void SetItemDest(const std::string& destName) override;
    void SetTotalRecords(int count) override;
    void ShowMessage(const std::string& text) override;
    // The item running now ends stopped, not done: the bar does not count it.
    void Stop() { FStopped = true; }
    TGUIProgressMonitor& Monitor() { return FMonitor; }

  private:
    void Refresh();

    TGUIProgressMonitor FMonitor;
    std::string FSourceName, FDestName;
    int FDone = 0, FRows = 0, FItemCount = 0;
    bool FStopped = false;
};
