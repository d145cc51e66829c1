#include "ui/wizard/UGridBatchOutputer.h"

#include <QComboBox>
#include <QTableWidget>

namespace {

QColor StatusColour(const QString& status) {
    if (status == "Failed") return Qt::red;
    if (status == "Partly") return QColor(128, 0, 128);
    if (status == "Success") return QColor(0, 128, 0);
    return QColor(128, 128, 0);
}

QString CellText(QTableWidget* grid, int row, int column) {
    QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

}  // namespace

void TGridBatchOutputer::BeginItem(const std::string& sourceName) {
    if (!FGrid) return;
    QString name = QString::fromStdString(sourceName);
    for (Qt::CaseSensitivity sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive})
        for (int row = 0; row < FGrid->rowCount(); ++row)
            if (CellText(FGrid, row, FSourceColumn).compare(name, sensitivity) == 0) {
                FCurrentRow = row;
                return;
            }
}

void TGridBatchOutputer::SetCell(int column, const std::string& text) {
    if (!FGrid || FCurrentRow >= FGrid->rowCount() || column < 0) return;
    QTableWidgetItem* item = FGrid->item(FCurrentRow, column);
    if (!item) FGrid->setItem(FCurrentRow, column, item = new QTableWidgetItem);
    item->setText(QString::fromStdString(text));
}

void TGridBatchOutputer::SetItemStatus(const std::string& status) {
    SetCell(FStatusColumn, status);
    if (QTableWidgetItem* item = FGrid ? FGrid->item(FCurrentRow, FStatusColumn) : nullptr)
        item->setForeground(StatusColour(item->text()));
}

void TGridBatchOutputer::SetItemRows(int rows) {
    SetCell(FRowsColumn, std::to_string(rows));
}

// A drop-down destination cell gets the name as a choice; a text cell shows it.
void TGridBatchOutputer::SetItemDest(const std::string& destName) {
    if (!FGrid || FDestColumn < 0) return;
    if (auto* list = qobject_cast<QComboBox*>(FGrid->cellWidget(FCurrentRow, FDestColumn))) {
        QString name = QString::fromStdString(destName);
        if (list->findText(name) < 0) list->addItem(name);
        list->setCurrentIndex(list->findText(name));
        return;
    }
    SetCell(FDestColumn, destName);
}

void TGridBatchOutputer::Reset() {
    if (!FGrid) return;
    for (int row = 0; row < FGrid->rowCount(); ++row)
        for (int column : {FStatusColumn, FRowsColumn})
            if (QTableWidgetItem* item = FGrid->item(row, column)) item->setText("");
}
