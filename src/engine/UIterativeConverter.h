#pragma once
// TConvertStatus: the counters, texts and events of one item run, to which the outputers bind;
// TConvertState is what it says without the events.
// TIterativeConverter: the generic row loop (init, start, rows until the source ends, end).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TConvertState {
    int Total = 0;  // rows the item is expected to deliver; -1 when unknown
    int Converted = 0;
    int Errors = 0;
    int64_t StartTime = 0;  // monotonic milliseconds
    int64_t EndTime = 0;    // 0 while the item runs
    std::string Message;    // why the loop stopped early
    std::string ErrorText;  // the latest failure
    std::string SourceDesc;
    std::string DestDesc;
    // Damaged parts of the source the reader passed over, as the user asked; the item is then partly done.
    std::vector<std::string> Skipped;
};

class TConvertStatus : public TConvertState {
  public:
    using TEvent = std::function<void(TConvertStatus&)>;

    TEvent OnStart, OnEnd, OnError, OnMessage, OnProgress;  // an empty event is skipped

    // Counters and texts reset, start time taken, OnStart fired (Total is set before).
    void Start();
    // End time taken, OnEnd fired.
    void Finish();
    // Until the end time, or until now while the item runs.
    int64_t Elapsed() const;
    // Another item's counts, times and texts; the events stay this status's own.
    void TakeState(const TConvertState& state) { TConvertState::operator=(state); }
    // A count that turned out wrong is corrected when every row went through.
    void FixTotal();
    void SetErrorText(const std::string& text);  // fires OnError
    void SetMessage(const std::string& text);    // fires OnMessage
    void Progress();                             // fires OnProgress
};

class TIterativeConverter {
  public:
    TIterativeConverter() = default;
    virtual ~TIterativeConverter() = default;
    TIterativeConverter(const TIterativeConverter&) = delete;
    TIterativeConverter& operator=(const TIterativeConverter&) = delete;

    // Runs one item: Init, StartConvert, the loop, EndConvert; Finalize runs whatever happened.
    // Returns true when the item ran to its end (stopped or not); failures reach the caller.
    bool Execute();
    // The loop ends before the next row; the current row is finished first.
    void Stop() { FStopped = true; }
    bool IsStopped() const { return FStopped; }
    // More rows failed than the allowance lets through.
    bool OverAllowance() const { return FErrorsToAllow > 0 && FErrorsToAllow < FStatus.Errors; }
    // The item did not take every row of its source: stopped, or over the allowance.
    bool EndedShort() const { return FStopped || OverAllowance(); }

    TConvertStatus& Status() { return FStatus; }
    // The loop step in progress ("HasNext", "ConvertOneRecord", "DoAfterConvertOneRecord", "Next").
    const std::string& Step() const { return FStep; }
    // Rows passed through the loop during this item.
    int LoopCount() const { return FLoopCount; }

  protected:
    virtual void Init() {}
    virtual void StartConvert();
    virtual void EndConvert();
    virtual void Finalize() {}
    // A failure escaped Init, StartConvert, the loop or EndConvert; called before Finalize.
    virtual void AbortConvert() {}
    virtual bool HasNext() = 0;
    virtual void Next() = 0;
    virtual void ConvertOneRecord() = 0;
    virtual void CalcTotalRows() = 0;
    // 1-based index of the current row.
    virtual int RecordIndex() = 0;

    void SetErrorsToAllow(int count) { FErrorsToAllow = count; }
    // A failure around the loop (start, end, bad-file notice): reported, Errors unchanged.
    void ReportLoopFailure(const std::string& message);
    // A failed row: counted, reported; at most 5 of them per item reach the error log.
    void ReportRowFailure(const std::string& text, const std::string& message);
    // Over the allowance at a row that `count` more rows followed through the loop (the current one
    // included): they are taken back and the stop is reported, as if the loop had stopped before them.
    void StopBefore(int count);
    // Rows StopBefore took back: the loop's position is that much ahead of where it stopped.
    int TakenBackRows() const { return FTakenBack; }
    // Counts the converted rows again after rows failed outside the loop's steps (rows a writer
    // held and sent later).
    void RecountRows();

  private:
    void RunLoop();
    bool StopTest();
    void AfterRow();
    void ReportOverAllowance();

    bool FStopped = false;
    int FErrorsToAllow = 0;  // 0 or negative: unlimited
    TConvertStatus FStatus;
    int FLoggedErrors = 0;
    bool FOverAllowanceReported = false;
    int FTakenBack = 0;
    int FLoopCount = 0;
    std::string FStep;
};

// Monotonic milliseconds.
int64_t TickCount();
