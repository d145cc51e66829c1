#include "write/UBatchOperateExecutor.h"

#include <algorithm>
#include <utility>

#include "platform/dal/UUniQuery.h"
#include "write/USqlCreator.h"

void TBatchOperateExecutor::Begin() {
    TOneByOneExecutor::Begin();
    const std::vector<TUniParam>& params = FQuery->Params();
    FParamOf.clear();
    for (const TColumn& column : FColumns) FParamOf.push_back(static_cast<int>(column.Param - params.data()));
    FBlock.assign(static_cast<size_t>(FArraySize), params);
    FDates.assign(static_cast<size_t>(FArraySize), "");
    FRows.assign(static_cast<size_t>(FArraySize), 0);
    FNullDates.assign(static_cast<size_t>(FArraySize), 0);
    FRowNullDates = 0;
    FHeld = 0;
}

void TBatchOperateExecutor::End() {
    SendHeldRows();
    NoteUnwrittenRowDates();
    TOneByOneExecutor::End();
}

void TBatchOperateExecutor::SetPrepared(int row, int column, const std::string& text,
                                        const TPreparedValue& value) {
    NoteValue(row, column, text, value);
    // A row whose values failed was never written, but its dates set before the failure count.
    if (column == 0) NoteUnwrittenRowDates();
    if (value.NullLikeDate) ++FRowNullDates;
    TUniParam& param = FBlock[static_cast<size_t>(FHeld)][static_cast<size_t>(FParamOf.at(column))];
    param.DataType = value.Param.DataType;
    param.Value = value.Param.Value;
}

void TBatchOperateExecutor::ExecuteRow(int row) {
    FRowIndex = row;
    CheckNotAborted();
    FDates[static_cast<size_t>(FHeld)] = std::move(FDateTrace);
    FDateTrace.clear();
    FRows[static_cast<size_t>(FHeld)] = row;
    FNullDates[static_cast<size_t>(FHeld)] = FRowNullDates;
    FRowNullDates = 0;
    if (++FHeld == FArraySize) SendBlock(true);
}

TBatchOperateExecutor::TResults TBatchOperateExecutor::Send(const std::vector<std::vector<TUniParam>>& rows) {
    try {
        return FQuery->ExecuteRows(rows);
    } catch (const std::exception& e) {
        Aborted(FQuery->SQL() + "\r\n" + e.what());  // no row to blame: the block is lost
    }
}

void TBatchOperateExecutor::SendHeldRows() {
    SendBlock(false);
}

void TBatchOperateExecutor::SendBlock(bool commit) {
    if (FHeld == 0) return;
    CheckNotAborted();
    CommitBlocks();
    const int held = FHeld;
    FBlock.resize(static_cast<size_t>(held));
    const TResults results = Send(FBlock);
    const int stop = ReportRefused(results);
    NoteNullDates(stop >= 0 ? stop + 1 : held);
    if (stop >= 0)
        KeepRowsBefore(stop, results);
    else
        CountUnmatched(results);
    int stored = 0;
    for (int i = 0; i < (stop >= 0 ? stop : held); ++i) stored += results[static_cast<size_t>(i)] ? 0 : 1;
    FHeld = 0;
    FBlock.resize(static_cast<size_t>(FArraySize), FQuery->Params());
    BlockStored(stored);
    if (commit) CommitBlocks();
}

void TBatchOperateExecutor::NoteNullDates(int rows) {
    int count = 0;
    for (int i = 0; i < rows; ++i) count += FNullDates[static_cast<size_t>(i)];
    if (count > 0) FCreator->NoteNullLikeDate(count);
}

void TBatchOperateExecutor::NoteUnwrittenRowDates() {
    if (FRowNullDates > 0) FCreator->NoteNullLikeDate(std::exchange(FRowNullDates, 0));
}

int TBatchOperateExecutor::ReportRefused(const TResults& results) {
    for (int i = 0; i < FHeld; ++i) {
        const auto& error = results[static_cast<size_t>(i)];
        if (!error) continue;
        LogDates(FRows[static_cast<size_t>(i)], FDates[static_cast<size_t>(i)]);
        const std::string message = RowFailure(FQuery->SQL(), *error);
        if (!FOnRefused(i, message)) return i;
    }
    return -1;
}

void TBatchOperateExecutor::KeepRowsBefore(int last, const TResults& results) {
    if (OneUnitOfWork()) return;  // the load ends short and is undone whole
    UndoBlock();
    std::vector<std::vector<TUniParam>> again;
    for (int i = 0; i < last; ++i)
        if (!results[static_cast<size_t>(i)]) again.push_back(FBlock[static_cast<size_t>(i)]);
    if (again.empty()) return;
    const TResults resent = Send(again);
    for (const auto& error : resent)
        if (error)
            Aborted("A row stored before was refused when its block was sent again: " +
                    std::string(error->what()));
    CountUnmatched(resent);
}

void TBatchOperateExecutor::CountUnmatched(const TResults& results) {
    const int64_t changed = FQuery->RowsAffected();
    if (!FCountUnmatched || changed < 0) return;
    const auto stored =
        std::count_if(results.begin(), results.end(), [](const auto& error) { return !error; });
    NoteUnmatched(static_cast<int>(stored - changed));
}
