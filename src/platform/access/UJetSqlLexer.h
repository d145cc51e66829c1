#pragma once
// Splits Access SQL into tokens. Jet SQL has no comments: "--" is two minus signs.
#include <string>
#include <vector>

enum class TJetTokenKind { End, Word, Name, Text, Number, Date, Param, Symbol };

struct TJetToken {
    TJetTokenKind Kind = TJetTokenKind::End;
    std::string Text;  // a word as written, a name or text without its quotes, a date without its #
    size_t Pos = 0;    // byte offset in the statement
    size_t End = 0;    // just past the token
};

// Longer statements are refused, so that hostile input fails before it costs time or memory.
constexpr size_t JetSqlMaxLength = 1 << 20;

// The tokens of sql, ending with an End token; fails with an EUniError on an unterminated name,
// text or date and on characters Jet does not know.
std::vector<TJetToken> JetTokens(const std::string& sql);
