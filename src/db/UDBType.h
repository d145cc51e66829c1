#pragma once
// DB type names ("Access", "DB2", ...): aliases, normalisation, provider names and per-kind class names.
#include <string>

// "My" -> "Mysql", "Ora" -> "Oracle", "PG" -> "Postgres", "Sql" -> "MsSql", "Mdb" -> "Access";
// anything else unchanged.
std::string GetDBTypeByAlias(const std::string& alias);
// A DB type or a provider name ("SQL Server", "PostgreSQL") to the canonical DB type.
std::string NormalizeDBType(const std::string& dbTypeOrProvider);
// The provider name the data access layer knows a canonical DB type by.
std::string DBTypeToProviderName(const std::string& dbType);
// "AccessUniProvider.TAccessUniProvider" for "Access".
std::string GetProviderClassName(const std::string& dbType);
// "U" + kind + role + ".T" + kind + role, e.g. "UDB2Writer.TDB2Writer".
std::string GetDBClassName(const std::string& dbTypeOrProvider, const std::string& role);
