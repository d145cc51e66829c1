#pragma once
// The tokens of one DB2 SQL statement, and the splitting of a script into statements.
#include <set>
#include <string>
#include <vector>

namespace db2sql {

enum class ETok { Ident, QIdent, String, HexString, Number, Param, Op, End };

struct TToken {
    ETok Type;
    std::string Text; // identifiers folded to upper case; strings without quotes
    std::string Raw;  // as written, for messages and stored default texts
    size_t Pos = 0;
};

// Identifiers come folded to upper case; an unterminated string or quoted name is a syntax error.
std::vector<TToken> Tokenize(const std::string& sql);

// Words that end an expression or a clause, so they are never taken as a correlation name.
const std::set<std::string>& Reserved();

inline bool IsNameTok(const TToken& t)
{
    return t.Type == ETok::Ident || t.Type == ETok::QIdent;
}

} // namespace db2sql

// Splits a script into statements ended by ';' (outside quotes and comments); blank ones are dropped.
std::vector<std::string> SplitStatements(const std::string& script);
