#pragma once
// TQueryGridModel: the rows of an open query for a grid, read a block at a time as the grid scrolls
// down, so a large result never lands in memory before it is looked at.
#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

class TUniQuery;

class TQueryGridModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit TQueryGridModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // Takes the columns of the open query (not owned) and its first block; nullptr empties the grid.
    void SetQuery(TUniQuery* query);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

  private:
    // Reads up to the query's block size of rows.
    std::vector<QStringList> ReadBlock();

    TUniQuery* FQuery = nullptr;
    QStringList FColumns;
    std::vector<QStringList> FRows;
};
