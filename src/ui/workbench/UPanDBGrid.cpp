/*
 * Shows a query result in a table view and turns clicks on the column titles, the row numbers, a
 * cell or the corner button into a selection state that decides what CopyText builds. The view
 * owns a TQueryGridModel. A model reset sends the grid back to cell state with no chosen column,
 * and inserted rows may widen the row-number header. CopyToClipboard copies at once in row and
 * cell state, but in column and everything state it first asks the model to read every remaining
 * row, since those states copy all rows.
 */
#include "ui/workbench/UPanDBGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>

#include "ui/workbench/UQueryGridModel.h"

// The model is created with the view as its parent, so Qt deletes it together with the grid.
TPanDBGrid::TPanDBGrid(QWidget* parent) : QTableView(parent), FModel(new TQueryGridModel(this)) {
    setObjectName("SqlGrid");
    setModel(FModel);
    // Single selection is the normal mode; the gsAll case switches to multi selection only around
    // its selectAll call.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // The clicked column is recorded before SetState, because the gsColumn case selects
    // FSelectedColumn.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        FSelectedColumn = column;
        SetState(TDBGridSelectOptions::gsColumn);
    });
    connect(verticalHeader(), &QHeaderView::sectionClicked, this, [this](int row) {
        // Moves the current cell to the clicked row and keeps its column. With no current cell the
        // column is -1, so std::max picks column 0.
        setCurrentIndex(FModel->index(row, std::max(0, currentIndex().column())));
        SetState(TDBGridSelectOptions::gsRow);
    });
    connect(this, &QTableView::clicked, this, [this] { SetState(TDBGridSelectOptions::gsCell); });
    // findChild returns the first button child of the view. If there is none, no click can reach
    // the everything state.
    if (auto* corner = findChild<QAbstractButton*>())  // the top-left cell
        connect(corner, &QAbstractButton::clicked, this, [this] { SetState(TDBGridSelectOptions::gsAll); });
    // Rows added by a block read can need another digit, e.g. going from 999 to 1000 rows.
    connect(FModel, &QAbstractItemModel::rowsInserted, this, &TPanDBGrid::UpdateIndicatorWidth);
    connect(FModel, &QAbstractItemModel::modelReset, this, &TPanDBGrid::ResultChanged);
}

void TPanDBGrid::ResultChanged() {
    // The old column index may not exist in the new result, so it is forgotten; a column copy then
    // returns empty text until a title is clicked.
    FSelectedColumn = -1;
    SetState(TDBGridSelectOptions::gsCell);
    UpdateIndicatorWidth();
}

// Row numbers get 30 pixels, more when their digits need it.
void TPanDBGrid::UpdateIndicatorWidth() {
    // The width follows the digit count of the row count. For 1000 rows (4 digits) at a 9-point
    // font this is 4*9+11 = 47 pixels, above the 30-pixel floor.
    int digits = QString::number(FModel->rowCount()).size();
    verticalHeader()->setMinimumWidth(std::max(30, digits * font().pointSize() + 11));
}

void TPanDBGrid::SetState(TDBGridSelectOptions state) {
    FState = state;
    // The current cell is saved here and put back with NoUpdate at the end, so selecting a row, a
    // column or everything leaves the cursor where it was without changing the selection again.
    QModelIndex current = currentIndex();
    switch (state) {
        case TDBGridSelectOptions::gsColumn:
            setSelectionBehavior(QAbstractItemView::SelectColumns);
            selectColumn(FSelectedColumn);
            break;
        case TDBGridSelectOptions::gsRow:
            setSelectionBehavior(QAbstractItemView::SelectRows);
            // The vertical header handler has already moved the current cell to the clicked row
            // before calling this.
            selectRow(currentIndex().row());
            break;
        case TDBGridSelectOptions::gsCell:
            setSelectionBehavior(QAbstractItemView::SelectItems);
            break;
        // selectAll does nothing in single selection mode, so the mode is widened only around the
        // call; later clicks then select single cells again.
        case TDBGridSelectOptions::gsAll:
            setSelectionBehavior(QAbstractItemView::SelectItems);
            setSelectionMode(QAbstractItemView::MultiSelection);
            selectAll();
            setSelectionMode(QAbstractItemView::SingleSelection);
            break;
    }
    if (current.isValid()) selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
}

// An out-of-range row or column gives an invalid index, whose data converts to empty text.
QString TPanDBGrid::Cell(int row, int column) const {
    return FModel->index(row, column).data().toString();
}

QString TPanDBGrid::CopyText() {
    // Without rows nothing is copied, even in the column and everything states where the titles
    // alone could be.
    if (FModel->rowCount() == 0) return "";
    // Without a current cell, row and cell copies use the first cell.
    QModelIndex current = currentIndex().isValid() ? currentIndex() : FModel->index(0, 0);
    QString text;
    switch (FState) {
        case TDBGridSelectOptions::gsColumn: {
            if (FSelectedColumn < 0) return "";
            // The column title, then one value per line, each line ended by CRLF. For example, a
            // column "ID" with rows 1 and 2 gives "ID\r\n1\r\n2\r\n".
            text = FModel->headerData(FSelectedColumn, Qt::Horizontal, Qt::DisplayRole).toString() + "\r\n";
            for (int row = 0; row < FModel->rowCount(); ++row) text += Cell(row, FSelectedColumn) + "\r\n";
            break;
        }
        case TDBGridSelectOptions::gsRow: {
            QStringList values;
            for (int column = 0; column < FModel->columnCount(); ++column)
                values << Cell(current.row(), column);
            // The row's values joined by tabs on one line, with no titles and no line end.
            text = values.join('\t');
            break;
        }
        case TDBGridSelectOptions::gsCell:
            text = current.data().toString();
            break;
        case TDBGridSelectOptions::gsAll: {
            QStringList titles;
            for (int column = 0; column < FModel->columnCount(); ++column)
                titles << FModel->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
            // Tab-separated titles, then one tab-separated line per row; every line is ended by
            // CRLF.
            text = titles.join('\t') + "\r\n";
            for (int row = 0; row < FModel->rowCount(); ++row) {
                QStringList values;
                for (int column = 0; column < FModel->columnCount(); ++column) values << Cell(row, column);
                text += values.join('\t') + "\r\n";
            }
            break;
        }
    }
    selectionModel()->setCurrentIndex(
        current, QItemSelectionModel::NoUpdate);  // walking the rows leaves the current row where it was
    return text;
}

void TPanDBGrid::CopyToClipboard() {
    auto copy = [this] {
        QString text = CopyText();
        // Empty text leaves the clipboard as it was.
        if (!text.isEmpty()) QApplication::clipboard()->setText(text);
    };
    // These two states copy every row, so the copy waits until the model has read the rest.
    // FetchAll calls it at once when all rows are already in.
    if (FState == TDBGridSelectOptions::gsColumn || FState == TDBGridSelectOptions::gsAll)
        FModel->FetchAll(copy);
    else
        copy();
}

void TPanDBGrid::NarrowColumns(int width) {
    // Only narrows: columns already at or below `width` keep their size.
    for (int column = 0; column < FModel->columnCount(); ++column)
        if (columnWidth(column) > width) setColumnWidth(column, width);
}
