#include "db/access/UAccessDBHelper.h"

#include "platform/os/UTextUtil.h"

std::string TAccessDBHelper::QuoteName(const std::string& name) const {
    return QuoteIdentifier(name, '[', ']');
}

std::string TAccessDBHelper::GetFirstRowsSql(const std::string& query, int rowCount) const {
    // The first "select" in lower case; a query written in capitals is found without regard to case.
    size_t pos = query.find("select");
    if (pos == std::string::npos) pos = LowerCase(query).find("select");
    if (pos == std::string::npos) return query;
    return "select top " + std::to_string(rowCount) + query.substr(pos + 6);
}
