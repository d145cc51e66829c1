#pragma once
// TPanDBGrid: the result grid of the SQL window. Rows arrive in blocks as the grid scrolls; a click
// on a title, the row numbers, a cell or the corner chooses what "Copy" puts on the clipboard.
#include <QTableView>

class TQueryGridModel;
class TUniQuery;

// What "Copy" copies: a column, the current row, the current cell or everything.
enum class TDBGridSelectOptions { gsColumn, gsRow, gsCell, gsAll };

class TPanDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TPanDBGrid(QWidget* parent = nullptr);

    // Shows the open query's rows (not owned); nullptr empties the grid.
    void SetQuery(TUniQuery* query);
    TQueryGridModel& Model() const { return *FModel; }

    TDBGridSelectOptions SelectState() const { return FState; }
    // The text "Copy" puts on the clipboard for the current state; empty without rows.
    QString CopyText();
    void CopyToClipboard();
    // Narrows every column wider than `width`.
    void NarrowColumns(int width);

private:
    void SetState(TDBGridSelectOptions state);
    void FetchAll();
    QString Cell(int row, int column) const;
    void UpdateIndicatorWidth();

    TQueryGridModel* FModel;
    TDBGridSelectOptions FState = TDBGridSelectOptions::gsCell;
    int FSelectedColumn = -1;
};
