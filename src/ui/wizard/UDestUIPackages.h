#pragma once
// The UI packages of the destination pages: a table (schema, table, load type, update key) and
// the schema of the batch kind with its load type.
#include <memory>
#include <string>

#include "ui/wizard/UUIPackage.h"

class QAbstractButton;
class QComboBox;
class QGroupBox;
class QLabel;
class QSpinBox;
class QTableWidget;

class TDestSchemaUIPackage : public TPartUIPackage {
  public:
    void BindControls(QWidget* form) override;
    QLabel* lblDestSchema = nullptr;
    QComboBox* cbbDestSchema = nullptr;
    QTableWidget* grdTableList = nullptr;  // optional
};

class TDestTableUIPackage : public TPartUIPackage {
  public:
    void BindControls(QWidget* form) override;
    QComboBox* cbbDestTable = nullptr;
    QAbstractButton* btnNewTable = nullptr;
    QAbstractButton* btnRefreshTables = nullptr;
    QComboBox* cbbLoadType = nullptr;
    QLabel* lblUpdateKey = nullptr;
    QComboBox* cbbUpdateKey = nullptr;
    QAbstractButton* btnShowTableData = nullptr;   // optional
    QAbstractButton* btnShowTableCount = nullptr;  // optional
};

class TTableDestUIPackage : public TPartUIPackage {
  public:
    void BindControls(QWidget* form) override;
    TDestSchemaUIPackage Schema;
    TDestTableUIPackage Table;
};

class TDestBatchDBUIPackage : public TPartUIPackage {
  public:
    void BindControls(QWidget* form) override;
    QGroupBox* rgConvertType = nullptr;  // radio buttons, one per load type
    QSpinBox* edtParallel = nullptr;
};

class TSchemaContainUIPackage : public TPartUIPackage {
  public:
    void BindControls(QWidget* form) override;
    TDestSchemaUIPackage Schema;
    TDestBatchDBUIPackage Batch;
};

class TNItemDestSetUIPackage : public TPartUIPackage {
  public:
    explicit TNItemDestSetUIPackage(const std::string& itemType);
    ~TNItemDestSetUIPackage() override;
    void BindControls(QWidget* form) override { FContainer->BindControls(form); }
    TUIPackage& Container() { return *FContainer; }

  private:
    std::unique_ptr<TUIPackage> FContainer;
};
