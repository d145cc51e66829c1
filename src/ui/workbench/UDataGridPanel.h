#pragma once
// TDataGridPanel: a record count above a grid showing the rows of one statement, read in blocks as
// the grid scrolls. The statement, its count and every block run on a connection of the panel's
// own, off the window's thread. The data viewer shows it.
#include <QWidget>
#include <memory>
#include <string>

class QLabel;
class QTableView;
class TDBObjectFactory;
class TDbWorker;
class TQueryGridModel;
class TUniQuery;

class TDataGridPanel : public QWidget {
    Q_OBJECT
  public:
    explicit TDataGridPanel(QWidget* parent = nullptr);
    ~TDataGridPanel() override;

    // Binds the panel to a connection of its own with the settings of the factory's connection.
    void SetFactory(TDBObjectFactory& factory);
    // Starts the statement; its first block, count or error arrive later (DataShown).
    void ShowData(const std::string& sql);
    void CloseData();

    QTableView& Grid() const { return *FGrid; }
    QString CountText() const;

  signals:
    void DataShown();

  private:
    struct TOpened;
    // Grid columns never start wider than this.
    static constexpr int MaxColumnWidth = 200;
    void Opened(TOpened& opened, const QString& error);
    void NarrowColumns();

    std::unique_ptr<TUniQuery> FQuery;   // used on the worker thread only
    std::unique_ptr<TDbWorker> FWorker;  // declared after FQuery: ends before it
    QLabel* FCount;
    QTableView* FGrid;
    TQueryGridModel* FModel;
};
