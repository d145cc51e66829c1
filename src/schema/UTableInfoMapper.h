#pragma once
// Describing a destination table from its source: TTableInfoMapper rewrites a source table's
// description for another kind of database (types, defaults, keys and indexes it can hold); TFieldTypeNameMap
// and TTableCreateHelper give column types for a query source from the field types of its result columns.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/UDBDictionary.h"
#include "db/UTableInfo.h"
#include "schema/UDBFieldTypeMap.h"
#include "schema/USchemaReport.h"

class TTableInfoMapper {
  public:
    // The source dictionary is not owned.
    explicit TTableInfoMapper(TDBDictionary& sourceDictionary) : FSourceDictionary(sourceDictionary) {}

    // The source table's description, rewritten for the destination; the caller owns it.
    std::unique_ptr<TTableInfo> Map(const std::string& sourceDBType, const std::string& sourceSchema,
                                    const std::string& sourceTable, const std::string& destDBType,
                                    const std::string& destSchema, const std::string& destTable);
    // The rewriting steps of Map on a description already read.
    void MapTableInfo(TTableInfo& info, const std::string& sourceDBType, const std::string& destDBType);
    // What the mappings so far could not carry over (defaults, keys, indexes).
    TSchemaReport TakeReport() { return FReport.Take(); }

  private:
    void ConvertDefaultValuesBySourceDBType(TTableInfo& info) const;
    void RepairTypes(TTableInfo& info) const;
    void ConvertDefaultValuesByDestDBType(TTableInfo& info) const;
    void TranslateAccessDefaults(TTableInfo& info, const TNameValueList& sourceTypes);
    void ConvertKeysAndIndexes(TTableInfo& info);
    // The first of the columns the destination cannot index; empty when there is none.
    std::string UnindexableColumn(const TTableInfo& info, const std::vector<std::string>& columns) const;
    bool DestCannotIndex(const std::string& type) const;

    TDBDictionary& FSourceDictionary;
    std::string FSourceDBType, FDestDBType;
    std::string FSourceKind, FDestKind;
    TDBFieldTypeMap FTypeMap;
    TSchemaReport FReport;
};

// Field type name (the TFieldType name in lower case without "ft") = destination type text.
class TFieldTypeNameMap {
  public:
    TFieldTypeNameMap();
    // Selects the list of the kind; an unknown kind keeps the previous selection.
    void SetDestDBType(const std::string& dbType);
    // The row "unknown" for names without a row; empty when no list is selected.
    std::string MapFieldType(const std::string& fieldTypeName) const;

  private:
    std::map<std::string, TNameValueList> FLists;  // by kind key
    const TNameValueList* FList = nullptr;
    std::string FDestDBType;
};

// Column types for a destination table created from the result columns of a query.
class TTableCreateHelper {
  public:
    std::string DestSchema;
    std::string TableName;
    TNameValueList ColumnTypes;            // column = destination type text
    std::vector<std::string> ColumnNames;  // when no types are known

    // columns: column name = field type name ("ftString" or "string").
    void SetColumns(const TNameValueList& columns, const std::string& destDBType);

  private:
    TFieldTypeNameMap FFieldTypeMap;
};

// "Default" simplified: the value inside parentheses, without casts, N prefixes and quotes.
std::string SimplifyDefaultValue(const std::string& defaultValue);
