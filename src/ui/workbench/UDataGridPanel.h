#pragma once
// TDataGridPanel: a record count above a grid showing the rows of one statement on a connection,
// fetched in blocks as the grid scrolls. The data viewer and the table data tabs show it.
#include <QWidget>
#include <memory>
#include <string>

class QLabel;
class QTableView;
class TDBObjectFactory;
class TQueryGridModel;
class TUniQuery;

class TDataGridPanel : public QWidget {
    Q_OBJECT
  public:
    explicit TDataGridPanel(QWidget* parent = nullptr);
    ~TDataGridPanel() override;

    // Binds the query to the factory's connection (not owned); rows come in blocks.
    void SetFactory(TDBObjectFactory& factory);
    // Opens the statement and shows its first block; a database error is raised.
    void ShowData(const std::string& sql);
    void CloseData();

    QTableView& Grid() const { return *FGrid; }
    TUniQuery& Query() const { return *FQuery; }

  private:
    // Grid columns never start wider than this.
    static constexpr int MaxColumnWidth = 200;
    void NarrowColumns();
    QString CountText();

    TDBObjectFactory* FFactory = nullptr;
    std::unique_ptr<TUniQuery> FQuery;
    QLabel* FCount;
    QTableView* FGrid;
    TQueryGridModel* FModel;
};
