/*
 * Sends rows in blocks through the query's array execution while the row loop fills a second
 * block: SetPrepared and ExecuteRow fill FFilling, and SendBlock swaps it into FSent and runs it
 * asynchronously in FExecuting. Settle waits for that result, reports refused rows, counts dates
 * read as NULL and unmatched updates, and commits; a refusal that stops the load rolls the block
 * back and sends its earlier stored rows again. TCall scopes FSettledInCall, which numbers the
 * rows settled during the current call. Begin must run before any row is set, and End sends and
 * settles whatever is still held.
 */
#include "write/UBatchOperateExecutor.h"

#include <algorithm>
#include <utility>

#include "base/ULogger.h"
#include "platform/dal/UUniQuery.h"
#include "write/USqlCreator.h"

TBatchOperateExecutor::~TBatchOperateExecutor() {
    // The running execution uses this object's members, so it must end before they go.
    if (FExecuting.valid()) FExecuting.wait();
}

void TBatchOperateExecutor::Reset(TBlock& block) const {
    const auto size = static_cast<size_t>(FArraySize);
    // Each of the FArraySize slots starts as a full copy of the query's parameters; SetPrepared
    // then overwrites only the entries of the columns.
    block.Params.assign(size, FQuery->Params());
    block.Dates.assign(size, "");
    block.Rows.assign(size, 0);
    block.NullDates.assign(size, 0);
    block.Held = 0;
}

void TBatchOperateExecutor::Begin() {
    TOneByOneExecutor::Begin();
    const std::vector<TUniParam>& params = FQuery->Params();
    FParamOf.clear();
    // Each column's Param must point into the query's parameter vector; the pointer difference is
    // its index, so a column at params.data() + 2 maps to 2.
    for (const TColumn& column : FColumns) FParamOf.push_back(static_cast<int>(column.Param - params.data()));
    Reset(FFilling);
    Reset(FSent);
    FRowNullDates = 0;
}

void TBatchOperateExecutor::End() {
    SendHeldRows();
    NoteUnwrittenRowDates();
    TOneByOneExecutor::End();
}

void TBatchOperateExecutor::Abort() {
    if (FExecuting.valid()) {
        try {
            FExecuting.get();
        } catch (const std::exception&) {
            // The load is being undone: what failed no longer matters.
        }
    }
    // Both blocks are emptied, so nothing held is sent or settled after the abort.
    FSent.Held = FFilling.Held = 0;
    TOneByOneExecutor::Abort();
}

void TBatchOperateExecutor::SetPrepared(int row, int column, const std::string& text,
                                        const TPreparedValue& value) {
    NoteValue(row, column, text, value);
    // A row whose values failed was never written, but its dates set before the failure count.
    if (column == 0) NoteUnwrittenRowDates();
    // A row's dates read as NULL are counted here and moved into its block slot by ExecuteRow.
    if (value.NullLikeDate) ++FRowNullDates;
    TUniParam& param =
        FFilling.Params[static_cast<size_t>(FFilling.Held)][static_cast<size_t>(FParamOf.at(column))];
    param.DataType = value.Param.DataType;
    param.Value = value.Param.Value;
}

void TBatchOperateExecutor::ExecuteRow(int row) {
    TCall call(FSettledInCall);
    FRowIndex = row;
    CheckNotAborted();
    const auto at = static_cast<size_t>(FFilling.Held);
    // The row's date trace and NULL-date count move into its slot and are reset for the next row.
    FFilling.Dates[at] = std::move(FDateTrace);
    FDateTrace.clear();
    FFilling.Rows[at] = row;
    FFilling.NullDates[at] = std::exchange(FRowNullDates, 0);
    // A full block is sent with a commit; with FArraySize 100, the 100th row triggers the send.
    if (++FFilling.Held == FArraySize) SendBlock(true);
}

TBatchOperateExecutor::TSent TBatchOperateExecutor::Execute(const std::vector<std::vector<TUniParam>>& rows) {
    TSent sent;
    // One call executes every given row; Results holds one optional error per row, empty for a
    // stored row.
    sent.Results = FQuery->ExecuteRows(rows);
    sent.Changed = FQuery->RowsAffected();
    return sent;
}

TBatchOperateExecutor::TSent TBatchOperateExecutor::Checked(const std::function<TSent()>& execution) {
    try {
        return execution();
    } catch (const std::exception& e) {
        // The whole block failed rather than one row, so both blocks are emptied and the load is
        // aborted with the statement and the error.
        FSent.Held = FFilling.Held = 0;
        Aborted(FQuery->SQL() + "\r\n" + e.what());  // no row to blame: the block is lost
    }
}

void TBatchOperateExecutor::SendHeldRows() {
    TCall call(FSettledInCall);
    // Sends the partial block without a commit, then settles it at once, so the caller sees its
    // results before the call returns.
    SendBlock(false);
    Settle();
}

