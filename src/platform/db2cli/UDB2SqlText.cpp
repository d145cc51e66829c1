#include "platform/db2cli/UDB2SqlText.h"

#include "platform/os/UTextUtil.h"

namespace {

bool IsNameStart(char c) {
    auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u >= 0x80;
}

bool IsNameChar(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '$' || c == '#';
}

// Index past the closing quote; a doubled quote inside stands for one.
size_t SkipQuoted(std::string_view sql, size_t i, char quote) {
    for (size_t j = i + 1; j < sql.size(); ++j) {
        if (sql[j] != quote) continue;
        if (j + 1 < sql.size() && sql[j + 1] == quote) {
            ++j;
            continue;
        }
        return j + 1;
    }
    return sql.size();
}

bool OnlyBlanksAndComments(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) <= ' ') {
            ++i;
            continue;
        }
        bool comment = text.compare(i, 2, "--") == 0 || text.compare(i, 2, "/*") == 0;
        if (!comment) return false;
        i = SkipLiteralOrComment(text, i);
    }
    return true;
}

// "--#SET TERMINATOR x" at `i` (the start of a comment): the new terminator, else empty.
std::string TerminatorDirective(std::string_view sql, size_t i, size_t end) {
    std::string line = Trim(sql.substr(i + 2, end - i - 2));
    const std::string directive = "#SET TERMINATOR";
    if (!StartsWith(UpperCase(line), directive)) return {};
    return Trim(line.substr(directive.size()));
}

}  // namespace

size_t SkipLiteralOrComment(std::string_view sql, size_t i) {
    char c = sql[i];
    if (c == '\'' || c == '"') return SkipQuoted(sql, i, c);
    if (sql.compare(i, 2, "--") == 0) {
        size_t end = sql.find('\n', i);
        return end == std::string_view::npos ? sql.size() : end + 1;
    }
    if (sql.compare(i, 2, "/*") == 0) {
        size_t end = sql.find("*/", i + 2);
        return end == std::string_view::npos ? sql.size() : end + 2;
    }
    return i;
}

TDB2ParamSql::TDB2ParamSql(std::string_view sql) {
    FSql.reserve(sql.size());
    for (size_t i = 0; i < sql.size();) {
        if (size_t past = SkipLiteralOrComment(sql, i); past != i) {
            FSql.append(sql.substr(i, past - i));
            i = past;
            continue;
        }
        bool marker = sql[i] == ':' && i + 1 < sql.size() && IsNameStart(sql[i + 1]) &&
                      (i == 0 || (sql[i - 1] != ':' && !IsNameChar(sql[i - 1])));
        if (!marker) {
            FSql += sql[i++];
            continue;
        }
        size_t end = i + 1;
        while (end < sql.size() && IsNameChar(sql[end])) ++end;
        AddMarker(std::string(sql.substr(i + 1, end - i - 1)));
        FSql += '?';
        i = end;
    }
}

void TDB2ParamSql::AddMarker(std::string name) {
    ++FMarkerCount;
    int index = IndexOf(name);
    if (index < 0) {
        FNames.push_back(std::move(name));
        FPositions.emplace_back();
        index = static_cast<int>(FNames.size()) - 1;
    }
    FPositions[static_cast<size_t>(index)].push_back(FMarkerCount);
}

int TDB2ParamSql::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < FNames.size(); ++i)
        if (SameText(FNames[i], name)) return static_cast<int>(i);
    return -1;
}

std::vector<std::string> SplitDB2Script(std::string_view script) {
    std::vector<std::string> statements;
    std::string terminator = ";";
    size_t start = 0;
    auto take = [&](size_t end) {
        std::string_view part = script.substr(start, end - start);
        if (!OnlyBlanksAndComments(part)) statements.push_back(Trim(part));
    };
    for (size_t i = 0; i < script.size();) {
        if (size_t past = SkipLiteralOrComment(script, i); past != i) {
            if (script.compare(i, 2, "--") == 0) {
                std::string changed = TerminatorDirective(script, i, past);
                if (!changed.empty()) {
                    take(i);
                    terminator = changed;
                    start = past;
                }
            }
            i = past;
            continue;
        }
        if (script.compare(i, terminator.size(), terminator) == 0) {
            take(i);
            i += terminator.size();
            start = i;
            continue;
        }
        ++i;
    }
    take(script.size());
    return statements;
}
