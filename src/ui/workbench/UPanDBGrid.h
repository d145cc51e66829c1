#pragma once
// TPanDBGrid: the result grid of the SQL window. Rows arrive in blocks as the grid scrolls; a click
// on a title, the row numbers, a cell or the corner chooses what "Copy" puts on the clipboard.
// A new result in the model starts again from the current cell.
#include <QTableView>

class TQueryGridModel;

// What "Copy" copies: a column, the current row, the current cell or everything.
enum class TDBGridSelectOptions { gsColumn, gsRow, gsCell, gsAll };

class TPanDBGrid : public QTableView {
    Q_OBJECT
  public:
    explicit TPanDBGrid(QWidget* parent = nullptr);

    TQueryGridModel& Model() const { return *FModel; }

    TDBGridSelectOptions SelectState() const { return FState; }
    // The text "Copy" puts on the clipboard for the current state, of the rows read so far; empty
    // without rows.
    QString CopyText();
    // A column or everything is copied once every row is read.
    void CopyToClipboard();
    // Narrows every column wider than `width`.
    void NarrowColumns(int width);

  private:
    void SetState(TDBGridSelectOptions state);
    void ResultChanged();
    QString Cell(int row, int column) const;
    void UpdateIndicatorWidth();

    TQueryGridModel* FModel;
    TDBGridSelectOptions FState = TDBGridSelectOptions::gsCell;
    int FSelectedColumn = -1;
};
