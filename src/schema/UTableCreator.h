#pragma once
// TTableCreator turns a table description into one CREATE TABLE statement and its CREATE INDEX
// statements and runs them; it also cleans and checks names against the kind's limits. One
// subclass per kind, created by name (role "TableCreator").
#include <memory>
#include <string>
#include <vector>

#include "db/UDBHelper.h"
#include "db/USqlExecutor.h"
#include "db/UTableInfo.h"
#include "platform/os/UObject.h"

class TTableCreator : public TObject {
  public:
    ~TTableCreator() override;

    virtual void BeforeCreate() {}
    virtual void AfterCreate() {}
    virtual std::unique_ptr<TDBHelper> CreateHelper() const = 0;
    // The qualified name of the bound table description.
    virtual std::string GetTableName() const;
    virtual std::string MapFieldType(const std::string& type) const { return type; }
    // The DEFAULT clause of the current column.
    virtual std::string GetDefaultClause() const = 0;
    virtual std::string GetAutoIncrementClause() const = 0;
    virtual std::string GetTableOptions() const { return ""; }
    // False when index names must be unique per table only (the table name is then appended).
    virtual bool IndexNameIsGlobal() const { return true; }
    virtual void FillDataTypes() = 0;
    virtual void FillLongDataTypes() = 0;
    virtual int GetMaxTableNameLength() const { return 255; }
    // Also the limit of index and key names.
    virtual int GetMaxFieldNameLength() const { return 255; }
    virtual std::string NormalizeName(const std::string& name) const { return name; }
    virtual bool SupportsAutoIncrement() const { return false; }
    virtual bool SupportsDefaultValue() const { return true; }
    virtual bool SupportsNotNull() const { return true; }
    virtual bool SupportsIndexes() const { return true; }

    void SetExecutor(TSqlExecutor* executor) { FExecutor = executor; }
    // Not owned; Prepare rewrites its NotNulls.
    void SetTableInfo(TTableInfo* tableInfo) { FTableInfo = tableInfo; }

    std::string CleanTableName(const std::string& name) const;
    std::string CleanFieldName(const std::string& name) const;
    // Empty when acceptable, else the message for the create-table dialog.
    std::string CheckTableName(const std::string& name) const;
    std::string CheckFieldName(const std::string& name) const;
    std::string CheckIndexName(const std::string& name) const;

    void Prepare();
    // Prepare, then the create statement and, when it ran, the index statements.
    bool CreateTable();
    // Prepare and the create statement alone; CreateIndexes runs the rest later.
    bool CreateTableOnly();
    void CreateIndexes();
    // The statements for display.
    std::string GetSql() const;

    const std::string& CreateSql() const { return FCreateSql; }
    const std::vector<std::string>& IndexSqls() const { return FIndexSqls; }
    const std::vector<std::string>& FieldNames() const { return FFieldNames; }
    const std::string& GetDefaultFieldType() const { return FDefaultFieldType; }
    const std::vector<std::string>& DataTypes() const { return FDataTypes; }
    const std::vector<std::string>& LongDataTypes() const { return FLongDataTypes; }
    const TDBHelper& Helper() const { return *FHelper; }

  protected:
    TTableCreator();
    // The construction steps that need the subclass's slots; every subclass constructor calls it.
    void Init();
    const TFieldInfo& Field() const { return FField; }

    std::string FDefaultFieldType;
    std::vector<std::string> FDataTypes;
    std::vector<std::string> FLongDataTypes;

  private:
    std::string CleanName(const std::string& name, int maxLength) const;
    std::string CheckName(const std::string& name, const std::string& kind, int maxLength) const;
    void PrepareNotNulls();
    void PrepareFieldNames();
    void PrepareCreateSql();
    void PrepareIndexSqls();
    std::string IndexName(const std::string& indexName, const std::vector<std::string>& used) const;
    std::string IndexSchemaPrefix() const;
    // A plain identifier stays as it is; any other name is quoted.
    std::string ObjectName(const std::string& name) const;
    bool Run(const std::string& sql);

    std::string FCreateSql;
    std::vector<std::string> FIndexSqls;
    std::vector<std::string> FQuoteChars;
    std::vector<std::string> FInvalidChars;
    std::vector<std::string> FReplacedChars;
    std::vector<std::string> FWideChars;
    TTableInfo* FTableInfo = nullptr;
    TFieldInfo FField;
    TSqlExecutor* FExecutor = nullptr;
    std::unique_ptr<TDBHelper> FHelper;
    std::vector<std::string> FFieldNames;
};

// Checked creation of the table creator of a DB type or provider name.
std::unique_ptr<TTableCreator> CreateTableCreator(const std::string& dbTypeOrProvider);
