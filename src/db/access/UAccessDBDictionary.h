#pragma once
// TAccessDBDictionary: Access has no schemas; its key is guessed (an "ID" column, else the primary key).
#include "db/UDBDictionary.h"

class TAccessDBDictionary : public TUniDBDictionary {
public:
    void GetConstraints(const std::string& schema, const std::string& table, TTableInfo& info) override;
    std::vector<std::string> GetSchemas() override { return {}; }
    std::string GetCurrentSchema() override { return ""; }
};
