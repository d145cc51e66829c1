#pragma once
// TAccessDBHelper: the Access dialect ([names], select top n, Memo and OLE Object LOB names).
#include "db/UDBHelper.h"

class TAccessDBHelper : public TDBHelper {
  public:
    std::string QuoteName(const std::string& name) const override;
    bool NeedStringToDateFunction() const override { return false; }
    std::string GetFirstRowsSql(const std::string& query, int rowCount) const override;
    std::string GetBlobTypeName() const override { return "OLE Object"; }
    std::string GetClobTypeName() const override { return "Memo"; }
    std::string ClassName() const override { return "TAccessDBHelper"; }
};
