#include "UDb2SqlLexer.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "UDb2Error.h"
#include "UDb2Values.h"

namespace db2sql {

std::vector<TToken> Tokenize(const std::string& sql) {
    std::vector<TToken> tokens;
    size_t i = 0, n = sql.size();
    auto unterminated = [&](size_t at) { return SyntaxError(sql.substr(at, 20), sql.substr(0, at), "'"); };
    while (true) {
        while (i < n && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
        if (i + 1 < n && sql[i] == '-' && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n') ++i;
            continue;
        }
        if (i + 1 < n && sql[i] == '/' && sql[i + 1] == '*') {
            auto end = sql.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
            continue;
        }
        if (i >= n) break;
        size_t start = i;
        char c = sql[i];
        TToken t{ETok::Op, "", "", start};
        auto readQuoted = [&](char quote) {
            std::string text;
            ++i;
            while (true) {
                if (i >= n) throw unterminated(start);
                if (sql[i] == quote) {
                    if (i + 1 < n && sql[i + 1] == quote) {
                        text += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += sql[i++];
            }
            return text;
        };
        unsigned char uc = static_cast<unsigned char>(c);
        if ((c == 'X' || c == 'x') && i + 1 < n && sql[i + 1] == '\'') {
            ++i;
            t.Type = ETok::HexString;
            t.Text = readQuoted('\'');
        } else if ((c == 'N' || c == 'n' || c == 'G' || c == 'g') && i + 1 < n && sql[i + 1] == '\'') {
            ++i;
            t.Type = ETok::String;
            t.Text = readQuoted('\'');
        } else if (c == '\'') {
            t.Type = ETok::String;
            t.Text = readQuoted('\'');
        } else if (c == '"') {
            t.Type = ETok::QIdent;
            t.Text = readQuoted('"');
        } else if (std::isalpha(uc) || c == '_' || c == '@' || c == '#' || c == '$' || uc >= 0x80) {
            while (i < n &&
                   (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '_' || sql[i] == '@' ||
                    sql[i] == '#' || sql[i] == '$' || static_cast<unsigned char>(sql[i]) >= 0x80))
                ++i;
            t.Type = ETok::Ident;
            t.Text = Upper(sql.substr(start, i - start));
        } else if (std::isdigit(uc) ||
                   (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(sql[i + 1])))) {
            while (i < n && (std::isdigit(static_cast<unsigned char>(sql[i])) || sql[i] == '.')) ++i;
            if (i < n && (sql[i] == 'e' || sql[i] == 'E')) {
                size_t j = i + 1;
                if (j < n && (sql[j] == '+' || sql[j] == '-')) ++j;
                if (j < n && std::isdigit(static_cast<unsigned char>(sql[j]))) {
                    i = j;
                    while (i < n && std::isdigit(static_cast<unsigned char>(sql[i]))) ++i;
                }
            }
            t.Type = ETok::Number;
            t.Text = sql.substr(start, i - start);
        } else if (c == '?') {
            ++i;
            t.Type = ETok::Param;
            t.Text = "?";
        } else {
            static const char* const twoChar[] = {"<>", "<=", ">=", "!=", "||", "^=", "¬="};
            t.Text = std::string(1, c);
            for (const char* op : twoChar) {
                size_t len = std::char_traits<char>::length(op);
                if (sql.compare(i, len, op) == 0) {
                    t.Text = op;
                    break;
                }
            }
            i += t.Text.size();
            if (t.Text == "^=" || t.Text == "¬=" || t.Text == "!=") t.Text = "<>";
        }
        t.Raw = sql.substr(start, i - start);
        tokens.push_back(t);
    }
    tokens.push_back({ETok::End, "", "END-OF-STATEMENT", n});
    return tokens;
}

const std::set<std::string>& Reserved() {
    static const std::set<std::string> words = {
        "FROM",   "WHERE", "GROUP",  "ORDER",   "HAVING",    "UNION", "EXCEPT", "INTERSECT", "JOIN", "INNER",
        "LEFT",   "RIGHT", "FULL",   "CROSS",   "ON",        "FETCH", "OFFSET", "LIMIT",     "FOR",  "WITH",
        "SET",    "WHEN",  "THEN",   "USING",   "OPTIMIZE",  "AND",   "OR",     "ELSE",      "END",  "INTO",
        "VALUES", "AS",    "SELECT", "NOT",     "IS",        "IN",    "LIKE",   "BETWEEN",   "ASC",  "DESC",
        "NULLS",  "OUTER", "BY",     "DEFAULT", "IMMEDIATE", "ESCAPE"};
    return words;
}

namespace {

bool IsOpTok(const TToken& t, const char* op) {
    return t.Type == ETok::Op && t.Text == op;
}

// The literal as a bound value, when binding it gives what SQLite makes of the literal in the text.
std::optional<TLiteral> Liftable(const TToken& t) {
    if (t.Type == ETok::String) {
        // SQLite's text ends at a NUL; a bound value would not.
        if (t.Text.find('\0') != std::string::npos) return std::nullopt;
        return TLiteral{TLiteral::EKind::Text, t.Text};
    }
    if (t.Type != ETok::Number || t.Text.find_first_of("eE") != std::string::npos) return std::nullopt;
    size_t digits = std::count_if(t.Text.begin(), t.Text.end(),
                                  [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    auto dots = std::count(t.Text.begin(), t.Text.end(), '.');
    if (dots > 1) return std::nullopt;
    // Constants longer than a double holds travel as text, their digits kept exact.
    if (digits > 15 && (dots || digits > 18)) return TLiteral{TLiteral::EKind::Text, t.Text};
    if (dots) return TLiteral{TLiteral::EKind::Real, t.Text};
    auto value = ParseInteger(t.Text);
    if (!value) return std::nullopt;
    return TLiteral{TLiteral::EKind::Integer, t.Text, *value};
}

}  // namespace

std::vector<TLiteral> LiftInsertLiterals(std::vector<TToken>& tokens) {
    std::vector<TLiteral> lifted;
    if (tokens.empty() || tokens[0].Type != ETok::Ident || tokens[0].Text != "INSERT") return lifted;
    for (const auto& t : tokens)
        if (t.Type == ETok::Param) return lifted;
    size_t values = 0;
    int depth = 0;
    for (size_t i = 1; i < tokens.size() && !values; ++i) {
        if (IsOpTok(tokens[i], "("))
            ++depth;
        else if (IsOpTok(tokens[i], ")"))
            --depth;
        else if (depth == 0 && tokens[i].Type == ETok::Ident && tokens[i].Text == "VALUES")
            values = i;
    }
    if (!values) return lifted;
    depth = 0;
    for (size_t i = values + 1; i + 1 < tokens.size(); ++i) {
        TToken& t = tokens[i];
        if (IsOpTok(t, "("))
            ++depth;
        else if (IsOpTok(t, ")"))
            --depth;
        bool alone = depth == 1 && (IsOpTok(tokens[i - 1], "(") || IsOpTok(tokens[i - 1], ",")) &&
                     (IsOpTok(tokens[i + 1], ")") || IsOpTok(tokens[i + 1], ","));
        if (!alone) continue;
        auto literal = Liftable(t);
        if (!literal) continue;
        static const char kinds[] = {'i', 'r', 't'};
        t.Type = ETok::Param;
        t.Text = std::string("?") + kinds[static_cast<int>(literal->Kind)];
        lifted.push_back(std::move(*literal));
    }
    return lifted;
}

std::string ShapeKey(const std::vector<TToken>& tokens) {
    std::string key;
    for (const auto& t : tokens) {
        key += t.Type == ETok::Param ? t.Text : t.Raw;
        key += '\x01';
    }
    return key;
}

}  // namespace db2sql
