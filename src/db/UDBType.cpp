#include "db/UDBType.h"

#include <utility>

#include "platform/os/UTextUtil.h"

std::string GetDBTypeByAlias(const std::string& alias) {
    static const std::pair<const char*, const char*> aliases[] = {
        {"My", "Mysql"}, {"Ora", "Oracle"}, {"PG", "Postgres"}, {"Sql", "MsSql"}, {"Mdb", "Access"}};
    for (const auto& [from, to] : aliases)
        if (alias == from) return to;
    return alias;
}

std::string NormalizeDBType(const std::string& dbTypeOrProvider) {
    static const std::pair<const char*, const char*> hits[] = {{"postgres", "Postgres"},
                                                               {"sql server", "MsSql"},
                                                               {"mysql", "Mysql"},
                                                               {"sqlite", "Sqlite"},
                                                               {"dbf", "DBF"}};
    std::string lower = LowerCase(dbTypeOrProvider);
    for (const auto& [needle, dbType] : hits)
        if (lower.find(needle) != std::string::npos) return dbType;
    return dbTypeOrProvider;
}

std::string DBTypeToProviderName(const std::string& dbType) {
    static const std::pair<const char*, const char*> names[] = {
        {"MsSql", "SQL Server"}, {"Mysql", "MySQL"}, {"Postgres", "PostgreSQL"}, {"Sqlite", "SQLite"}};
    for (const auto& [from, to] : names)
        if (dbType == from) return to;
    return dbType;
}

std::string GetProviderClassName(const std::string& dbType) {
    static const std::pair<const char*, const char*> names[] = {{"Postgres", "PostgreSQL"},
                                                                {"Mysql", "MySQL"},
                                                                {"MsSql", "SQLServer"},
                                                                {"Sqlite", "SQLite"},
                                                                {"Dbf", "DBF"}};
    std::string p = NormalizeDBType(dbType);
    for (const auto& [from, to] : names)
        if (p == from) {
            p = to;
            break;
        }
    return p + "UniProvider.T" + p + "UniProvider";
}

std::string GetDBClassName(const std::string& dbTypeOrProvider, const std::string& role) {
    std::string k = NormalizeDBType(dbTypeOrProvider);
    return "U" + k + role + ".T" + k + role;
}
