#pragma once
// The UI packages of the source pages: a table (schema, table, sample data), a query, and the
// set of chosen tables of the batch kinds.
#include <memory>
#include <string>

#include "ui/wizard/UUIPackage.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QTableWidget;

class TSourceSchemaUIPackage : public TPartUIPackage {
  public:
    void BindControls(QWidget* form) override;
    QLabel* lblSourceSchema = nullptr;
    QComboBox* cbbSourceSchema = nullptr;
    QCheckBox* chkShowViews = nullptr;
};

class TSourceTableUIPackage : public TPartUIPackage {
  public:
    void BindControls(QWidget* form) override;
    QLabel* lblSourceTable = nullptr;
    QComboBox* cbbSourceTable = nullptr;
    QAbstractButton* btnShowSourceTableData = nullptr;  // optional
};

// The base of a source type's package.
class TSourceUIPackage : public TPartUIPackage {};

class TTableSourceUIPackage : public TSourceUIPackage {
  public:
    void BindControls(QWidget* form) override;
    void SetSetType(const std::string& setType) { FSetType = setType; }
    TSourceSchemaUIPackage Schema;
    TSourceTableUIPackage Table;

  private:
    std::string FSetType = "SetType1To1";
};

class TSourceQueryUIPackage : public TPartUIPackage {
  public:
    void BindControls(QWidget* form) override;
    QPlainTextEdit* edtSql = nullptr;
    QAbstractButton* btnGetFields = nullptr;  // optional
    QAbstractButton* btnRun = nullptr;        // optional
};

class TQuerySourceUIPackage : public TSourceUIPackage {
  public:
    void BindControls(QWidget* form) override { Query.BindControls(form); }
    TSourceQueryUIPackage Query;
};

// The origin type's package with the sample data grid around it.
class TShowDataSourceUIPackage : public TSourceUIPackage {
  public:
    explicit TShowDataSourceUIPackage(const std::string& originType);
    ~TShowDataSourceUIPackage() override;
    void BindControls(QWidget* form) override;
    TUIPackage& Origin() { return *FOrigin; }
    QTableWidget* grdData = nullptr;  // optional

  private:
    std::unique_ptr<TUIPackage> FOrigin;
};

class TSourceItemsUIPackage : public TPartUIPackage {
  public:
    void BindControls(QWidget* form) override;
    QTableWidget* grdTableList = nullptr;  // or grdCollectionList
    QAbstractButton* btnSelectAll = nullptr;
    QAbstractButton* btnSelectNone = nullptr;
};

class TSchemaChoiceUIPackage : public TPartUIPackage {
  public:
    void BindControls(QWidget* form) override;
    TSourceSchemaUIPackage Schema;
    TSourceItemsUIPackage Items;
};

class TNItemSourceSetUIPackage : public TPartUIPackage {
  public:
    TNItemSourceSetUIPackage(const std::string& itemType, const std::string& setType);
    ~TNItemSourceSetUIPackage() override;
    void BindControls(QWidget* form) override { FChoice->BindControls(form); }
    TUIPackage& Choice() { return *FChoice; }

  private:
    std::unique_ptr<TUIPackage> FChoice;
};
