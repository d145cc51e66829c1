/*
 * Helpers that fill, read and check the Qt controls of the wizard pages, converting std::string to
 * QString through Q. Table items made here belong to the caller until a grid takes them with
 * setItem. ShowNumberedRows rebuilds its grid from scratch on each call, discarding earlier items
 * and headers.
 */
#include "ui/wizard/UWizardControls.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableWidget>

#include "db/UDBDictionary.h"
#include "ui/common/UMessageBox.h"

QStringList Texts(const std::vector<std::string>& texts) {
    QStringList list;
    for (const std::string& text : texts) list << Q(text);
    return list;
}

void SetComboText(QComboBox* box, const std::string& text) {
    // Qt::MatchFixedString compares the whole text without regard to case, so "orders" selects an
    // item "ORDERS"; index -1 on a non-editable box shows no item at all.
    int index = box->findText(Q(text), Qt::MatchFixedString);
    if (index >= 0)
        box->setCurrentIndex(index);
    else if (box->isEditable())
        box->setEditText(Q(text));
    else
        box->setCurrentIndex(-1);
}

void FillCombo(QComboBox* box, const std::vector<std::string>& items) {
    box->clear();
    for (const std::string& item : items) box->addItem(Q(item));
}

QTableWidgetItem* CheckItem(bool checked) {
    auto* item = new QTableWidgetItem;
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

QTableWidgetItem* ReadOnlyItem(const std::string& text) {
    auto* item = new QTableWidgetItem(Q(text));
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

std::string CellText(QTableWidget* grid, int row, int column) {
    QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text().toStdString() : std::string();
}

void ConnectSelectButtons(QObject* context, QAbstractButton* all, QAbstractButton* none, QTableWidget* grid) {
    for (auto [button, state] : {std::pair{all, Qt::Checked}, std::pair{none, Qt::Unchecked}})
        QObject::connect(button, &QAbstractButton::clicked, context, [grid, state] {
            // Rows are counted at click time, so rows added after the connection are covered; rows
            // without an item in column 0 are skipped, and a null grid does nothing.
            for (int row = 0; grid && row < grid->rowCount(); ++row)
                if (QTableWidgetItem* item = grid->item(row, 0)) item->setCheckState(state);
        });
}

void ShowSchemas(TDBDictionary& dictionary, QLabel* label, QComboBox* list) {
    bool supported = dictionary.SupportsSchema();
    label->setVisible(supported);
    list->setVisible(supported);
    // The list is cleared even when schemas are unsupported, so no schema of an earlier database
    // stays selectable behind the hidden list.
    FillCombo(list, supported ? dictionary.GetSchemas() : std::vector<std::string>{});
}

bool RequireText(QComboBox* box, const char* message) {
    if (!box->currentText().trimmed().isEmpty()) return true;
    ShowInformation(message);
    box->setFocus();
    return false;
}

void ShowNumberedRows(QTableWidget* grid, const QStringList& headers,
                      const std::vector<std::vector<std::string>>& rows) {
    // One extra, unlabelled column goes in front for the row numbers, so the headers "ID" and
    // "Name" give three columns.
    int columns = static_cast<int>(headers.size());
    grid->clear();
    grid->setColumnCount(columns + 1);
    grid->setRowCount(static_cast<int>(rows.size()));
    grid->setHorizontalHeaderLabels(QStringList{""} + headers);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        grid->setItem(r, 0, ReadOnlyItem(std::to_string(r + 1)));
        for (int c = 0; c < columns && c < static_cast<int>(rows[r].size()); ++c)
            grid->setItem(r, c + 1, ReadOnlyItem(rows[r][c]));
    }
    // Long column names keep their start readable.
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->resizeColumnsToContents();
    // Columns are first sized to their contents and then capped, so a 350-pixel column becomes 200
    // while a 60-pixel one stays 60.
    for (int c = 0; c <= columns; ++c) grid->setColumnWidth(c, std::min(grid->columnWidth(c), 200));
    grid->scrollToTop();
    grid->horizontalScrollBar()->setValue(0);
}
