#pragma once
// Where a run's report goes. TOutputer appends lines to a log file; TConvertOutputer also listens
// to the row loop's status; TLogConvertOutputer is the command-line form (report lines only).
// TBatchOutputer is the per-item output of batch sessions (the window mode implements it).
#include <memory>
#include <string>

#include "platform/os/UObject.h"

class TConvertStatus;

class TOutputer : public TObject {
  public:
    virtual void Attach() = 0;
    virtual void Clear() {}
    // Appends the line to the log file when there is one; raises when the file cannot be written.
    virtual void WriteLine(const std::string& text);

    void SetLogFile(const std::string& name) { FLogFile = name; }
    const std::string& LogFile() const { return FLogFile; }

  private:
    std::string FLogFile;
};

class TConvertOutputer : public TOutputer {
  public:
    // Binds the status events to DoError, DoMessage, DoStart, DoEnd and DoProgress.
    void Attach() override;
    // The converter's status; not owned.
    void SetStatus(TConvertStatus* status) { FStatus = status; }

  protected:
    virtual void DoError(TConvertStatus& status) = 0;
    virtual void DoMessage(TConvertStatus& status) = 0;
    virtual void DoStart(TConvertStatus& status) = 0;
    virtual void DoEnd(TConvertStatus& status) = 0;
    virtual void DoProgress(TConvertStatus& status) = 0;

  private:
    TConvertStatus* FStatus = nullptr;
};

class TLogConvertOutputer : public TConvertOutputer {
  protected:
    void DoError(TConvertStatus& status) override;
    void DoMessage(TConvertStatus& status) override;
    void DoStart(TConvertStatus&) override {}
    // Source and destination descriptions, then "<n> records    Elapsed: hh:mm:ss" and the failures.
    void DoEnd(TConvertStatus& status) override;
    void DoProgress(TConvertStatus&) override {}
};

class TBatchOutputer : public TObject {
  public:
    virtual void BeginItem(const std::string& sourceName) = 0;
    virtual void SetItemStatus(const std::string& status) = 0;
    virtual void SetItemRows(int rows) = 0;
    virtual void SetItemDest(const std::string& destName) = 0;
    virtual void Reset() {}
    virtual void SetItemCount(int count) = 0;
    virtual void SetTotalRecords(int count) = 0;
    virtual void ShowMessage(const std::string&) {}
};

// The outputer registered as "UConvertOutputer.TLogConvertOutputer", writing to the log file.
std::unique_ptr<TOutputer> NewLogOutputer(const std::string& logFileName);
