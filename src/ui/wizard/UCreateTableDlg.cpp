/*
 * Lets the user design a table (schema, name, a column grid and an index grid) and has a
 * TTableCreator turn it into SQL and create it. SetTableCreator must come before any validation,
 * SQL view or create, and it hides the column features the database lacks. The grids are then
 * filled from a column list or a TTableInfo. BuildTableInfo reads the grids back into a
 * TTableInfo, which is lent to the creator only for Prepare or CreateTable and detached again. OK
 * validates name, columns and indexes in that order, stops at the first fault and selects its
 * cell.
 */
#include "ui/wizard/UCreateTableDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "db/UDBDictionary.h"
#include "platform/os/UTextUtil.h"
#include "schema/UTableCreator.h"
#include "ui/common/UMessageBox.h"
#include "ui/wizard/UWizardControls.h"

namespace {

// Room kept for the "_n" suffixes of names made unique.
constexpr int NameSuffixReserve = 4;

// This gives null when the cell holds a plain item rather than a combo widget.
QComboBox* CellCombo(QTableWidget* grid, int row, int column) {
    return qobject_cast<QComboBox*>(grid->cellWidget(row, column));
}

std::string TrimmedCell(QTableWidget* grid, int row, int column) {
    // Type cells hold combo boxes, so their text is the combo's current text; other cells read the
    // item text.
    if (QComboBox* box = CellCombo(grid, row, column)) return Trim(box->currentText().toStdString());
    return Trim(CellText(grid, row, column));
}

bool Checked(QTableWidget* grid, int row, int column) {
    QTableWidgetItem* item = grid->item(row, column);
    // A cell with no item reads as unchecked.
    return item && item->checkState() == Qt::Checked;
}

void SetChecked(QTableWidget* grid, int row, int column, bool checked) {
    if (QTableWidgetItem* item = grid->item(row, column))
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Single-row selection lets InsertRow, DeleteRow and Fail work off the grid's current row.
QTableWidget* DesignGrid(QWidget* parent, const char* name, const QStringList& headers) {
    auto* grid = Named(new QTableWidget(0, static_cast<int>(headers.size()), parent), name);
    grid->setHorizontalHeaderLabels(headers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

}  // namespace

// Two panels, design and SQL, share the main area, and ViewSql and ViewForm show one at a time;
// the SQL panel starts hidden.
TCreateTableDlg::TCreateTableDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("CreateTableDlg");
    setWindowTitle("Create Table");
    resize(760, 480);
    auto* layout = new QVBoxLayout(this);

    auto* names = new QHBoxLayout;
    FSchemaLabel = Named(new QLabel("Schema", this), "lblSchema");
    FSchema = Named(new QComboBox(this), "cbbSchema");
    FSchema->setMinimumWidth(160);
    FTableName = Named(new QLineEdit(this), "edtTableName");
    names->addWidget(FSchemaLabel);
    names->addWidget(FSchema);
    names->addWidget(new QLabel("Table Name", this));
    names->addWidget(FTableName, 1);
    layout->addLayout(names);

    FDesignPanel = Named(new QWidget(this), "pnlDesign");
    auto* design = new QVBoxLayout(FDesignPanel);
    design->setContentsMargins(0, 0, 0, 0);
    FPages = Named(new QTabWidget(FDesignPanel), "pcTable");
    FColumns =
        DesignGrid(FPages, "grdColumns",
                   {"Field Name", "Data Type", "Default ", "Not Null", "Primary Key", "Auto Increment"});
    FIndexes = DesignGrid(FPages, "grdIndexes", {"Index Name", "Columns", "Index Type"});
    // Both tabs are built the same way: a grid with + and - buttons that insert after, or delete,
    // the current row of that grid.
    for (auto [grid, caption, prefix] :
         {std::tuple{FColumns, "Columns", "Column"}, std::tuple{FIndexes, "Indexes", "Index"}}) {
        auto* page = new QWidget(FPages);
        auto* row = new QHBoxLayout(page);
        row->addWidget(grid, 1);
        auto* buttons = new QVBoxLayout;
        // This named copy is what the lambdas capture, since structured bindings cannot be
        // captured before C++20.
        QTableWidget* target = grid;
        auto* insert = Named(new QToolButton(page), (std::string("btnInsert") + prefix).c_str());
        insert->setText("+");
        insert->setToolTip("Insert Column");
        connect(insert, &QToolButton::clicked, this, [this, target] { InsertRow(target); });
        auto* remove = Named(new QToolButton(page), (std::string("btnDelete") + prefix).c_str());
        remove->setText("-");
        remove->setToolTip("Delete Column");
        connect(remove, &QToolButton::clicked, this, [this, target] { DeleteRow(target); });
        buttons->addWidget(insert);
        buttons->addWidget(remove);
        buttons->addStretch(1);
        row->addLayout(buttons);
        // The buttons are kept so SetViewOnly can hide all four.
        FEditButtons << insert << remove;
        FPages->addTab(page, caption);
    }
    FColumns->setColumnWidth(colName, 170);
    FColumns->setColumnWidth(colType, 140);
    for (int column : {colDefault, colNotNull, colPrimaryKey, colAutoIncrement})
        FColumns->setColumnWidth(column, 110);
    // Rows added by code block the grid's signals, so this handler sees only the user's edits.
    connect(FColumns, &QTableWidget::cellChanged, this, &TCreateTableDlg::OnColumnItemChanged);
    design->addWidget(FPages);
    layout->addWidget(FDesignPanel, 1);

    FSqlPanel = Named(new QWidget(this), "pnlSql");
    auto* sqlLayout = new QVBoxLayout(FSqlPanel);
    sqlLayout->setContentsMargins(0, 0, 0, 0);
    FSql = Named(new QPlainTextEdit(FSqlPanel), "edtSql");
    FSql->setReadOnly(true);
    sqlLayout->addWidget(FSql);
    FSqlPanel->hide();
    layout->addWidget(FSqlPanel, 1);

    auto* bottom = new QHBoxLayout;
    FViewButton = Named(new QToolButton(this), "btnView");
    FViewButton->setText("View Form");
    FViewButton->setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(FViewButton);
    menu->addAction("View SQL", this, &TCreateTableDlg::ViewSql);
    menu->addAction("View Form", this, &TCreateTableDlg::ViewForm);
    FViewButton->setMenu(menu);
    bottom->addWidget(FViewButton);
    bottom->addStretch(1);
    auto* ok = Named(new QPushButton("OK", this), "btnOK");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TCreateTableDlg::CreateAndClose);
    auto* cancel = Named(new QPushButton("Cancel", this), "btnCancel");
    // Clearing FCreated marks the dialog as closed without a table.
    connect(cancel, &QPushButton::clicked, this, [this] {
        FCreated = false;
        reject();
    });
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
}

void TCreateTableDlg::SetViewOnly(bool viewOnly) {
    // Only the insert and delete buttons are hidden; cells stay editable, and OK then closes
    // without validating or creating.
    FViewOnly = viewOnly;
    for (QWidget* button : FEditButtons) button->setVisible(!viewOnly);
}

void TCreateTableDlg::SetTableCreator(TTableCreator* creator) {
    FCreator = creator;
    // The creator must not be null here. The index tab is tab 1, the second one added in the
    // constructor.
    FColumns->setColumnHidden(colAutoIncrement, !creator->SupportsAutoIncrement());
    FColumns->setColumnHidden(colDefault, !creator->SupportsDefaultValue());
    FColumns->setColumnHidden(colNotNull, !creator->SupportsNotNull());
    FPages->setTabVisible(1, creator->SupportsIndexes());
}

void TCreateTableDlg::SetSchemas(TDBDictionary& dictionary) {
    // With no schema support, the label and combo are hidden and the schema stays whatever the
    // combo holds.
    bool supported = dictionary.SupportsSchema();
    FSchemaLabel->setVisible(supported);
    FSchema->setVisible(supported);
    if (!supported) return;
    FillCombo(FSchema, dictionary.GetSchemas());
    std::string selected = dictionary.SelectedSchema;
    // The dictionary's selected schema is preferred, and the connection's current schema is used
    // when none is selected.
    SetSchema(selected.empty() ? dictionary.GetCurrentSchema() : selected);
}

// A schema that holds no object yet is not listed, and creating the table makes it.
void TCreateTableDlg::SetSchema(const std::string& name) {
    // MatchFixedString compares without case, so a name differing only in case from a listed
    // schema is not added twice.
    if (!name.empty() && FSchema->findText(Q(name), Qt::MatchFixedString) < 0) FSchema->addItem(Q(name));
    SetComboText(FSchema, name);
}

std::string TCreateTableDlg::GetSchema() const {
    return FSchema->currentText().toStdString();
}

void TCreateTableDlg::SetTableName(const std::string& name) {
    // Without a creator the name is set exactly as given.
    FTableName->setText(Q(FCreator ? FCreator->CleanTableName(name) : name));
}

std::string TCreateTableDlg::GetTableName() const {
    return FTableName->text().toStdString();
}

void TCreateTableDlg::ClearGrids() {
    FColumns->setRowCount(0);
    FIndexes->setRowCount(0);
}

// A clash gives name_1, a clash of a long name head_<n+1> within the creator's name length.
std::string TCreateTableDlg::UniqueName(const std::string& name) const {
    // With a maximum field length of 30, limit is 26. "id" clashing becomes "id_1", and if that
    // clashes, "id_1_1". A 28-character name clashing is cut to its first 26 characters plus "_1".
    // If that clashes too, its tail "_1" is read as 1 and replaced by "_2".
    QStringList placed;
    for (int row = 0; row < FColumns->rowCount(); ++row) placed << FColumns->item(row, colName)->text();
    // Without a creator, 255 is the assumed maximum length.
    int limit = (FCreator ? FCreator->GetMaxFieldNameLength() : 255) - NameSuffixReserve;
    QString result = Q(name);
    while (placed.contains(result)) {
        if (result.size() <= limit) {
            result += "_1";
            continue;
        }
        QString rest = result.mid(limit);
        bool isNumber = false;
        qlonglong n = rest.startsWith('_') ? rest.mid(1).toLongLong(&isNumber) : 0;
        result = result.left(limit) + "_" + QString::number(isNumber ? n + 1 : 1);
    }
    return result.toStdString();
}

void TCreateTableDlg::InitColumnRow(int row) {
    // Blocking keeps the new items from reaching OnColumnItemChanged. Data types are listed
    // sorted, and the combo is editable so a type outside the list can be typed.
    QSignalBlocker block(FColumns);
    auto* type = new QComboBox(FColumns);
    type->setEditable(true);
    if (FCreator) {
        std::vector<std::string> types = FCreator->DataTypes();
        std::sort(types.begin(), types.end());
        FillCombo(type, types);
    }
    FColumns->setCellWidget(row, colType, type);
    FColumns->setItem(row, colName, new QTableWidgetItem);
    FColumns->setItem(row, colDefault, new QTableWidgetItem);
    for (int column : {colNotNull, colPrimaryKey, colAutoIncrement})
        FColumns->setItem(row, column, CheckItem(false));
}

void TCreateTableDlg::InitIndexRow(int row) {
    auto* type = new QComboBox(FIndexes);
    // The index type combo offers only the two values BuildTableInfo writes back.
    type->addItems({"UNIQUE", "NON_UNIQUE"});
    FIndexes->setCellWidget(row, colIndexType, type);
    FIndexes->setItem(row, colIndexName, new QTableWidgetItem);
    FIndexes->setItem(row, colIndexColumns, new QTableWidgetItem);
}

void TCreateTableDlg::AddColumn(const std::string& name, const std::string& type,
                                const std::string& defaultValue, bool notNull, bool primaryKey,
                                bool autoIncrement) {
    // Rows are appended, and the name is made unique against the rows already present.
    int row = FColumns->rowCount();
    FColumns->insertRow(row);
    InitColumnRow(row);
    // InitColumnRow's blocker has ended by now, so filling the cells needs its own blocker.
    QSignalBlocker block(FColumns);
    FColumns->item(row, colName)->setText(Q(UniqueName(name)));
    CellCombo(FColumns, row, colType)->setCurrentText(Q(type));
    FColumns->item(row, colDefault)->setText(Q(defaultValue));
    SetChecked(FColumns, row, colNotNull, notNull);
    SetChecked(FColumns, row, colPrimaryKey, primaryKey);
    SetChecked(FColumns, row, colAutoIncrement, autoIncrement);
}

void TCreateTableDlg::AddIndex(const std::string& name, const std::string& columns, const std::string& type) {
    int row = FIndexes->rowCount();
    FIndexes->insertRow(row);
    InitIndexRow(row);
    FIndexes->item(row, colIndexName)->setText(Q(name));
    FIndexes->item(row, colIndexColumns)->setText(Q(columns));
    SetComboText(CellCombo(FIndexes, row, colIndexType), type);
}

void TCreateTableDlg::FillFromColumnList() {
    ClearGrids();
    std::string defaultType = FCreator ? FCreator->GetDefaultFieldType() : "";
    // Names pass through the creator's cleaning, and an entry with no type gets the creator's
    // default field type.
    for (const auto& [name, type] : FColumnList.Entries())
        AddColumn(FCreator ? FCreator->CleanFieldName(name) : name, type.empty() ? defaultType : type, "",
                  false, false, false);
}

void TCreateTableDlg::FillFromTableInfo(const TTableInfo& info) {
    ClearGrids();
    // The schema is added to the combo when it is not listed, and the table name is cleaned as in
    // SetTableName.
    SetSchema(info.Schema);
    SetTableName(info.TableName);
    std::string defaultType = FCreator ? FCreator->GetDefaultFieldType() : "";
    for (const std::string& name : info.FieldNames) {
        std::string type = info.FieldTypes.Value(name);
        AddColumn(FCreator ? FCreator->CleanFieldName(name) : name, type.empty() ? defaultType : type,
                  info.DefaultValues.Value(name), LenientBool(info.NotNulls.Value(name)),
                  LenientBool(info.PrimaryKeys.Value(name)), LenientBool(info.AutoIncrements.Value(name)));
    }
    // Index column lists are normalized by the creator when there is one, and each index type is
    // read by index name.
    for (const auto& [index, columns] : info.IndexColumns.Entries())
        AddIndex(index, FCreator ? FCreator->NormalizeName(columns) : columns, info.IndexTypes.Value(index));
}

TTableInfo TCreateTableDlg::BuildTableInfo() const {
    // Every map is keyed by the trimmed field or index name. ViewSql calls this without
    // validation, so an unfinished design can be previewed.
    TTableInfo info;
    info.Schema = GetSchema();
    info.TableName = Trim(GetTableName());
    for (int row = 0; row < FColumns->rowCount(); ++row) {
        std::string name = TrimmedCell(FColumns, row, colName);
        info.FieldNames.push_back(name);
        info.FieldTypes.SetValue(name, TrimmedCell(FColumns, row, colType));
        info.NotNulls.SetValue(name, BoolText(Checked(FColumns, row, colNotNull)));
        info.PrimaryKeys.SetValue(name, BoolText(Checked(FColumns, row, colPrimaryKey)));
        info.AutoIncrements.SetValue(name, BoolText(Checked(FColumns, row, colAutoIncrement)));
        info.DefaultValues.SetValue(name, TrimmedCell(FColumns, row, colDefault));
    }
    for (int row = 0; row < FIndexes->rowCount(); ++row) {
        std::string name = TrimmedCell(FIndexes, row, colIndexName);
        info.IndexColumns.SetValue(name, TrimmedCell(FIndexes, row, colIndexColumns));
        // Any index type text other than exactly "UNIQUE" is stored as "NON_UNIQUE".
        info.IndexTypes.SetValue(
            name, TrimmedCell(FIndexes, row, colIndexType) == "UNIQUE" ? "UNIQUE" : "NON_UNIQUE");
    }
    return info;
}

// A key or identity column is not null: clearing "Not Null" clears both.
void TCreateTableDlg::OnColumnItemChanged(int row, int column) {
    // Only a Not Null cell that became unchecked acts, and the blocker keeps the two clears from
    // re-entering this handler; ticking Primary Key does not tick Not Null.
    if (column != colNotNull || Checked(FColumns, row, colNotNull)) return;
    QSignalBlocker block(FColumns);
    SetChecked(FColumns, row, colPrimaryKey, false);
    SetChecked(FColumns, row, colAutoIncrement, false);
}

void TCreateTableDlg::InsertRow(QTableWidget* grid) {
    // The row goes below the current one. With rows but no current row (-1), min(-1, n-1)+1 gives
    // 0, so it goes at the top.
    int row = grid->rowCount() == 0 ? 0 : std::min(grid->currentRow(), grid->rowCount() - 1) + 1;
    grid->insertRow(row);
    if (grid == FColumns)
        InitColumnRow(row);
    else
        InitIndexRow(row);
    grid->setCurrentCell(row, 0);
}

void TCreateTableDlg::DeleteRow(QTableWidget* grid) {
    // With no rows there is nothing to select, so no message is shown.
    if (grid->rowCount() == 0) return;
    int row = grid->currentRow();
    // A missing selection asks the user to pick a row instead of deleting one.
    if (row < 0 || row >= grid->rowCount()) {
        ShowInformation(grid == FColumns ? "Please select the COLUMN you want to delete."
                                         : "Please select the INDEX you want to delete.");
        return;
    }
    grid->removeRow(row);
}

bool TCreateTableDlg::Fail(const QString& message, QTableWidget* grid, int row, int column) {
    // The grid's tab is brought forward and the bad cell selected before the message. Returning
    // false lets validators return this call directly.
    if (grid) {
        FPages->setCurrentWidget(grid->parentWidget());
        grid->setCurrentCell(row, column);
    }
    ShowInformation(message);
    return false;
}

bool TCreateTableDlg::Validate() {
    // This needs a creator. The checks stop at the first failure: the table name first, then
    // columns, then indexes.
    std::string table = Trim(GetTableName());
    if (table.empty()) {
        FTableName->setFocus();
        return Fail("Please input Table Name", nullptr, 0, 0);
    }
    if (std::string message = FCreator->CheckTableName(table); !message.empty()) {
        FTableName->setFocus();
        return Fail(Q(message), nullptr, 0, 0);
    }
    return ValidateColumns() && ValidateIndexes();
}

bool TCreateTableDlg::ValidateColumns() {
    // An empty column grid fails at once, pointing at the columns tab.
    if (FColumns->rowCount() == 0) return Fail("No Field, Please add", FColumns, 0, 0);
    const std::vector<std::string>& longTypes = FCreator->LongDataTypes();
    for (int row = 0; row < FColumns->rowCount(); ++row) {
        QString n = QString::number(row + 1);
        std::string name = TrimmedCell(FColumns, row, colName);
        std::string type = TrimmedCell(FColumns, row, colType);
        if (name.empty()) return Fail("Please input Field Name, Row: " + n, FColumns, row, colName);
        if (std::string message = FCreator->CheckFieldName(name); !message.empty())
            return Fail(Q(message) + " Row: " + n, FColumns, row, colName);
        if (type.empty()) return Fail("Please select Data Type, Row: " + n, FColumns, row, colType);
        std::string defaultValue = TrimmedCell(FColumns, row, colDefault);
        if (std::string message = FCreator->CheckDefaultValue(defaultValue, type); !message.empty())
            return Fail(Q(message) + " Row: " + n, FColumns, row, colDefault);
        // The long types are matched without case. Such a column loses its primary-key tick as the
        // failure is reported.
        bool longType = std::any_of(longTypes.begin(), longTypes.end(),
                                    [&](const std::string& t) { return SameText(t, type); });
        if (longType && Checked(FColumns, row, colPrimaryKey)) {
            SetChecked(FColumns, row, colPrimaryKey, false);
            return Fail("can not set primary key to data type " + Q(type), FColumns, row, colName);
        }
        // A duplicate is reported against its first earlier match: row 3 repeating row 1 gives "at
        // row 1 and row 3".
        for (int earlier = 0; earlier < row; ++earlier)
            if (TrimmedCell(FColumns, earlier, colName) == name)
                return Fail("Duplicate column name \"" + Q(name) + "\" at row " +
                                QString::number(earlier + 1) + " and row " + n,
                            FColumns, row, colName);
    }
    return true;
}

bool TCreateTableDlg::ValidateIndexes() {
    // An empty index grid passes.
    for (int row = 0; row < FIndexes->rowCount(); ++row) {
        QString n = QString::number(row + 1);
        std::string name = TrimmedCell(FIndexes, row, colIndexName);
        if (name.empty()) return Fail("Please input Index Name, Row: " + n, FIndexes, row, colIndexName);
        if (std::string message = FCreator->CheckIndexName(name); !message.empty())
            return Fail(Q(message) + " Row: " + n, FIndexes, row, colIndexName);
        // The columns text is only required to be non-empty; it is not checked against the column
        // grid.
        if (TrimmedCell(FIndexes, row, colIndexColumns).empty())
            return Fail("Please input Columns, Row: " + n, FIndexes, row, colIndexColumns);
        for (int earlier = 0; earlier < row; ++earlier)
            if (TrimmedCell(FIndexes, earlier, colIndexName) == name)
                return Fail("Duplicate index name \"" + Q(name) + "\" at row " +
                                QString::number(earlier + 1) + " and row " + n,
                            FIndexes, row, colIndexName);
    }
    return true;
}

void TCreateTableDlg::CreateAndClose() {
    // In view-only mode the dialog closes with accept and creates nothing.
    if (FViewOnly) {
        accept();
        return;
    }
    if (!Validate()) return;
    TTableInfo info = BuildTableInfo();
    // The creator borrows a local TTableInfo and is detached on both the error and the normal path
    // before the info goes out of scope.
    FCreator->SetTableInfo(&info);
    // A refused statement leaves the dialog open with the database's message.
    try {
        FCreated = FCreator->CreateTable();
    } catch (const std::exception& error) {
        FCreator->SetTableInfo(nullptr);
        ShowError(Q(error.what()));
        return;
    }
    FCreator->SetTableInfo(nullptr);
    // The statements go to the box's details, which scroll and wrap: a wide table's statement
    // as the box's text would make it taller than the screen.
    ShowMessageBox(
        {.Text = FCreated ? "Table created." : "Table create failed.", .Details = Q(FCreator->GetSql())},
        this);
    // When CreateTable returns false, the dialog stays open after the message so the design can be
    // changed.
    if (FCreated) accept();
}

void TCreateTableDlg::ViewSql() {
    // The SQL is built from the grids without validating and only prepared, not run.
    FViewButton->setText("View SQL");
    FDesignPanel->hide();
    FSqlPanel->show();
    TTableInfo info = BuildTableInfo();
    FCreator->SetTableInfo(&info);
    FCreator->Prepare();
    FCreator->SetTableInfo(nullptr);
    FSql->setPlainText(Q(FCreator->GetSql()));
}

void TCreateTableDlg::ViewForm() {
    // This returns to the design grids; their contents are kept while the SQL panel is shown.
    FViewButton->setText("View Form");
    FDesignPanel->show();
    FSqlPanel->hide();
}
