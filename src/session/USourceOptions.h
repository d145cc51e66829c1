#pragma once
// Source options: what a conversion reads. TSourceOptions describes one source item (a table or a
// query) and configures its reader; TSourceSetOptions is what a session holds, pointing its one
// source options object at each chosen table in turn.
#include <memory>
#include <string>
#include <vector>

#include "read/UPartColumnDataReader.h"
#include "session/UDataConvertModel.h"

class TDataReader;
class TDBHelper;
class TTableStruct;
class TDBTableStruct;
class TUniDBReader;
class TConvertSessionObjectFactory;

using TSourceSampleRows = std::vector<std::vector<std::string>>;

class TSourceOptions : public TDataConvertModel {
  public:
    TSourceOptions();
    ~TSourceOptions() override;

    std::string SetType = "SetType1To1";
    std::string SuggestedDestName;
    std::string SuggestedSharedDestName;
    bool MapColumns = false;
    std::vector<std::string> SelectedColumns;  // 0-based positions in ColumnNames, as decimal texts
    std::vector<std::string> ColumnNames;
    TSourceSampleRows SampleRows;

    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool Equals(TDataConvertModel& other) override;
    // Column names and up to 10 sample rows of the source.
    void Refresh() override;
    std::string Describe() override;

    // The reader of the conversion: the reader itself, or a column filter around it.
    virtual TDataReader* DataReader();
    virtual std::string SourceDescription() = 0;
    // The rows the configured statement gives; -1 when they cannot be counted.
    virtual int CountRows() { return FReader->TotalRows(); }
    virtual std::string SourceName() { return ""; }
    virtual void SetSourceName(const std::string&) {}

    // Refreshes, checks the selection against the columns, fills the structure, sets the statement.
    void PrepareConvert();
    int SelectedColumnCount() const { return static_cast<int>(SelectedColumns.size()); }
    int OriginColumnCount() const { return static_cast<int>(ColumnNames.size()); }
    std::vector<std::string> SelectedColumnNames() const;
    void SelectAllColumns();
    void ClearSelection() { SelectedColumns.clear(); }
    void SelectColumn(int position) { SelectedColumns.push_back(std::to_string(position)); }
    bool IsColumnSelected(int position) const { return IndexOfSelected(position) >= 0; }
    int IndexOfSelected(int position) const;
    TTableStruct& TableStruct() { return *FTableStruct; }
    TDataReader& Reader() { return *FReader; }

  protected:
    virtual void ConfigReader() = 0;
    virtual void ConfigSampleReader() { ConfigReader(); }
    virtual void FillTableStruct() = 0;
    // Fails, naming the source, when a selected position lies beyond the columns.
    virtual void CheckSelectedColumns();
    std::vector<int> SelectedPositions() const;

    std::unique_ptr<TDataReader> FReader;
    std::unique_ptr<TTableStruct> FTableStruct;

  private:
    TPartColumnDataReaderAdapter FColumnFilter;
};

class TSourceSchemaOptions : public TDataConvertModel {
  public:
    TSourceSchemaOptions();
    std::string Schema;
    bool ShowViews = false;
    std::vector<std::string> Tables;

    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool Equals(TDataConvertModel& other) override;
    // Tables of Schema, then its views when ShowViews.
    void RefreshTables();
};

class TSourceTableOptions : public TDataConvertModel {
  public:
    std::string Table;
    std::string Schema;
    bool ShowViews = false;

    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool Equals(TDataConvertModel& other) override;
};

class TSourceQueryOptions : public TDataConvertModel {
  public:
    std::string Sql;

    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool Equals(TDataConvertModel& other) override;
};

// Options whose reader and structure come from the source database.
class TDBSourceOptions : public TSourceOptions {
  public:
    TDBSourceOptions();
    ~TDBSourceOptions() override;
    TUniDBReader& DBReader();
    TDBTableStruct& DBTableStruct();
    std::string SourceDBType() const;
    // A count statement over the reader's statement (the preview closed the reader, which
    // forgets its count).
    int CountRows() override;
};

class TTableSourceOptions : public TDBSourceOptions {
  public:
    TTableSourceOptions();
    ~TTableSourceOptions() override;

    std::vector<std::string> SelectedFieldNames;  // from "SelectedFields" of "Unload" sections only

    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool Equals(TDataConvertModel& other) override;
    std::string Describe() override;
    TDataReader* DataReader() override;
    std::string SourceDescription() override;
    std::string SourceName() override { return GetTable(); }
    void SetSourceName(const std::string& name) override { SetTable(name); }
    // "select " + column list + " from " + qualified table.
    std::string SelectSql() const;

    std::string GetSchema() const { return FSchemaOptions.Schema; }
    void SetSchema(const std::string& schema);
    std::string GetTable() const;
    void SetTable(const std::string& table);
    TSourceSchemaOptions& SchemaOptions() { return FSchemaOptions; }

  protected:
    void ConfigReader() override;
    void ConfigSampleReader() override;
    void FillTableStruct() override;
    void CheckSelectedColumns() override;

