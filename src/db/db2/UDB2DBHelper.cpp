#include "db/db2/UDB2DBHelper.h"

#include "db/db2/UDB2RecordCounter.h"
#include "platform/os/UTextUtil.h"

std::string TDB2DBHelper::QuoteName(const std::string& name) const {
    return QuoteIdentifier(name, '"', '"');
}

std::string TDB2DBHelper::GetUpsertSql(const std::string& schema, const std::string& table,
                                       const std::vector<std::string>& values,
                                       const std::vector<std::string>& columns,
                                       const std::string& keyColumn) const {
    auto joined = [&](const std::string& prefix, const std::string& infix) {
        std::string text;
        for (size_t i = 0; i < columns.size(); ++i) {
            std::string q = QuoteName(columns[i]);
            text += (i ? "," : "") + prefix + q + (infix.empty() ? "" : infix + q);
        }
        return text;
    };
    std::string valueList;
    for (size_t i = 0; i < values.size(); ++i) valueList += (i ? "," : "") + values[i];
    // A composite key ("ID,NAME") matches on every part.
    std::string on;
    for (const std::string& part : SplitString(keyColumn, ',')) {
        std::string key = QuoteName(Trim(part));
        on += (on.empty() ? "" : " AND ") + std::string("tab.") + key + " = merge." + key;
    }
    return "MERGE INTO " + GetQualifiedName(schema, table) + " AS tab\r\n" + "USING (VALUES\r\n" + "\t(" +
           valueList + ")\r\n" + ") AS merge (" + QuoteNameList(columns) + ")\r\n" + "ON " + on + "\r\n" +
           "WHEN MATCHED THEN\r\n" + "\tUPDATE SET " + joined("tab.", "=merge.") + "\r\n" +
           "WHEN NOT MATCHED THEN\r\n" + "\tINSERT (" + QuoteNameList(columns) + ")\r\n" + "\tVALUES (" +
           joined("merge.", "") + ")";
}

std::string TDB2DBHelper::GetFirstRowsSql(const std::string& query, int rowCount) const {
    return query + " fetch first " + std::to_string(rowCount) + " rows only";
}

bool TDB2DBHelper::CanUseRecordCount(TUniConnection& connection, const std::string&) const {
    TDB2RecordCounter counter;
    counter.SetConnection(&connection);
    return !counter.IsVersion6();
}
