#pragma once
// TAccessTableCreator: CREATE TABLE for Access (no defaults, 64-character names, Access type words).
#include "schema/UTableCreator.h"

class TAccessTableCreator : public TTableCreator {
  public:
    TAccessTableCreator() { Init(); }
    std::unique_ptr<TDBHelper> CreateHelper() const override;
    std::string MapFieldType(const std::string& type) const override;
    std::optional<std::string> GetDefaultClause() const override { return ""; }
    std::string GetAutoIncrementClause() const override { return ""; }
    void FillDataTypes() override;
    void FillLongDataTypes() override;
    int GetMaxFieldNameLength() const override { return 64; }
    bool SupportsDefaultValue() const override { return false; }
};
