#pragma once
// TQueryGridModel: the rows of an open query for a grid, read a block at a time as the grid scrolls
// down, so a large result never lands in memory before it is looked at. The query belongs to a
// worker's thread: each block is read there and added to the grid when it arrives.
#include <QAbstractTableModel>
#include <QStringList>
#include <functional>
#include <vector>

class TDbWorker;
class TUniQuery;

class TQueryGridModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    using TRows = std::vector<QStringList>;
    // What the grid shows of a query just opened: read on the worker with the open.
    struct TFirstBlock {
        QStringList Columns;
        std::vector<bool> LongText;  // per column: memo values, shown in full on a click
        TRows Rows;
        bool AtEnd = true;
    };
    // Reads the columns and the first block of the open query; runs on the worker.
    static TFirstBlock ReadFirstBlock(TUniQuery& query);

    explicit TQueryGridModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // Shows the first block; further blocks are read from the query (not owned) on the worker.
    void SetResult(TDbWorker& worker, TUniQuery& query, TFirstBlock first);
    // Empties the grid; a block still being read is dropped when it arrives.
    void Clear();
    bool IsLongText(int column) const;
    bool Fetching() const { return FFetching; }
    // Reads every remaining row, then calls `done` (at once when all are in). Clear and
    // StopFetching end it without calling `done`.
    void FetchAll(std::function<void()> done);
    void StopFetching();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

  signals:
    // Sent when reading starts and when a block arrived or failed.
    void FetchingChanged(bool fetching);
    void FetchFailed(const QString& error);

  private:
    struct TBlock {
        TRows Rows;
        bool AtEnd = true;
    };
    static TRows ReadBlock(TUniQuery& query, int maxRows);
    void FetchBlock(int maxRows);
    void BlockRead(TBlock& block, const QString& error);
    void SetFetching(bool fetching);

    TDbWorker* FWorker = nullptr;
    TUniQuery* FQuery = nullptr;
    int FGeneration = 0;  // counts the results shown, so that a late block of an old one is dropped
    QStringList FColumns;
    std::vector<bool> FLongText;
    TRows FRows;
    bool FAtEnd = true;
    bool FFetching = false;
    std::function<void()> FAllRead;  // set while FetchAll goes on
};
