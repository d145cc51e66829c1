#pragma once
// The source side's controllers: a table or a query of the source database, the sample data
// around them, and the source sets (one item, or the chosen tables of a schema).
#include <memory>
#include <string>

#include "ui/wizard/UDataConvertController.h"

class TTableSourceController : public TSourceController {
  public:
    void CreateView() override;
    void LoadOptions() override;
    void SaveOptions() override;
    bool Validate() override;
    void SelectSourceName(const std::string& name) override;
    // Both suggested destination names follow the chosen table.
    void OnTableChanged(QObject* sender);

  private:
    void FillTables();
    void OnSchemaChanged();
};

class TQuerySourceController : public TSourceController {
  public:
    void CreateView() override;
    void LoadOptions() override;
    void SaveOptions() override;
    bool Validate() override;
    // A query edited since it was last read is read again, so the later pages follow it.
    void ApplyTypedInput() override;

  private:
    bool SqlEdited() const;
};

// The origin type's controller, with the sample rows shown in "grdData" after every change.
class TShowDataSourceController : public TSourceController {
  public:
    explicit TShowDataSourceController(const std::string& originType);
    void SetModel(TDataConvertModel* model) override;
    void SetSetType(const std::string& setType) override;
    void SelectSourceName(const std::string& name) override { FOrigin->SelectSourceName(name); }
    void InitUIForSubControllers() override;
    void LoadOptions() override;
    void ShowData();

  private:
    TSourceController* FOrigin;
};

class T1ItemSourceSetController : public TSourceSetController {
  public:
    explicit T1ItemSourceSetController(const std::string& sourceType);
    void SetModel(TDataConvertModel* model) override;
    void InitUIForSubControllers() override;

  private:
    TSourceController* FSource;
};

class TNItemSourceSetController : public TSourceSetController {
  public:
    TNItemSourceSetController(const std::string& itemType, const std::string& setType);
    void SetModel(TDataConvertModel* model) override;
    void InitUIForSubControllers() override;
    TDataConvertController& Choice() { return *FChoice; }

  private:
    TDataConvertController* FChoice;
};

// A schema of the source database and the tables chosen in it.
class TSchemaChoiceController : public TDataConvertController {
  public:
    void CreateView() override;
    void LoadOptions() override;
    void SaveOptions() override;
    bool Validate() override;

  private:
    void FillTables(const std::vector<std::string>& chosen);
    void OnSchemaChanged();
};