void TBatchOperateExecutor::SendBlock(bool commit) {
    // Settles the previous block first; a stop there, or an empty filling block, sends nothing.
    if (!Settle() || FFilling.Held == 0) return;
    CheckNotAborted();
    // Rows of an earlier uncommitted send are committed before this block goes, so a rollback of
    // this block undoes only its own rows.
    CommitBlocks();
    // Swapping hands FFilling the settled block's buffers, whose Held is 0 and whose Params Settle
    // resized back to FArraySize.
    std::swap(FFilling, FSent);
    // Only the held rows are executed: 37 held rows of a 100-row block send 37.
    FSent.Params.resize(static_cast<size_t>(FSent.Held));
    FCommitSent = commit;
    const bool commitHere = commit && CommitsBlocks();
    // Its lines on a redirected logger go where the loop's go.
    FExecuting =
        std::async(std::launch::async, [this, commitHere, redirects = TThreadLogRedirect::Current()] {
            TInheritedLogRedirects inherited(redirects);
            TSent sent = Execute(FSent.Params);
            const auto stored = [](const auto& error) { return !error; };
            // The thread commits only when no row was refused, so a refused row's block can still
            // be rolled back.
            if (commitHere && std::all_of(sent.Results.begin(), sent.Results.end(), stored))
                sent.CommitFailure = CommitOnly();
            return sent;
        });
}

bool TBatchOperateExecutor::Settle() {
    if (!FExecuting.valid()) return true;
    const TSent sent = Checked([this] { return FExecuting.get(); });
    const int held = FSent.Held;
    const int stop = ReportRefused(sent.Results);
    // NULL-like dates count for the rows written up to and including the stopping row: a stop at 4
    // counts rows 0 to 4, no stop counts every held row.
    NoteNullDates(stop >= 0 ? stop + 1 : held);
    if (stop >= 0)
        KeepRowsBefore(stop, sent.Results);
    else
        CountUnmatched(sent);
    int stored = 0;
    // Only rows before the stop count as stored: with a stop at 4, those of rows 0 to 3 that have
    // no error.
    for (int i = 0; i < (stop >= 0 ? stop : held); ++i)
        stored += sent.Results[static_cast<size_t>(i)] ? 0 : 1;
    FSent.Held = 0;
    // The settled rows move into FSettledInCall, so HeldRows keeps counting them until the call
    // ends.
    FSettledInCall += held;
    FSent.Params.resize(static_cast<size_t>(FArraySize), FQuery->Params());
    BlockStored(stored);
    if (sent.CommitFailure)
        BlocksCommitted(*sent.CommitFailure);
    else if (FCommitSent)
        CommitBlocks();
    if (stop < 0) return true;
    // On a stop, the filling block's rows, read after the refused one, are dropped.
    FFilling.Held = 0;
    return false;
}

void TBatchOperateExecutor::NoteNullDates(int rows) {
    int count = 0;
    for (int i = 0; i < rows; ++i) count += FSent.NullDates[static_cast<size_t>(i)];
    if (count > 0) FCreator->NoteNullLikeDate(count);
}

void TBatchOperateExecutor::NoteUnwrittenRowDates() {
    if (FRowNullDates > 0) FCreator->NoteNullLikeDate(std::exchange(FRowNullDates, 0));
}

int TBatchOperateExecutor::ReportRefused(const TResults& results) {
    for (int i = 0; i < FSent.Held; ++i) {
        const auto& error = results[static_cast<size_t>(i)];
        if (!error) continue;
        LogDates(FSent.Rows[static_cast<size_t>(i)], FSent.Dates[static_cast<size_t>(i)]);
        const std::string message = RowFailure(FQuery->SQL(), *error);
        // Refusals are numbered from FSettledInCall, in HeldRows order; a false answer from the
        // handler stops the load at this row.
        if (!FOnRefused(FSettledInCall + i, message)) return i;
    }
    return -1;
}

void TBatchOperateExecutor::KeepRowsBefore(int last, const TResults& results) {
    if (OneUnitOfWork()) return;  // the load ends short and is undone whole
    UndoBlock();
    std::vector<std::vector<TUniParam>> again;
    for (int i = 0; i < last; ++i)
        if (!results[static_cast<size_t>(i)]) again.push_back(FSent.Params[static_cast<size_t>(i)]);
    if (again.empty()) return;
    const TSent resent = Checked([&] { return Execute(again); });
    for (const auto& error : resent.Results)
        if (error)
            Aborted("A row stored before was refused when its block was sent again: " +
                    std::string(error->what()));
    CountUnmatched(resent);
}

void TBatchOperateExecutor::CountUnmatched(const TSent& sent) {
    // Skipped when counting is off or the database gave no count (-1).
    if (!FCountUnmatched || sent.Changed < 0) return;
    const auto stored =
        std::count_if(sent.Results.begin(), sent.Results.end(), [](const auto& error) { return !error; });
    // For example, 10 stored rows and 7 changed rows note 3 unmatched.
    NoteUnmatched(static_cast<int>(stored - sent.Changed));
}
