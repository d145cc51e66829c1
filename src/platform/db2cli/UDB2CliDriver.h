#pragma once
// What this provider assumes about the IBM client driver beyond the common CLI standard. The
// embedded engine follows the same conventions, so nothing else in the provider names them.
#include <string>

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
// Driver messages usually end in "SQLSTATE=xxxxx"; others get it appended in this form.
inline const char* const SqlStateSuffix = " SQLSTATE=";
}  // namespace DB2CliDriver
