#pragma once
// The UI packages of the mapping and summary pages: item map, field map, preview, rows to
// convert and run options.
#include <memory>

#include "ui/wizard/UUIPackage.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;

// Which columns of the item grids show the source, status, rows and destination of an item;
// shared by the item map page and the run page of "Tables To Tables".
struct TItemMapColumnConfig {
    int SourceColumn = 1;
    int DestColumn = 2;
    int StatusColumn = 3;
    int RowsColumn = 4;
};

class TItemMapUIPackage : public TPartUIPackage {
  public:
    TItemMapUIPackage() : FColumns(std::make_shared<TItemMapColumnConfig>()) {}
    void BindControls(QWidget* form) override;
    std::shared_ptr<TItemMapColumnConfig> Columns() const { return FColumns; }
    QTableWidget* grdTables = nullptr;
    QAbstractButton* btnSelectAll = nullptr;
    QAbstractButton* btnSelectNone = nullptr;

  private:
    std::shared_ptr<TItemMapColumnConfig> FColumns;
};

class TFieldMapUIPackage : public TPartUIPackage {
  public:
    void BindControls(QWidget* form) override;
    QCheckBox* cbMapColumns = nullptr;  // optional
    QTableWidget* grdFields = nullptr;
    QAbstractButton* btnSelectAll = nullptr;
    QAbstractButton* btnSelectNone = nullptr;
};

class TGridPreviewUIPackage : public TPartUIPackage {
  public:
    void BindControls(QWidget* form) override;
    QTableWidget* grdPreview = nullptr;
};

class TConvertRowsSelectUIPackage : public TPartUIPackage {
  public:
    void BindControls(QWidget* form) override;
    QComboBox* cbbConvertRows = nullptr;
    QSpinBox* edtConvertRows = nullptr;
    QSpinBox* edtSkipRows = nullptr;
    QLabel* lblSkipRows = nullptr;
};

class TConvertMiscUIPackage : public TPartUIPackage {
  public:
    void BindControls(QWidget* form) override;
    QSpinBox* edtErrorsToAllow = nullptr;
    QSpinBox* edtArraySize = nullptr;
    QLineEdit* edtLogFile = nullptr;  // read-only; its browse action chooses the file
};
