/*
 * Tokenizes Access SQL in one pass. TLexer skips whitespace and dispatches on the first character
 * of each token: bracketed or backquoted names, #dates#, quoted texts, bare words, numbers,
 * ?parameters or symbols. Each token records its text and its byte span, and the list ends with an
 * End token placed at the statement's length. Errors throw EUniError with a 1-based position and
 * the whole statement.
 */
#include "platform/access/UJetSqlLexer.h"

#include <cctype>

#include "platform/access/UJetSql.h"
#include "platform/dal/UDalTypes.h"

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

class TLexer {
  public:
    explicit TLexer(const std::string& sql) : S(sql) {}

    std::vector<TJetToken> Run() {
        // Checked before any scanning, so an oversized statement costs nothing more than its size.
        if (S.size() > JetSqlMaxLength)
            throw EUniError("The SQL statement is too long (" + std::to_string(S.size()) + " bytes)");
        while (true) {
            while (I < S.size() && std::isspace(static_cast<unsigned char>(S[I]))) ++I;
            if (I >= S.size()) break;
            Next();
        }
        // The End token has Pos and End both equal to the statement length, which gives parsers a
        // position for "unexpected end".
        Out.push_back({TJetTokenKind::End, "", S.size(), S.size()});
        // Moves Out away, so each TLexer is used for one Run.
        return std::move(Out);
    }

  private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw EUniError("Syntax error (" + what + ") at position " + std::to_string(I + 1) +
                        " in query expression: " + S);
    }

    void Add(TJetTokenKind kind, std::string text, size_t start) {
        Out.push_back({kind, std::move(text), start, I});
    }

    void Next() {
        size_t start = I;
        char c = S[I];
        // [name] ends at the first ']' and `name` at the next backquote; the closing character
        // cannot be escaped inside.
        if (c == '[' || c == '`') return Enclosed(c == '[' ? ']' : '`', TJetTokenKind::Name, "missing ]");
        if (c == '#') return Enclosed('#', TJetTokenKind::Date, "missing #");
        if (c == '\'' || c == '"') return Quoted(c);
        if (IsJetNameStart(c)) {
            while (I < S.size() && IsJetNameChar(S[I])) ++I;
            return Add(TJetTokenKind::Word, S.substr(start, I - start), start);
        }
        // A dot followed by a digit starts a number (".5"); a lone dot is a symbol.
        if (IsDigit(c) || (c == '.' && I + 1 < S.size() && IsDigit(S[I + 1]))) return Number();
        // "?" alone gives a Param token with empty text, and "?3" gives "3".
        if (c == '?') {
            ++I;
            while (I < S.size() && IsDigit(S[I])) ++I;
            return Add(TJetTokenKind::Param, S.substr(start + 1, I - start - 1), start);
        }
        // Two-character operators are tried before single characters, so "<=" is one token rather
        // than "<" and "=".
        static const std::string twoChar[] = {"<>", "<=", ">=", "!="};
        for (const auto& op : twoChar)
            if (S.compare(I, 2, op) == 0) {
                I += 2;
                return Add(TJetTokenKind::Symbol, op, start);
            }
        // Any character outside this set, such as '%' or '@', is a syntax error.
        if (std::string("(),.;=<>+-*/\\^&!").find(c) == std::string::npos) Fail("unexpected character");
        ++I;
        Add(TJetTokenKind::Symbol, std::string(1, c), start);
    }

    void Enclosed(char close, TJetTokenKind kind, const char* missing) {
        size_t start = I;
        // The token text leaves out the delimiters, while Pos points at the opening one.
        size_t end = S.find(close, I + 1);
        if (end == std::string::npos) Fail(missing);
        I = end + 1;
        Add(kind, S.substr(start + 1, end - start - 1), start);
    }

    // A doubled quote inside the text stands for one quote: 'it''s' gives it's.
    void Quoted(char quote) {
        size_t start = I;
        std::string text;
        for (++I;; ++I) {
            if (I >= S.size()) {
                I = start;
                Fail("missing operator or unterminated text");
            }
            if (S[I] == quote) {
                if (I + 1 < S.size() && S[I + 1] == quote) {
                    text += quote;
                    ++I;
                    continue;
                }
                break;
            }
            text += S[I];
        }
        ++I;
        Add(TJetTokenKind::Text, std::move(text), start);
    }

    void Number() {
        size_t start = I;
        while (I < S.size() && IsDigit(S[I])) ++I;
        if (I < S.size() && S[I] == '.') {
            ++I;
            while (I < S.size() && IsDigit(S[I])) ++I;
        }
        // An 'e' that has no digits after its optional sign is not part of the number; the check
        // below then rejects it.
        if (I < S.size() && (S[I] == 'e' || S[I] == 'E')) {
            size_t e = I + 1;
            if (e < S.size() && (S[e] == '+' || S[e] == '-')) ++e;
            if (e < S.size() && IsDigit(S[e])) {
                I = e;
                while (I < S.size() && IsDigit(S[I])) ++I;
            }
        }
        // A number directly followed by a letter fails, so "12abc" and "1e" are errors rather than
        // two tokens.
        if (I < S.size() && IsJetNameStart(S[I])) Fail("bad number");
        Add(TJetTokenKind::Number, S.substr(start, I - start), start);
    }

    const std::string& S;
    size_t I = 0;
    std::vector<TJetToken> Out;
};

}  // namespace

std::vector<TJetToken> JetTokens(const std::string& sql) {
    return TLexer(sql).Run();
}
