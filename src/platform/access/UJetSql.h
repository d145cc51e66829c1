#pragma once
// Turns the Access SQL that users and the program send to Access into the SQLite the Access engine
// runs, with Access's meaning (see UJetSqlTranslator.h).
#include <string>

#include "platform/access/UJetSqlTranslator.h"
#include "platform/access/jet/UJetTypes.h"

// A query without a file: every name is a column. Fails with an EUniError for statements other than
// queries (writes go to UJetWriteSql) and for SELECT ... INTO. fileName names the database in the message.
std::string RewriteJetSql(const std::string& jetSql, const std::string& fileName);

// "#1/31/2001 10:20:30 PM#", "#4-Aug-1994#", "#August 4, 1994#" (without the #) as
// "2001-01-31 22:20:30"; false when not a date.
bool ParseJetDateLiteral(const std::string& text, std::string& isoOut);

// An Access type name of DDL and PARAMETERS (TEXT, VARCHAR, LONG, COUNTER, YESNO, ... in any case) as
// its Jet type; counter tells an AutoNumber type. False for a name Access does not know.
bool JetTypeOfName(const std::string& name, TJetType& type, bool& counter);

// Characters of bare Jet names (letters, digits, '_', '$' for Left$ and the like, UTF-8 bytes).
inline bool IsJetNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (c & 0x80);
}
inline bool IsJetNameChar(char c) {
    return IsJetNameStart(c) || (c >= '0' && c <= '9') || c == '$';
}
