#pragma once
// TDB2DBHelper: the DB2 dialect ("names", fetch first n rows only, TIMESTAMP_FORMAT, MERGE upserts).
#include "db/UDBHelper.h"

class TDB2DBHelper : public TDBHelper {
  public:
    std::string QuoteName(const std::string& name) const override;
    std::string GetUpsertSql(const std::string& schema, const std::string& table,
                             const std::vector<std::string>& values, const std::vector<std::string>& columns,
                             const std::string& keyColumn) const override;
    bool NeedStringToDateFunction() const override { return true; }
    std::string GetStringToDateFunction(TFieldType) const override { return "TIMESTAMP_FORMAT"; }
    std::string GetTestSql() const override { return "select current time from (values 1) as test"; }
    std::string GetFirstRowsSql(const std::string& query, int rowCount) const override;
    // False on a version 6 server (asked anew on every call).
    bool CanUseRecordCount(TUniConnection& connection, const std::string& query) const override;
    std::string ClassName() const override { return "TDB2DBHelper"; }
};
