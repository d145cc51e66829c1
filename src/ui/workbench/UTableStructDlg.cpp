/*
 * Builds the whole read-only structure dialog in its constructor: a label with the table name, a
 * grid with one row per entry of the table info's field names, the given statements in a
 * fixed-width text box, and one Close button.
 */
#include "ui/workbench/UTableStructDlg.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "db/UNameValueList.h"
#include "db/UTableInfo.h"

TTableStructDlg::TTableStructDlg(const TTableInfo& info, const std::string& sql, QWidget* parent)
    : QDialog(parent) {
    setObjectName("TableStructDlg");
    setWindowTitle("View Table Struct");
    auto* name = new QLabel("Table Name: " + QString::fromStdString(info.TableName), this);
    name->setObjectName("lblTableName");

    // The row count comes from FieldNames, so the loop indexes it by position, while each field's
    // type and primary-key flag are looked up by its name.
    auto* columns = new QTableWidget(static_cast<int>(info.FieldNames.size()), 3, this);
    columns->setObjectName("grdColumns");
    columns->setHorizontalHeaderLabels({"Field Name", "Data Type", "Primary Key"});
    columns->setEditTriggers(QAbstractItemView::NoEditTriggers);
    columns->verticalHeader()->hide();
    columns->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < columns->rowCount(); ++row) {
        const std::string& field = info.FieldNames[static_cast<size_t>(row)];
        columns->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(field)));
        columns->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(info.FieldTypes.Value(field))));
        // The cell shows "Yes" only when LenientBool accepts the field's primary-key value as
        // true; any other value leaves it empty.
        columns->setItem(row, 2,
                         new QTableWidgetItem(LenientBool(info.PrimaryKeys.Value(field)) ? "Yes" : ""));
    }
    // Sizing after the cells are filled fits each column to the texts just set, while the last
    // section still stretches to the grid's width.
    columns->resizeColumnsToContents();

    auto* statements = new QPlainTextEdit(QString::fromStdString(sql), this);
    statements->setObjectName("memSql");
    statements->setReadOnly(true);
    statements->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    auto* buttons = new QDialogButtonBox(this);
    // The button has the reject role, so a click emits rejected, which closes the dialog through
    // reject as Escape does.
    buttons->addButton("Close", QDialogButtonBox::RejectRole)->setObjectName("btnClose");
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name);
    // Stretch factors 2 and 1: spare height goes two parts to the column grid for each part given
    // to the statements.
    layout->addWidget(columns, 2);
    layout->addWidget(statements, 1);
    layout->addWidget(buttons);
    resize(640, 480);
}
