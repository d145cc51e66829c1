#pragma once
// TDB2DBDictionary: DB2 schemas, the current schema, and keys and identity columns from syscat.COLUMNS.
#include "db/UDBDictionary.h"

class TDB2DBDictionary : public TUniDBDictionary {
  public:
    void GetConstraints(const std::string& schema, const std::string& table, TTableInfo& info) override;
    // The helper's quoted name; an empty name stays empty.
    std::string FormatName(const std::string& name) const override;
    std::vector<std::string> GetSchemas() override;
    std::string GetCurrentSchema() override;
};
