#pragma once
// Metadata dictionaries: what a database holds (schemas, tables, views, columns with type texts,
// keys, indexes) and the standard statement texts for a table. One per logged-on database.
#include <memory>
#include <string>
#include <vector>

#include "db/UDBHelper.h"
#include "db/UTableInfo.h"
#include "platform/os/UObject.h"

class TUniConnection;
class TUniMetaData;

class TDBDictionary : public TObject {
  public:
    std::string SelectedSchema;
    std::string SelectedTable;

    virtual void FillIndexes(const std::string& schema, const std::string& table, TTableInfo& info);
    virtual void GetConstraints(const std::string&, const std::string&, TTableInfo&) {}
    virtual std::string FormatName(const std::string& name) const { return name; }
    virtual std::string GetDatabaseName() = 0;
    virtual std::vector<std::string> GetSchemas() = 0;
    virtual std::string GetCurrentSchema() = 0;
    virtual std::vector<std::string> GetTables(const std::string& schema) = 0;
    virtual std::vector<std::string> GetViews(const std::string& schema) = 0;
    // column = type text, by the short rule (no "MAX").
    virtual TNameValueList GetDBFieldTypes(const std::string& schema, const std::string& table);
    virtual std::unique_ptr<TTableInfo> GetTableInfo(const std::string& schema, const std::string& table);
    // Columns of single-column unique indexes.
    virtual std::vector<std::string> GetUniqueColumns(const std::string& schema, const std::string& table);
    virtual std::string GetDropTableSql(const std::string& schema, const std::string& table);
    // The linked tables of the database; none for kinds without links.
    virtual std::vector<TLinkedTableInfo> GetLinkedTables() { return {}; }

    // Binds the dictionary and creates the dialect helper of the connection's provider.
    void SetConnection(TUniConnection* connection);
    TUniConnection* Connection() const { return FConnection; }
    const TDBHelper& Helper() const { return *FHelper; }
    std::string GetProviderName() const;
    std::string GetDatabase() const;
    bool SupportsSchema() const;
    std::string GetQualifiedName(const std::string& schema, const std::string& table) const;
    std::string GetSelectAllSql(const std::string& schema, const std::string& table) const;
    std::string GetCountSql(const std::string& schema, const std::string& table) const;
    // Names of the columns of an empty result of the table; what could be read when that fails.
    std::vector<std::string> GetFieldNames(const std::string& schema, const std::string& table);
    bool CanUseRecordCount(const std::string& query) const;

  protected:
    // A metadata reader of the kind, opened with the restrictions (name, value) in order.
    std::unique_ptr<TUniMetaData> OpenMetaData(
        const std::string& kind, const std::vector<std::pair<std::string, std::string>>& restrictions);
    // The first column of each row of a query, trimmed; database errors give what was read.
    std::vector<std::string> QueryColumn(const std::string& sql);

  private:
    TUniConnection* FConnection = nullptr;
    std::unique_ptr<TDBHelper> FHelper;
};

class TUniDBDictionary : public TDBDictionary {
  public:
    std::string GetDatabaseName() override;
    std::vector<std::string> GetTables(const std::string& schema) override;
    std::vector<std::string> GetViews(const std::string& schema) override;

  private:
    std::vector<std::string> GetTableNames(const std::string& schema, const std::string& type);
};

// The type text of a column from its metadata: decimal(p,s), varchar(n) or (MAX), char(n), or the
// lower-cased type alone. `shortRule` is the rule of the field type list (no "MAX", no varchar2).
std::string ColumnTypeText(const std::string& dataType, const std::string& length,
                           const std::string& precision, const std::string& scale, bool shortRule);
