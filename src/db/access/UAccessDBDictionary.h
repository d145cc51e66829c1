#pragma once
// TAccessDBDictionary: Access has no schemas; keys, identity columns, the NULL keys of unique indexes,
// relationships and linked tables are read from the file as Access keeps them.
#include "db/UDBDictionary.h"

class TAccessDBDictionary : public TUniDBDictionary {
  public:
    void GetConstraints(const std::string& schema, const std::string& table, TTableInfo& info) override;
    std::vector<std::string> GetSchemas() override { return {}; }
    std::string GetCurrentSchema() override { return ""; }
    std::vector<TLinkedTableInfo> GetLinkedTables() override;

  private:
    void ReadPrimaryKey(const std::string& table, TTableInfo& info);
    void ReadUniqueIndexNulls(const std::string& table, TTableInfo& info);
    void ReadForeignKeys(const std::string& table, TTableInfo& info);
};
