#pragma once
// TBatchOperateExecutor: the array strategy: the row-by-row strategy's statement and values, sent a
// block of rows at a time in one execution, each full block committed on its own (or the whole load as
// one unit of work); rows sent before the block is full (SendHeldRows) are committed with the next
// block or at End. A full block executes on a thread of its own while the loop fills the next one, so
// the database's work (or the network's wait) and the loop's overlap; that thread also commits the
// block when every row was stored (releasing its locks at once); its results are taken in before the
// next block goes. Rows the database refuses go to the refusal handler in row order. An Update
// counts the rows that matched none only when its key is unique in the table.
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "platform/dal/UDalTypes.h"
#include "write/UOneByOneExecutor.h"

class TBatchOperateExecutor : public TOneByOneExecutor {
  public:
    explicit TBatchOperateExecutor(int arraySize) : FArraySize(arraySize) {}
    ~TBatchOperateExecutor() override;

    void Begin() override;
    void End() override;
    void ExecuteRow(int row) override;
    void SetPrepared(int row, int column, const std::string& text, const TPreparedValue& value) override;
    bool HoldsRows() const override { return true; }
    // The rows held when the current call began that its caller has not seen settled: those of blocks
    // settled during the call, the executing block's, then the filling block's. Refused rows are
    // numbered in this order.
    int HeldRows() const override { return FSettledInCall + FSent.Held + FFilling.Held; }
    void SendHeldRows() override;
    void Abort() override;

  private:
    using TResults = std::vector<std::optional<EUniError>>;
    // Rows held for one execution.
    struct TBlock {
        std::vector<std::vector<TUniParam>> Params;  // per held row, the query's parameters
        std::vector<std::string> Dates;              // each held row's dates, logged if it is refused
        std::vector<int> Rows;                       // each held row's number
        // Dates read as NULL of each held row; they count for the report once the row was written
        // (stored or refused), as they do row by row.
        std::vector<int> NullDates;
        int Held = 0;
    };
    // How an execution of a block went: each row's error, the rows it changed and, when it committed
    // them itself (every row stored), how the commit went.
    struct TSent {
        TResults Results;
        int64_t Changed = -1;
        std::optional<std::string> CommitFailure;
    };

    // While it lives, blocks settled count as held: the caller learns of them when the call returns.
    class TCall {
      public:
        explicit TCall(int& settled) : FSettled(settled) { FSettled = 0; }
        ~TCall() { FSettled = 0; }

      private:
        int& FSettled;
    };

    void Reset(TBlock& block) const;
    // Settles the block being executed, then starts the filling block (after committing the rows of
    // a send left uncommitted, so that a block taken back takes back no other rows). commit: its rows
    // are committed once settled.
    void SendBlock(bool commit);
    // Waits for the executing block and takes in its results; false when a refused row ended the load
    // (the filling block's rows, read after it, are dropped).
    bool Settle();
    TSent Execute(const std::vector<std::vector<TUniParam>>& rows);
    // The execution's outcome; a failure of the whole block (no row to blame) aborts the load.
    TSent Checked(const std::function<TSent()>& execution);
    // Counts for the report the dates read as NULL of the first `rows` rows of the executed block.
    void NoteNullDates(int rows);
    // Counts those of a row whose values were set in part (one failed) and that was never held.
    void NoteUnwrittenRowDates();
    // Reports the executed block's refused rows in order; the place of the row the load stops at, or -1.
    int ReportRefused(const TResults& results);
    // Takes back the executed block's rows after `last`: the block is rolled back and its rows before
    // `last` that were stored are sent again.
    void KeepRowsBefore(int last, const TResults& results);
    // Update: the stored rows of a send that changed nothing. The database counts the changed rows of
    // a whole array only, so this holds where each row changes one row at most.
    void CountUnmatched(const TSent& sent);

    int FArraySize;
    std::vector<int> FParamOf;  // each column's place among the query's parameters
    TBlock FFilling;            // the rows ExecuteRow takes
    TBlock FSent;               // the block being executed (Held is 0 once it is settled)
    bool FCommitSent = false;   // the executing block is committed once settled
    int FSettledInCall = 0;     // rows of the blocks settled since ExecuteRow or SendHeldRows was called
    int FRowNullDates = 0;      // of the row being set
    // The execution of FSent; declared last, so that it has ended before anything it uses goes.
    std::future<TSent> FExecuting;
};
