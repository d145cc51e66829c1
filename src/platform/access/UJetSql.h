#pragma once
// Turns the Jet SQL that users and the program send to Access into the SQLite dialect the Access
// provider runs: [names], select top n, #date# literals, "text" literals, &, * and ? wildcards in
// LIKE patterns, True/False, Mod, DISTINCTROW and the Jet function names.
#include <string>

// Fails with an EUniError for statements other than queries (writes go to UJetWriteSql) and for
// SELECT ... INTO. fileName names the database in the message.
std::string RewriteJetSql(const std::string& jetSql, const std::string& fileName);

// "#1/31/2001 10:20:30 PM#" (without the #) as "2001-01-31 22:20:30"; false when not a date.
bool ParseJetDateLiteral(const std::string& text, std::string& isoOut);

// Characters of bare Jet names (letters, digits, '_', '$' for Left$ and the like, UTF-8 bytes).
inline bool IsJetNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (c & 0x80); }
inline bool IsJetNameChar(char c) { return IsJetNameStart(c) || (c >= '0' && c <= '9') || c == '$'; }
