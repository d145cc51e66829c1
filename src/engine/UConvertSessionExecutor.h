#pragma once
// TSessionExecutor runs a whole session; TConvertSessionExecutor runs its items (one after another,
// or several at once when the session allows), sorts them into succeeded and failed ones and writes
// the run's report lines.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/UObject.h"

class TTaskSession;
class TConvertSession;
class TOutputer;
class TConvertOutputer;
class TBatchOutputer;
class TGridDataConverter;
class TParallelItems;
struct TItemResult;

// How the items of the last run ended; the command line turns it into its exit status
// (any Failed or FailedSteps: 1, else any Partly: 3, else 0).
struct TSessionOutcome {
    int Succeeded = 0;
    int Partly = 0;       // rows rejected, stopped at the error allowance or by the user, or a key or
                          // index of the source missing from the created table
    int Failed = 0;       // configuration, preparation or the row loop failed
    int NotRun = 0;       // items not attempted because the run was stopped
    int FailedSteps = 0;  // steps before or after the items that failed (foreign keys between the tables)
};

class TSessionExecutor : public TObject {
  public:
    // Both only store the reference; neither is owned.
    virtual void SetSession(TTaskSession* session) { FSession = session; }
    void SetOutputer(TOutputer* outputer) { FOutputer = outputer; }
    // True unless a failure escaped the item loop.
    virtual bool Execute() = 0;
    // May be called while Execute runs (from any thread): the current rows are finished, no further
    // item starts.
    virtual void Stop() = 0;
    // How the items of the last Execute ended.
    const TSessionOutcome& Outcome() const { return FOutcome; }

  protected:
    TTaskSession* Session() const { return FSession; }
    TOutputer* Outputer() const { return FOutputer; }
    TSessionOutcome FOutcome;

  private:
    TTaskSession* FSession = nullptr;
    TOutputer* FOutputer = nullptr;
};

class TConvertSessionExecutor : public TSessionExecutor {
  public:
    TConvertSessionExecutor();
    ~TConvertSessionExecutor() override;

    // Also hands the session's item to the converter.
    void SetSession(TTaskSession* session) override;
    bool Execute() override;
    void Stop() override;
    // Optional per-item output of batch sessions; not owned.
    void SetBatchOutputer(TBatchOutputer* outputer) { FBatchOutputer = outputer; }

  protected:
    virtual void Convert();

  private:
    void Report(const std::string& line);
    std::string FailureReport() const;
    // Runs the items; returns how many were attempted.
    int ConvertItems();
    // The lanes for a session that lets items run at once; 1 when they run one after another.
    int OpenLanes();
    // Counts the item's end, lists it and shows it in the batch output; the first failure of a run
    // goes into FailureReport.
    void Record(const TItemResult& result);
    void UpdateBatchItem(const TItemResult& result);
    void ReportTotals(int attempted, const std::string& noun);

    std::string FFirstFailure;  // "<item> failed: <error>" of the run's first failed item
    std::atomic<bool> FStopFlag = false;
    int FItemCount = 0;
    int FTotalConverted = 0;
    std::vector<std::string> FFailed, FSucceeded;
    TConvertSession* FConvertSession = nullptr;
    std::unique_ptr<TGridDataConverter> FConverter;
    std::unique_ptr<TParallelItems> FParallel;
    TConvertOutputer* FConvertOutputer = nullptr;
    TBatchOutputer* FBatchOutputer = nullptr;
};

// Registers the executor and the log outputer under their unit-qualified names.
void RegisterEngineClasses();
// The executor registered as "UConvertSessionExecutor.TConvertSessionExecutor".
std::unique_ptr<TSessionExecutor> NewSessionExecutor();
