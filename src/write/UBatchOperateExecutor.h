#pragma once
// TBatchOperateExecutor: the array strategy: the row-by-row strategy's statement and values, sent a
// block of rows at a time in one execution, each full block committed on its own (or the whole load as
// one unit of work); rows sent before the block is full (SendHeldRows) are committed with the next
// block or at End. Rows the database refuses go to the refusal handler in row order. An Update counts
// the rows that matched none only when its key is unique in the table.
#include <optional>
#include <string>
#include <vector>

#include "platform/dal/UDalTypes.h"
#include "write/UOneByOneExecutor.h"

class TBatchOperateExecutor : public TOneByOneExecutor {
  public:
    explicit TBatchOperateExecutor(int arraySize) : FArraySize(arraySize) {}

    void Begin() override;
    void End() override;
    void ExecuteRow(int row) override;
    void SetPrepared(int row, int column, const std::string& text, const TPreparedValue& value) override;
    bool HoldsRows() const override { return true; }
    int HeldRows() const override { return FHeld; }
    void SendHeldRows() override;

  private:
    using TResults = std::vector<std::optional<EUniError>>;
    // Sends the held rows as one block; commits it when asked. The rows of a send left uncommitted are
    // committed before the next one, so that a block taken back takes back no other rows.
    void SendBlock(bool commit);
    TResults Send(const std::vector<std::vector<TUniParam>>& rows);
    // Counts for the report the dates read as NULL of the first `rows` held rows.
    void NoteNullDates(int rows);
    // Counts those of a row whose values were set in part (one failed) and that was never held.
    void NoteUnwrittenRowDates();
    // Reports the refused rows in order; the place of the row the load stops at, or -1.
    int ReportRefused(const TResults& results);
    // Takes back the held rows after `last`: the block is rolled back and its rows before `last` that
    // were stored are sent again.
    void KeepRowsBefore(int last, const TResults& results);
    // Update: the stored rows of the last send that changed nothing. The database counts the changed
    // rows of a whole array only, so this holds where each row changes one row at most.
    void CountUnmatched(const TResults& results);

    int FArraySize;
    std::vector<std::vector<TUniParam>> FBlock;  // per held row, the query's parameters
    std::vector<int> FParamOf;                   // each column's place among the query's parameters
    std::vector<std::string> FDates;             // each held row's dates, logged if it is refused
    std::vector<int> FRows;                      // each held row's number
    // Dates read as NULL: each held row's, and the row's being set; they count for the report once
    // the row was written (stored or refused), as they do row by row.
    std::vector<int> FNullDates;
    int FRowNullDates = 0;
    int FHeld = 0;
};
