#include "ui/wizard/UDestUIPackages.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QTableWidget>

#include "ui/wizard/UConvertUIObjectFactory.h"

void TDestSchemaUIPackage::BindControls(QWidget* form) {
    lblDestSchema = FindControlAs<QLabel>(form, "lblDestSchema");
    cbbDestSchema = FindControlAs<QComboBox>(form, "cbbDestSchema");
    grdTableList = FindControlAs<QTableWidget>(form, "grdTableList", false);
}

void TDestTableUIPackage::BindControls(QWidget* form) {
    cbbDestTable = FindControlAs<QComboBox>(form, "cbbDestTable");
    btnNewTable = FindControlAs<QAbstractButton>(form, "btnNewTable");
    btnRefreshTables = FindControlAs<QAbstractButton>(form, "btnRefreshTables");
    cbbLoadType = FindControlAs<QComboBox>(form, "cbbLoadType");
    lblUpdateKey = FindControlAs<QLabel>(form, "lblUpdateKey");
    cbbUpdateKey = FindControlAs<QComboBox>(form, "cbbUpdateKey");
    btnShowTableData = FindControlAs<QAbstractButton>(form, "btnShowTableData", false);
    btnShowTableCount = FindControlAs<QAbstractButton>(form, "btnShowTableCount", false);
}

void TTableDestUIPackage::BindControls(QWidget* form) {
    Schema.BindControls(form);
    Table.BindControls(form);
}

void TDestBatchDBUIPackage::BindControls(QWidget* form) {
    rgConvertType = FindControlAs<QGroupBox>(form, "rgConvertType");
    edtParallel = FindControlAs<QSpinBox>(form, "edtParallel");
}

void TSchemaContainUIPackage::BindControls(QWidget* form) {
    Schema.BindControls(form);
    Batch.BindControls(form);
}

TNItemDestSetUIPackage::TNItemDestSetUIPackage(const std::string& itemType)
    : FContainer(UIFactory::NewDestSetContainUIPackage(itemType)) {}

TNItemDestSetUIPackage::~TNItemDestSetUIPackage() = default;
