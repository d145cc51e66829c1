/*
 * Holds the rows of an open query as strings and reads further blocks on request on the worker
 * thread that owns the query. SetResult installs the first block, which was read together with the
 * open. After that, the view's fetchMore or a FetchAll posts FetchBlock jobs, and their results
 * come back to BlockRead on the model's thread. FGeneration is raised by SetResult and Clear,
 * which lets BlockRead drop a block that belongs to a result no longer shown. FFetching keeps
 * fetchMore and FetchAll from starting a second read while one is running.
 */
#include "ui/workbench/UQueryGridModel.h"

#include <memory>

#include "platform/dal/UUniQuery.h"
#include "ui/workbench/UDbWorker.h"

namespace {

// Rows read at a time when every row is wanted.
constexpr int FetchAllBlock = 1000;

}  // namespace

TQueryGridModel::TRows TQueryGridModel::ReadBlock(TUniQuery& query, int maxRows) {
    TRows rows;
    // Stops at maxRows, at the end of the data, or when the query is no longer active. For
    // example, maxRows 100 with 30 rows left reads 30 rows. Each field is stored as its string
    // form.
    for (int n = 0; n < maxRows && query.Active() && !query.Eof(); ++n, query.Next()) {
        QStringList row;
        for (int i = 0; i < query.FieldCount(); ++i)
            row << QString::fromStdString(query.Fields(i).AsString());
        rows.push_back(std::move(row));
    }
    return rows;
}

TQueryGridModel::TFirstBlock TQueryGridModel::ReadFirstBlock(TUniQuery& query) {
    TFirstBlock first;
    for (int i = 0; i < query.FieldCount(); ++i) {
        first.Columns << QString::fromStdString(query.Fields(i).FieldName());
        TFieldType type = query.Fields(i).DataType();
        // Memo and wide memo columns are marked so that a click can show their full text.
        first.LongText.push_back(type == TFieldType::ftMemo || type == TFieldType::ftWideMemo);
    }
    // The first block uses the query's own FetchRows size, the same size fetchMore uses.
    first.Rows = ReadBlock(query, query.FetchRows);
    // A query that is no longer active also counts as at the end, so canFetchMore stops asking.
    first.AtEnd = !query.Active() || query.Eof();
    return first;
}

void TQueryGridModel::SetResult(TDbWorker& worker, TUniQuery& query, TFirstBlock first) {
    beginResetModel();
    // The new generation makes BlockRead drop any block still being read for the old result.
    ++FGeneration;
    FWorker = &worker;
    FQuery = &query;
    FColumns = std::move(first.Columns);
    FLongText = std::move(first.LongText);
    FRows = std::move(first.Rows);
    FAtEnd = first.AtEnd;
    FAllRead = nullptr;
    endResetModel();
    // A reset during a read would otherwise leave FFetching set. It is cleared here because the
    // old block will be dropped when it arrives.
    SetFetching(false);
}

void TQueryGridModel::Clear() {
    beginResetModel();
    ++FGeneration;
    FWorker = nullptr;
    FQuery = nullptr;
    FColumns.clear();
    FLongText.clear();
    FRows.clear();
    // With no query and AtEnd set, canFetchMore returns false, so the view asks for nothing.
    FAtEnd = true;
    FAllRead = nullptr;
    endResetModel();
    SetFetching(false);
}

bool TQueryGridModel::IsLongText(int column) const {
    return column >= 0 && column < static_cast<int>(FLongText.size()) &&
           FLongText[static_cast<size_t>(column)];
}

void TQueryGridModel::SetFetching(bool fetching) {
    // Only a real change emits the signal, so the form's busy display updates once when reading
    // starts and once when it ends.
    if (FFetching == fetching) return;
    FFetching = fetching;
    emit FetchingChanged(fetching);
}

void TQueryGridModel::FetchBlock(int maxRows) {
    SetFetching(true);
    // The block is shared by the job on the worker and by the completion, so it lives until both
    // lambdas are gone.
    auto block = std::make_shared<TBlock>();
    // The query pointer and generation are taken now. The completion compares the generation with
    // the current one to tell a stale block from a current one.
    TUniQuery* query = FQuery;
    int generation = FGeneration;
    FWorker->Post(
        [query, block, maxRows](TUniConnection&) {
            block->Rows = ReadBlock(*query, maxRows);
            block->AtEnd = !query->Active() || query->Eof();
        },
        [this, block, generation](const QString& error) {
            // A mismatch means Clear or SetResult ran in the meantime. The block is then ignored;
            // those calls have already reset FFetching.
            if (generation == FGeneration) BlockRead(*block, error);
        },
        this);
}

void TQueryGridModel::BlockRead(TBlock& block, const QString& error) {
    if (!block.Rows.empty()) {
        // New rows go after the existing ones: with 100 rows and a block of 50, rows 100 to 149
        // are inserted.
        int first = static_cast<int>(FRows.size());
        beginInsertRows({}, first, first + static_cast<int>(block.Rows.size()) - 1);
        for (QStringList& row : block.Rows) FRows.push_back(std::move(row));
        endInsertRows();
    }
    // An error ends reading for this result, so canFetchMore turns false.
    FAtEnd = block.AtEnd || !error.isEmpty();
    if (!error.isEmpty()) {
        FAllRead = nullptr;
        SetFetching(false);
        emit FetchFailed(error);
        return;
    }
    // During FetchAll, reads continue block by block in steps of 1000 rows until the end.
    // FFetching stays true between the blocks.
    if (FAllRead && !FAtEnd) return FetchBlock(FetchAllBlock);
    // done is moved out and FAllRead cleared before the call, so a done that starts another
    // FetchAll finds no stale callback.
    std::function<void()> done = std::move(FAllRead);
    FAllRead = nullptr;
    SetFetching(false);
    if (done) done();
}

void TQueryGridModel::FetchAll(std::function<void()> done) {
    // With no query or nothing left to read, done runs at once.
    if (!FQuery || FAtEnd) return done();
    FAllRead = std::move(done);
    // If a block is already on its way, its BlockRead sees FAllRead and continues the chain.
    if (!FFetching) FetchBlock(FetchAllBlock);
}

void TQueryGridModel::StopFetching() {
    // A block already posted still arrives and is added; only the chain stops, and done is never
    // called.
    FAllRead = nullptr;
}

int TQueryGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TQueryGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FColumns.size());
}

QVariant TQueryGridModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    // QStringList::value gives empty text for a column past the end of the row.
    return FRows[static_cast<size_t>(index.row())].value(index.column());
}

QVariant TQueryGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return FColumns.value(section);
    // Row titles are row numbers counted from 1.
    return section + 1;
}

bool TQueryGridModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && FQuery && !FAtEnd;
}

void TQueryGridModel::fetchMore(const QModelIndex& parent) {
    // A request that comes while a block is being read is dropped, not queued.
    if (canFetchMore(parent) && !FFetching) FetchBlock(FQuery->FetchRows);
}
