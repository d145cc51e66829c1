#pragma once
// TCreateDestTableCommand creates a destination table without asking: from a source table's
// description (mapped for the destination) or from a list of column types.
#include <memory>
#include <string>

#include "db/UDBDictionary.h"
#include "db/USqlExecutor.h"
#include "schema/UDestNameMapper.h"
#include "schema/UTableCreator.h"
#include "schema/UTableInfoMapper.h"

class TCreateDestTableCommand {
  public:
    // Dictionary and executor are not owned; the table creator is made for the destination DB type.
    TCreateDestTableCommand(TDBDictionary& sourceDictionary, const std::string& destDBType,
                            TSqlExecutor& destExecutor);
    ~TCreateDestTableCommand();

    // Maps the source table and runs the CREATE TABLE statement alone; returns the table name.
    std::string CreateFromTable(const std::string& sourceDBType, const std::string& sourceSchema,
                                const std::string& sourceTable, const std::string& destDBType,
                                const std::string& destSchema, const std::string& destTable);
    // The index statements of the last CreateFromTable, for after the rows are written; one that
    // fails is reported.
    void CreateIndexes();
    // What the creations and indexes so far could not carry over.
    TSchemaReport TakeReport();
    // The description of the table last created.
    const TTableInfo& TableInfo() const { return *FTableInfo; }
    // columns: column name = destination type text (empty for the default field type).
    std::string CreateFromColumns(const std::string& schema, const std::string& table,
                                  const TNameValueList& columns);

    TTableCreator& Creator() { return *FCreator; }
    // How CreateFromTable names the columns (the table's name comes as the caller chose it).
    void SetNameStyle(TNameStyle style) { FNameStyle = style; }

  private:
    TSqlExecutor& FExecutor;
    std::unique_ptr<TTableCreator> FCreator;
    TTableInfoMapper FMapper;
    std::unique_ptr<TTableInfo> FTableInfo;  // the description the creator is bound to
    TNameStyle FNameStyle = TNameStyle::Source;
};
