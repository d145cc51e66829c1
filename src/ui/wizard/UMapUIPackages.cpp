#include "ui/wizard/UMapUIPackages.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>

void TItemMapUIPackage::BindControls(QWidget* form) {
    grdTables = FindControlAs<QTableWidget>(form, "grdTables");
    btnSelectAll = FindControlAs<QAbstractButton>(form, "btnSelectAll");
    btnSelectNone = FindControlAs<QAbstractButton>(form, "btnSelectNone");
}

void TFieldMapUIPackage::BindControls(QWidget* form) {
    cbMapColumns = FindControlAs<QCheckBox>(form, "cbMapColumns", false);
    grdFields = FindControlAs<QTableWidget>(form, "grdFields");
    btnSelectAll = FindControlAs<QAbstractButton>(form, "btnSelectAll");
    btnSelectNone = FindControlAs<QAbstractButton>(form, "btnSelectNone");
}

void TGridPreviewUIPackage::BindControls(QWidget* form) {
    grdPreview = FindControlAs<QTableWidget>(form, "grdPreview");
}

void TConvertRowsSelectUIPackage::BindControls(QWidget* form) {
    cbbConvertRows = FindControlAs<QComboBox>(form, "cbbConvertRows");
    edtConvertRows = FindControlAs<QSpinBox>(form, "edtConvertRows");
    edtSkipRows = FindControlAs<QSpinBox>(form, "edtSkipRows");
    lblSkipRows = FindControlAs<QLabel>(form, "lblSkipRows");
}

void TConvertMiscUIPackage::BindControls(QWidget* form) {
    edtErrorsToAllow = FindControlAs<QSpinBox>(form, "edtErrorsToAllow");
    edtArraySize = FindControlAs<QSpinBox>(form, "edtArraySize");
    edtLogFile = FindControlAs<QLineEdit>(form, "edtLogFile");
}
