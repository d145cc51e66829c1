#pragma once
// The summary page's option controllers: which rows to convert (all, or a part after skipped
// rows), and the run options (errors allowed per item, the run's log file).
#include "ui/wizard/UDataConvertController.h"

class TConvertRowsSelectController : public TDataConvertController {
  public:
    void CreateView() override;
    void LoadOptions() override;
    void SaveOptions() override;
    bool Validate() override;
};

class TConvertMiscController : public TDataConvertController {
  public:
    void CreateView() override;
    void LoadOptions() override;
    void SaveOptions() override;
    // A log file that cannot be written is refused with a message and emptied.
    void LogFileChanged();
};

// "<app data>/Marrowgate/yyyymmdd.log" for today.
std::string DefaultRunLogFile();
