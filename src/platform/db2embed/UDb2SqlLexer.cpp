#include "UDb2SqlLexer.h"

#include <cctype>

#include "UDb2Error.h"
#include "UDb2Values.h"

namespace db2sql {

std::vector<TToken> Tokenize(const std::string& sql)
{
    std::vector<TToken> tokens;
    size_t i = 0, n = sql.size();
    auto unterminated = [&](size_t at) {
        return SyntaxError(sql.substr(at, 20), sql.substr(0, at), "'");
    };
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
            while (i < n && (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '_' || sql[i] == '@' ||
                             sql[i] == '#' || sql[i] == '$' || static_cast<unsigned char>(sql[i]) >= 0x80))
                ++i;
            t.Type = ETok::Ident;
            t.Text = Upper(sql.substr(start, i - start));
        } else if (std::isdigit(uc) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(sql[i + 1])))) {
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

const std::set<std::string>& Reserved()
{
    static const std::set<std::string> words = {
        "FROM", "WHERE", "GROUP", "ORDER", "HAVING", "UNION", "EXCEPT", "INTERSECT", "JOIN", "INNER", "LEFT",
        "RIGHT", "FULL", "CROSS", "ON", "FETCH", "OFFSET", "LIMIT", "FOR", "WITH", "SET", "WHEN", "THEN",
        "USING", "OPTIMIZE", "AND", "OR", "ELSE", "END", "INTO", "VALUES", "AS", "SELECT", "NOT", "IS", "IN",
        "LIKE", "BETWEEN", "ASC", "DESC", "NULLS", "OUTER", "BY", "DEFAULT", "IMMEDIATE", "ESCAPE"};
    return words;
}

} // namespace db2sql

std::vector<std::string> SplitStatements(const std::string& script)
{
    std::vector<std::string> out;
    std::string current;
    for (size_t i = 0; i < script.size(); ++i) {
        char c = script[i];
        if (c == '\'' || c == '"') {
            size_t end = i + 1;
            while (end < script.size() && script[end] != c) ++end;
            current += script.substr(i, end - i + 1);
            i = end;
        } else if (c == '-' && i + 1 < script.size() && script[i + 1] == '-') {
            while (i < script.size() && script[i] != '\n') ++i;
            current += '\n';
        } else if (c == ';') {
            out.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    out.push_back(current);
    std::vector<std::string> result;
    for (auto& s : out)
        if (s.find_first_not_of(" \t\r\n") != std::string::npos) result.push_back(s);
    return result;
}