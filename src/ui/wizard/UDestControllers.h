#pragma once
// The destination side's controllers: one table of the destination database (schema, table, load
// type, update key), and the schema of the batch kind with its load type.
#include <functional>
#include <memory>
#include <string>

#include "ui/wizard/UDataConvertController.h"

class TDBDictionary;
class TDBObjectFactory;
class TDestTableCreator;
class TTableDestUIPackage;

// Opens a query window on a database and runs the statement; set by the window mode at start.
using TQueryWindowHandler = std::function<void(TDBObjectFactory& factory, const std::string& sql)>;
void SetQueryWindowHandler(TQueryWindowHandler handler);

class TTableDestController : public TDestController {
  public:
    TTableDestController();
    ~TTableDestController() override;
    void CreateView() override;
    void LoadOptions() override;
    void SaveOptions() override;
    bool Validate() override;
    void OnSourceChanged() override;
    // "select * from" the destination table in a query window.
    void ViewResult() override;

  private:
    using TTableStatement = std::string (TDBDictionary::*)(const std::string& schema,
                                                           const std::string& table) const;
    // "Data" and "Count": the statement on the chosen table in a query window.
    void ShowTable(TTableStatement statement);
    TTableDestUIPackage& Package() const;
    std::string Schema() const;
    void FillTables();
    void RefreshTables();
    void ShowDestSchemas(const std::string& selected);
    void FillUpdateKeys();
    void ShowUpdateKey();
    void OnSchemaChanged();
    void OnTableEdited();
    void TableChosen(QObject* sender);
    // "Create New Table": the create-table dialog filled from the source; the created table is chosen.
    void CreateNewTable();

    std::unique_ptr<TDestTableCreator> FTableCreator;
    std::string FShownTable;  // the table the destination options were last refreshed for
};

class TSchemaContainController : public TDataConvertController {
  public:
    void CreateView() override;
    void LoadOptions() override;
    void SaveOptions() override;

  private:
    void FillTableGrid();
};

class T1ItemDestSetController : public TDestSetController {
  public:
    explicit T1ItemDestSetController(const std::string& destType);
    void SetModel(TDataConvertModel* model) override;
    void SetSourceSet(TSourceSetOptions* sourceSet) override;
    void InitUIForSubControllers() override;
    void OnSourceChanged() override { FDest->OnSourceChanged(); }
    void ViewResult() override { FDest->ViewResult(); }

  private:
    TDestController* FDest;
};

class TNItemDestSetController : public TDestSetController {
  public:
    explicit TNItemDestSetController(const std::string& itemType);
    void SetModel(TDataConvertModel* model) override;
    void InitUIForSubControllers() override;
    // The table loaded last in a query window.
    void ViewResult() override;

  private:
    TDataConvertController* FContainer;
};
