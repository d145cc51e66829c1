#pragma once
// TTableCreator turns a table description into one CREATE TABLE statement (columns, NOT NULL,
// identity, defaults, primary key) and its CREATE INDEX statements and runs them; it also cleans
// and checks names against the kind's limits. One subclass per kind, created by name (role
// "TableCreator").
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/UDBHelper.h"
#include "db/USqlExecutor.h"
#include "db/UTableInfo.h"
#include "platform/os/UObject.h"
#include "schema/USchemaReport.h"

class TTableCreator : public TObject {
  public:
    ~TTableCreator() override;

    virtual void BeforeCreate() {}
    virtual void AfterCreate() {}
    virtual std::unique_ptr<TDBHelper> CreateHelper() const = 0;
    // The qualified name of the bound table description.
    virtual std::string GetTableName() const;
    virtual std::string MapFieldType(const std::string& type) const { return type; }
    // The DEFAULT clause of the current column; nothing when its type cannot take the default.
    virtual std::optional<std::string> GetDefaultClause() const = 0;
    virtual std::string GetAutoIncrementClause() const = 0;
    // Whether a column of the type can count by itself.
    virtual bool TakesAutoIncrement(const std::string&) const { return true; }
    // What lets a unique index hold any number of keys that are all NULL.
    virtual std::string GetExcludeNullKeysClause() const { return ""; }
    // False when index names must be unique in the schema (they are then made from the table name).
    virtual bool IndexNameIsGlobal() const { return true; }
    virtual void FillDataTypes() = 0;
    virtual void FillLongDataTypes() = 0;
    virtual int GetMaxTableNameLength() const { return 255; }
    virtual int GetMaxFieldNameLength() const { return 255; }
    // The limit of key, index and foreign key names, in bytes.
    virtual int GetMaxKeyNameLength() const { return GetMaxFieldNameLength(); }
    virtual std::string NormalizeName(const std::string& name) const { return name; }
    virtual bool SupportsAutoIncrement() const { return false; }
    virtual bool SupportsDefaultValue() const { return true; }
    virtual bool SupportsNotNull() const { return true; }
    virtual bool SupportsIndexes() const { return true; }
    virtual bool SupportsForeignKeys() const { return false; }

    void SetExecutor(TSqlExecutor* executor) { FExecutor = executor; }
    // Not owned.
    void SetTableInfo(TTableInfo* tableInfo) { FTableInfo = tableInfo; }

    std::string CleanTableName(const std::string& name) const;
    std::string CleanFieldName(const std::string& name) const;
    // Empty when acceptable, else the message for the create-table dialog.
    std::string CheckTableName(const std::string& name) const;
    std::string CheckFieldName(const std::string& name) const;
    std::string CheckIndexName(const std::string& name) const;
    virtual std::string CheckDefaultValue(const std::string&, const std::string&) const { return ""; }
    // The name of a key ("PK"), index ("IX") or foreign key ("FK") of a table, which no object made
    // from other parts can take: prefix_table[_object], with a hash of the parts when those hold "_"
    // or when the name is cut to the limit.
    std::string DerivedName(const std::string& prefix, const std::string& table,
                            const std::string& object) const;

    void Prepare();
    // Prepare, then the create statement and, when it ran, the index statements.
    bool CreateTable();
    // Prepare and the create statement alone; CreateIndexes runs the rest later.
    bool CreateTableOnly();
    // Runs the prepared index statements; one that fails is reported, the others still run.
    void CreateIndexes();
    // The statements for display.
    std::string GetSql() const;
    // What the last Prepare and CreateIndexes could not carry over.
    TSchemaReport TakeReport() { return FReport.Take(); }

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
    void PrepareFieldNames();
    void PrepareCreateSql();
    std::string ColumnSql(const std::string& name);
    std::string KeySql() const;
    void PrepareIndexSqls();
    // The used column names of source columns, in their order.
    std::vector<std::string> UsedNames(const std::vector<std::string>& columns) const;
    std::vector<std::string> KeyColumns() const;
    std::string IndexName(const std::string& index) const;
    std::string IndexSchemaPrefix() const;
    bool Run(const std::string& sql);

    std::string FCreateSql;
    std::vector<std::string> FIndexSqls;
    std::vector<std::string> FIndexNames;  // the source's name of each index statement
    std::vector<std::string> FQuoteChars;
    std::vector<std::string> FInvalidChars;
    std::vector<std::string> FReplacedChars;
    std::vector<std::string> FWideChars;
    TTableInfo* FTableInfo = nullptr;
    TFieldInfo FField;
    TSqlExecutor* FExecutor = nullptr;
    std::unique_ptr<TDBHelper> FHelper;
    std::vector<std::string> FFieldNames;
    TSchemaReport FReport;
};

// Checked creation of the table creator of a DB type or provider name.
std::unique_ptr<TTableCreator> CreateTableCreator(const std::string& dbTypeOrProvider);
