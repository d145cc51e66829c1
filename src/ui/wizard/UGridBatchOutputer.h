#pragma once
// TGridBatchOutputer: the per-item output of a batch run into the batch page's table grid: the
// status cell of the item's row (coloured), its rows cell and its destination cell.
#include <string>

#include "engine/UConvertOutputer.h"

class QTableWidget;

class TGridBatchOutputer : public TBatchOutputer {
  public:
    TGridBatchOutputer(int sourceColumn, int statusColumn, int rowsColumn, int destColumn)
        : FSourceColumn(sourceColumn), FStatusColumn(statusColumn), FRowsColumn(rowsColumn), FDestColumn(destColumn) {}

    void SetGrid(QTableWidget* grid) { FGrid = grid; }
    // The row whose source cell is `name` exactly, else ignoring letter case; else unchanged.
    void BeginItem(const std::string& sourceName) override;
    void SetItemStatus(const std::string& status) override;
    void SetItemRows(int rows) override;
    void SetItemDest(const std::string& destName) override;
    void Reset() override;
    void SetItemCount(int) override {}
    void SetTotalRecords(int) override {}
    int CurrentRow() const { return FCurrentRow; }

  private:
    void SetCell(int column, const std::string& text);

    int FCurrentRow = 0;
    int FSourceColumn, FStatusColumn, FRowsColumn, FDestColumn;
    QTableWidget* FGrid = nullptr;
};
