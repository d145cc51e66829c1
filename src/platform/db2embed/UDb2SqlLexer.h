#pragma once
// The tokens of one DB2 SQL statement.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace db2sql {

enum class ETok { Ident, QIdent, String, HexString, Number, Param, Op, End };

struct TToken {
    ETok Type;
    std::string Text;  // identifiers folded to upper case; strings without quotes
    std::string Raw;   // as written, for messages and stored default texts
    size_t Pos = 0;
};

// Identifiers come folded to upper case; an unterminated string or quoted name is a syntax error.
std::vector<TToken> Tokenize(const std::string& sql);

// Words that end an expression or a clause, so they are never taken as a correlation name.
const std::set<std::string>& Reserved();

inline bool IsNameTok(const TToken& t) {
    return t.Type == ETok::Ident || t.Type == ETok::QIdent;
}

// A literal of an INSERT ... VALUES row that travels as a parameter, bound as SQLite would read it.
struct TLiteral {
    enum class EKind { Integer, Real, Text } Kind;
    std::string Text;
    int64_t Integer = 0;
};

// Replaces each literal that stands alone in a row of INSERT ... VALUES by a parameter marker (its Raw text
// kept for messages) and returns the literals in order. Only literals that SQLite reads the same as a bound
// value are lifted; a statement with markers of its own keeps all of its literals.
std::vector<TLiteral> LiftInsertLiterals(std::vector<TToken>& tokens);

// The tokens as a key: equal for statements that differ only in lifted literals of the same kinds.
std::string ShapeKey(const std::vector<TToken>& tokens);

}  // namespace db2sql
