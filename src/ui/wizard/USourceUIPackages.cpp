#include "ui/wizard/USourceUIPackages.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>

#include "ui/wizard/UConvertUIObjectFactory.h"

void TSourceSchemaUIPackage::BindControls(QWidget* form) {
    lblSourceSchema = FindControlAs<QLabel>(form, "lblSourceSchema");
    cbbSourceSchema = FindControlAs<QComboBox>(form, "cbbSourceSchema");
    chkShowViews = FindControlAs<QCheckBox>(form, "chkShowViews");
}

void TSourceTableUIPackage::BindControls(QWidget* form) {
    lblSourceTable = FindControlAs<QLabel>(form, "lblSourceTable");
    cbbSourceTable = FindControlAs<QComboBox>(form, "cbbSourceTable");
    btnShowSourceTableData = FindControlAs<QAbstractButton>(form, "btnShowSourceTableData", false);
}

void TTableSourceUIPackage::BindControls(QWidget* form) {
    Schema.BindControls(form);
    Table.BindControls(form);
    if (FSetType == "SetType1To1") return;
    Schema.cbbSourceSchema->setEnabled(false);
    Table.cbbSourceTable->setEnabled(false);
    Schema.chkShowViews->setVisible(false);
}

void TSourceQueryUIPackage::BindControls(QWidget* form) {
    edtSql = FindControlAs<QPlainTextEdit>(form, "edtSql");
    btnGetFields = FindControlAs<QAbstractButton>(form, "btnGetFields", false);
    btnRun = FindControlAs<QAbstractButton>(form, "btnRun", false);
}

TShowDataSourceUIPackage::TShowDataSourceUIPackage(const std::string& originType)
    : FOrigin(UIFactory::NewSourceUIPackage(originType)) {}

TShowDataSourceUIPackage::~TShowDataSourceUIPackage() = default;

void TShowDataSourceUIPackage::BindControls(QWidget* form) {
    FOrigin->BindControls(form);
    grdData = FindControlAs<QTableWidget>(form, "grdData", false);
}

void TSourceItemsUIPackage::BindControls(QWidget* form) {
    grdTableList = FindControlAs<QTableWidget>(form, "grdTableList", false);
    if (!grdTableList) grdTableList = FindControlAs<QTableWidget>(form, "grdCollectionList", false);
    btnSelectAll = FindControlAs<QAbstractButton>(form, "btnSelectAll");
    btnSelectNone = FindControlAs<QAbstractButton>(form, "btnSelectNone");
}

void TSchemaChoiceUIPackage::BindControls(QWidget* form) {
    Schema.BindControls(form);
    Items.BindControls(form);
}

TNItemSourceSetUIPackage::TNItemSourceSetUIPackage(const std::string& itemType, const std::string&)
    : FChoice(UIFactory::NewSourceSetChoiceUIPackage(itemType)) {}

TNItemSourceSetUIPackage::~TNItemSourceSetUIPackage() = default;
