#include "ui/workbench/UQueryGridModel.h"

#include "platform/dal/UUniQuery.h"

void TQueryGridModel::SetQuery(TUniQuery* query) {
    beginResetModel();
    FQuery = query;
    FColumns.clear();
    FRows.clear();
    if (FQuery && FQuery->Active()) {
        for (const std::string& name : FQuery->FieldNames()) FColumns << QString::fromStdString(name);
        FRows = ReadBlock();
    }
    endResetModel();
}

std::vector<QStringList> TQueryGridModel::ReadBlock() {
    std::vector<QStringList> rows;
    for (int n = 0; n < FQuery->FetchRows && !FQuery->Eof(); ++n, FQuery->Next()) {
        QStringList row;
        for (int i = 0; i < FQuery->FieldCount(); ++i)
            row << QString::fromStdString(FQuery->Fields(i).AsString());
        rows.push_back(std::move(row));
    }
    return rows;
}

int TQueryGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TQueryGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FColumns.size());
}

QVariant TQueryGridModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return FRows[static_cast<size_t>(index.row())].value(index.column());
}

QVariant TQueryGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return FColumns.value(section);
    return section + 1;
}

bool TQueryGridModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && FQuery && FQuery->Active() && !FQuery->Eof();
}

void TQueryGridModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    std::vector<QStringList> rows = ReadBlock();
    if (rows.empty()) return;
    int first = static_cast<int>(FRows.size());
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    for (QStringList& row : rows) FRows.push_back(std::move(row));
    endInsertRows();
}
