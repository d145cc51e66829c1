#pragma once
// What this provider assumes about the IBM client driver beyond the common CLI standard: library
// location, connection keywords, the driver's own SQL type codes and size limits. The embedded
// engine follows the same conventions, so nothing else in the provider names them.
#include <sql.h>

#include "platform/db2embed/Db2Embed.h"

namespace DB2CliDriver {
// Where a client driver folder keeps its CLI library.
inline const char* const LibraryInDriverFolder = "/lib/libdb2.so";
// Settings-store key and value of the client driver folder.
inline const char* const SettingsKey = "Software\\Korvane\\DB2List";
inline const char* const FolderValueName = "CLIDriverFolder";

// Keywords of a connection string for a database reached over TCP/IP without a catalogued alias.
inline const char* const DatabaseKeyword = "DATABASE";
inline const char* const HostKeyword = "HOSTNAME";
inline const char* const PortKeyword = "PORT";
inline const char* const ProtocolKeyword = "PROTOCOL";
inline const char* const ProtocolValue = "TCPIP";
inline const char* const UserKeyword = "UID";
inline const char* const PasswordKeyword = "PWD";

// Connection attribute of the embedded engine that makes the connect create the database; the IBM
// driver has none (its databases are made on the server).
constexpr SQLINTEGER CreateDatabaseAttribute = SQL_ATTR_CREATE_DATABASE;

// Driver messages usually end in "SQLSTATE=xxxxx"; others get it appended in this form.
inline const char* const SqlStateSuffix = " SQLSTATE=";

// SQL type codes of the driver outside the common standard.
constexpr SQLSMALLINT SqlBoolean = 16;
constexpr SQLSMALLINT SqlGraphic = -95;
constexpr SQLSMALLINT SqlVarGraphic = -96;
constexpr SQLSMALLINT SqlLongVarGraphic = -97;
constexpr SQLSMALLINT SqlBlob = -98;
constexpr SQLSMALLINT SqlClob = -99;
constexpr SQLSMALLINT SqlDbClob = -350;
constexpr SQLSMALLINT SqlDecFloat = -360;
constexpr SQLSMALLINT SqlXml = -370;

// Longest value a VARCHAR or VARBINARY parameter takes; longer values travel as LOBs.
constexpr size_t MaxVarLength = 32672;
}  // namespace DB2CliDriver
