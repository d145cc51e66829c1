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
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

template <class T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

QComboBox* List(QWidget* parent, const char* name, bool editable = false) {
    auto* box = Named(new QComboBox(parent), name);
    box->setEditable(editable);
    box->setMinimumWidth(240);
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

// "Schema" with its list and "Show Views" of the source database.
void AddSourceSchema(QGridLayout* grid, QWidget* parent) {
    grid->addWidget(Named(new QLabel("Schema", parent), "lblSourceSchema"), 0, 0);
    grid->addWidget(List(parent, "cbbSourceSchema"), 0, 1);
    grid->addWidget(Named(new QCheckBox("Show Views", parent), "chkShowViews"), 0, 2);
}

}  // namespace

TOpenTableDlg::TOpenTableDlg(QWidget* parent) : TWizardDlg(parent) {
    QWidget* work = WorkPanel();
    auto* choice = new QGridLayout;
    AddSourceSchema(choice, work);
    choice->addWidget(Named(new QLabel("Table", work), "lblSourceTable"), 1, 0);
    choice->addWidget(List(work, "cbbSourceTable"), 1, 1);
    choice->addWidget(Named(new QPushButton("Show Data", work), "btnShowSourceTableData"), 1, 2);
    choice->setColumnStretch(3, 1);
    WorkLayout()->addLayout(choice);
    WorkLayout()->addWidget(new QLabel("Sample Data", work));
    WorkLayout()->addWidget(Grid(work, "grdData"), 1);
}

TOpenQueryDlg::TOpenQueryDlg(QWidget* parent) : TWizardDlg(parent) {
    QWidget* work = WorkPanel();
    auto* tools = new QHBoxLayout;
    tools->addWidget(new QLabel("Query", work));
    tools->addStretch(1);
    auto* run = Named(new QToolButton(work), "btnRun");
    run->setText("Run");
    tools->addWidget(run);
    tools->addWidget(Named(new QPushButton("Get Fields", work), "btnGetFields"));
    WorkLayout()->addLayout(tools);
    WorkLayout()->addWidget(Named(new QPlainTextEdit(work), "edtSql"), 1);
    WorkLayout()->addWidget(new QLabel("Sample Data", work));
    WorkLayout()->addWidget(Grid(work, "grdData"), 1);
}

TSelectSourceDBSchemaDlg::TSelectSourceDBSchemaDlg(QWidget* parent) : TWizardDlg(parent) {
    QWidget* work = WorkPanel();
    auto* choice = new QGridLayout;
    AddSourceSchema(choice, work);
    choice->setColumnStretch(3, 1);
    WorkLayout()->addLayout(choice);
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
    for (auto [name, caption] : {std::pair{"btnNewTable", "New"}, std::pair{"btnRefreshTables", "Refresh"},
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
    auto* mapRow = new QHBoxLayout;
    mapRow->addWidget(new QLabel("Columns Map", work));
    mapRow->addStretch(1);
    mapRow->addWidget(Named(new QCheckBox("Map Columns", work), "cbMapColumns"));
    WorkLayout()->addLayout(mapRow);
    WorkLayout()->addWidget(Grid(work, "grdFields"), 1);
    AddSelectButtons(WorkLayout(), work);
}

TSelectDestDBSchemaDlg::TSelectDestDBSchemaDlg(QWidget* parent) : TWizardDlg(parent) {
    QWidget* work = WorkPanel();
    auto* schema = new QHBoxLayout;
    schema->addWidget(Named(new QLabel("Schema", work), "lblDestSchema"));
    schema->addWidget(List(work, "cbbDestSchema"));
    schema->addStretch(1);
    WorkLayout()->addLayout(schema);
    WorkLayout()->addWidget(Grid(work, "grdTableList"), 1);
    auto* importType = Named(new QGroupBox("Import Type", work), "rgConvertType");
    auto* choices = new QHBoxLayout(importType);
    for (const char* type : {"Replace", "Append", "Struct Only"}) choices->addWidget(new QRadioButton(type, importType));
    choices->addStretch(1);
    WorkLayout()->addWidget(importType);
}

TItemMapDlg::TItemMapDlg(QWidget* parent) : TWizardDlg(parent) {
    WorkLayout()->addWidget(Grid(WorkPanel(), "grdTables"), 1);
    AddSelectButtons(WorkLayout(), WorkPanel());
}
