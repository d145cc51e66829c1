#include "ui/wizard/UConvertPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "session/UDestOptions.h"
#include "ui/wizard/UWizardControls.h"

namespace {

QComboBox* List(QWidget* parent, const char* name, bool editable = false) {
    auto* box = Named(new QComboBox(parent), name);
    box->setEditable(editable);
    box->setMinimumWidth(200);
    return box;
}

QTableWidget* Grid(QWidget* parent, const char* name) {
    auto* grid = Named(new QTableWidget(parent), name);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->setVisible(false);
    return grid;
}

// "Select All" and "Select None" under a grid.
void AddSelectButtons(QVBoxLayout* layout, QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->addWidget(Named(new QPushButton("Select All", parent), "btnSelectAll"));
    row->addWidget(Named(new QPushButton("Select None", parent), "btnSelectNone"));
    row->addStretch(1);
    layout->addLayout(row);
}

// A caption before a list, of one width on every row so that the lists line up.
QLabel* Caption(QWidget* parent, const char* text, const char* name = "") {
    auto* label = Named(new QLabel(text, parent), name);
    label->setMinimumWidth(70);
    return label;
}

// "Schema" with its list and "Show Views" of the source database; without schemas the box moves
// to the row's left edge.
void AddSourceSchema(QVBoxLayout* layout, QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->addWidget(Caption(parent, "Schema", "lblSourceSchema"));
    row->addWidget(List(parent, "cbbSourceSchema"));
    row->addWidget(Named(new QCheckBox("Show Views", parent), "chkShowViews"));
    row->addStretch(1);
    layout->addLayout(row);
}

// The sample rows of the source with the note on their number.
void AddSampleGrid(QVBoxLayout* layout, QWidget* parent) {
    layout->addWidget(Grid(parent, "grdData"), 1);
    layout->addWidget(new QLabel("Max show 10 records in this grid", parent));
}

}  // namespace

TOpenTableDlg::TOpenTableDlg(QWidget* parent) : TWizardDlg(parent) {
    QWidget* work = WorkPanel();
    AddSourceSchema(WorkLayout(), work);
    auto* table = new QHBoxLayout;
    table->addWidget(Caption(work, "Table", "lblSourceTable"));
    table->addWidget(List(work, "cbbSourceTable"));
    table->addStretch(1);
    WorkLayout()->addLayout(table);
    AddSampleGrid(WorkLayout(), work);
}

TOpenQueryDlg::TOpenQueryDlg(QWidget* parent) : TWizardDlg(parent) {
    QWidget* work = WorkPanel();
    auto* tools = new QHBoxLayout;
    tools->addWidget(new QLabel("Query", work));
    tools->addStretch(1);
    auto* run = Named(new QToolButton(work), "btnRun");
    run->setText("Run");
    tools->addWidget(run);
    auto* wrap = Named(new QToolButton(work), "btnWordWrap");
    wrap->setText("Word Wrap");
    wrap->setCheckable(true);
    tools->addWidget(wrap);
    WorkLayout()->addLayout(tools);
    auto* sql = Named(new QPlainTextEdit(work), "edtSql");
    sql->setLineWrapMode(QPlainTextEdit::NoWrap);
    QObject::connect(wrap, &QToolButton::toggled, sql, [sql](bool on) {
        sql->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    });
    WorkLayout()->addWidget(sql, 1);
    auto* show = new QHBoxLayout;
    show->addWidget(Named(new QPushButton("Show Data", work), "btnGetFields"));
    show->addStretch(1);
    WorkLayout()->addLayout(show);
    AddSampleGrid(WorkLayout(), work);
}

TSelectSourceDBSchemaDlg::TSelectSourceDBSchemaDlg(QWidget* parent) : TWizardDlg(parent) {
    QWidget* work = WorkPanel();
    AddSourceSchema(WorkLayout(), work);
    WorkLayout()->addWidget(Grid(work, "grdTableList"), 1);
    AddSelectButtons(WorkLayout(), work);
}

TSetTableDlg::TSetTableDlg(QWidget* parent) : TWizardDlg(parent) {
    QWidget* work = WorkPanel();
    auto* table = new QGridLayout;
    table->addWidget(Named(new QLabel("Schema", work), "lblDestSchema"), 0, 0);
    table->addWidget(List(work, "cbbDestSchema"), 0, 1);
    table->addWidget(new QLabel("Table", work), 1, 0);
    table->addWidget(List(work, "cbbDestTable", true), 1, 1);
    auto* buttons = new QHBoxLayout;
    for (auto [name, caption] :
         {std::pair{"btnNewTable", "Create New Table"}, std::pair{"btnRefreshTables", "Refresh Tables"},
          std::pair{"btnShowTableData", "Data"}, std::pair{"btnShowTableCount", "Count"}}) {
        auto* button = Named(new QToolButton(work), name);
        button->setText(caption);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    table->addLayout(buttons, 1, 2);
    table->addWidget(new QLabel("Load Type ", work), 2, 0);
    auto* loadType = List(work, "cbbLoadType");
    loadType->addItems({"Append", "Replace", "Update", "Upsert"});
    table->addWidget(loadType, 2, 1);
    table->addWidget(Named(new QLabel("Update Key", work), "lblUpdateKey"), 3, 0);
    table->addWidget(List(work, "cbbUpdateKey", true), 3, 1);
    table->setColumnStretch(2, 1);
    WorkLayout()->addLayout(table);
    WorkLayout()->addWidget(new QLabel("Columns Map", work));
    WorkLayout()->addWidget(Grid(work, "grdFields"), 1);
    AddSelectButtons(WorkLayout(), work);
}

TSelectDestDBSchemaDlg::TSelectDestDBSchemaDlg(QWidget* parent) : TWizardDlg(parent) {
    QWidget* work = WorkPanel();
    auto* schema = new QHBoxLayout;
    schema->addWidget(Caption(work, "Schema", "lblDestSchema"));
    schema->addWidget(List(work, "cbbDestSchema"));
    schema->addStretch(1);
    WorkLayout()->addLayout(schema);
    WorkLayout()->addWidget(Grid(work, "grdTableList"), 1);
    auto* importType = Named(new QGroupBox("Import Type", work), "rgConvertType");
    auto* choices = new QHBoxLayout(importType);
    for (const char* type : {"Replace", "Append", "Struct Only"})
        choices->addWidget(new QRadioButton(type, importType));
    choices->addStretch(1);
    WorkLayout()->addWidget(importType);
    auto* parallel = new QHBoxLayout;
    parallel->addWidget(Caption(work, "Parallel tables", "lblParallel"));
    auto* lanes = Named(new QSpinBox(work), "edtParallel");
    lanes->setRange(1, TDestBatchDBOptions::MaxParallel);
    lanes->setToolTip("Tables loaded at once, each over connections of its own");
    parallel->addWidget(lanes);
    parallel->addStretch(1);
    WorkLayout()->addLayout(parallel);
}

TItemMapDlg::TItemMapDlg(QWidget* parent) : TWizardDlg(parent) {
    WorkLayout()->addWidget(Grid(WorkPanel(), "grdTables"), 1);
    AddSelectButtons(WorkLayout(), WorkPanel());
}