  private:
    std::string QualifiedTable() const;
    void ConfigReaderWith(const std::string& sql);
    std::vector<std::string> StatementColumns() const;

    std::unique_ptr<TDBHelper> FHelper;
    TSourceSchemaOptions FSchemaOptions;
    TSourceTableOptions FTableOptions;
    // The column names the file saved for its table, to check the positions still name them.
    std::vector<std::string> FSavedFieldNames;
    std::string FSavedFieldsTable;
    std::vector<std::string> FSavedSelection;
};

class TQuerySourceOptions : public TDBSourceOptions {
  public:
    TQuerySourceOptions();

    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool Equals(TDataConvertModel& other) override;
    std::string Describe() override;
    // The query text, or its first 80 characters and " ..." when longer than 84.
    std::string SourceDescription() override;

    std::string GetSql() const { return FQueryOptions.Sql; }
    void SetSql(const std::string& sql) { FQueryOptions.Sql = sql; }

  protected:
    void ConfigReader() override;
    void FillTableStruct() override;

  private:
    // Trimmed, without one trailing ";".
    std::string Statement() const;
    TSourceQueryOptions FQueryOptions;
};

// The chosen table names of a set session.
class TSourceItemsOptions : public TDataConvertModel {
  public:
    std::vector<std::string> SelectedItems;

    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool Equals(TDataConvertModel& other) override;
};

class TSourceSetChoiceOptions : public TDataConvertModel {
  public:
    virtual int ItemCount() = 0;
    virtual void PrepareItem(TSourceOptions& options, int index) = 0;
    virtual int IndexOfItem(const std::string& name) = 0;
    virtual std::vector<std::string> Items() = 0;
    virtual std::string Description() = 0;
    virtual std::string DefaultDestName(const std::string& sourceName) { return sourceName; }
    // What a run of itemCount items reports before them: the source's tables it leaves out, or why
    // it has nothing to convert.
    virtual std::vector<std::string> RunNotes(int /*itemCount*/) { return {}; }
};

class TSchemaChoiceOptions : public TSourceSetChoiceOptions {
  public:
    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool Equals(TDataConvertModel& other) override;
    int ItemCount() override { return static_cast<int>(FItemsOptions.SelectedItems.size()); }
    void PrepareItem(TSourceOptions& options, int index) override;
    int IndexOfItem(const std::string& name) override;
    std::vector<std::string> Items() override { return FItemsOptions.SelectedItems; }
    // The schema, or the source database's name without one.
    std::string Description() override;
    // Linked tables whose target is missing; a database without user tables.
    std::vector<std::string> RunNotes(int itemCount) override;

    TSourceSchemaOptions& SchemaOptions() { return FSchemaOptions; }
    TSourceItemsOptions& ItemsOptions() { return FItemsOptions; }

  private:
    TSourceSchemaOptions FSchemaOptions;
    TSourceItemsOptions FItemsOptions;
};

class TSourceSetOptions : public TDataConvertModel {
  public:
    TSourceSetOptions(const std::string& itemType, TConvertSessionObjectFactory& factory);
    ~TSourceSetOptions() override;

    std::string ItemType;
    TSourceOptions& SourceOptions() { return *FSourceOptions; }

    virtual void SetChoiceValue(const std::vector<std::string>&) {}
    virtual void PrepareItem(int index) = 0;
    virtual int ItemCount() = 0;
    virtual std::string Description() = 0;
    // What a run of itemCount items reports before them (see TSourceSetChoiceOptions).
    virtual std::vector<std::string> RunNotes(int /*itemCount*/) { return {}; }

  protected:
    std::unique_ptr<TSourceOptions> FSourceOptions;
};

class T1ItemSourceSetOptions : public TSourceSetOptions {
  public:
    using TSourceSetOptions::TSourceSetOptions;

    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool Equals(TDataConvertModel& other) override;
    void PrepareItem(int) override {}
    int ItemCount() override { return 1; }
    std::string Description() override { return FSourceOptions->SourceDescription(); }
};

class TNItemSourceSetOptions : public TSourceSetOptions {
  public:
    TNItemSourceSetOptions(const std::string& itemType, const std::string& setType,
                           TConvertSessionObjectFactory& factory);
    ~TNItemSourceSetOptions() override;

    std::string SetType;

    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool Equals(TDataConvertModel& other) override;
    void Refresh() override { FChoice->Refresh(); }
    void PrepareItem(int index) override;
    int ItemCount() override { return FChoice->ItemCount(); }
    std::string Description() override { return FChoice->Description(); }
    std::vector<std::string> RunNotes(int itemCount) override { return FChoice->RunNotes(itemCount); }

    int IndexOfItem(const std::string& name) { return FChoice->IndexOfItem(name); }
    std::vector<std::string> Items() { return FChoice->Items(); }
    std::string DefaultDestName(const std::string& sourceName) {
        return FChoice->DefaultDestName(sourceName);
    }
    TSourceSetChoiceOptions& Choice() { return *FChoice; }

  private:
    std::unique_ptr<TSourceSetChoiceOptions> FChoice;
};
