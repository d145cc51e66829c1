/*
 * Reads DEFINE lines into name=value entries, replaces "&&name" markers with them, and finds and
 * fills "&name" macros. CollectDefinedValues must run before Substitute, which returns the script
 * unchanged while nothing is collected. Both macro functions go through WalkMacros, which copies
 * literals and "&&name" markers as they stand and lets a callback replace each other "&name".
 */
#include "db/UDefinedValuesParser.h"

#include <cctype>

#include "parse/UPcreRegex.h"
#include "platform/dal/UUniQuery.h"
#include "platform/os/UTextUtil.h"

namespace {

// Every byte up to the blank separates words, so tabs and line breaks do too; the unsigned cast
// keeps bytes above 127 out of the set.
bool IsDelimiter(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// Words at blanks and control characters; a double-quoted part may hold blanks ("" inside is one
// quote); an empty quoted word is dropped.
std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsDelimiter(text[i])) ++i;
        if (i >= text.size()) break;
        std::string word;
        // For `a ""b""" c` the words are `a "b"` and `c`: a doubled quote adds one quote, a single
        // one closes the quoted part, and any text right after it joins the same word.
        bool quoted = text[i] == '"';
        if (quoted) {
            for (++i; i < text.size(); ++i) {
                if (text[i] != '"')
                    word += text[i];
                else if (i + 1 < text.size() && text[i + 1] == '"')
                    word += text[++i];
                else {
                    ++i;
                    break;
                }
            }
        }
        while (i < text.size() && !IsDelimiter(text[i])) word += text[i++];
        // An unquoted word cannot be empty here, since delimiters were skipped, so only an empty
        // quoted word is dropped.
        if (!word.empty() || !quoted) words.push_back(word);
    }
    return words;
}

bool IsNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Walks the text outside quotes and comments; `macro` gets each "&name" (its start and name) and
// returns its replacement, or nothing to keep the text as it is.
template <typename F>
std::string WalkMacros(const std::string& sql, F macro) {
    std::string result;
    size_t i = 0;
    while (i < sql.size()) {
        size_t after = SkipSqlLiteral(sql, i);
        if (after != i) {
            result += sql.substr(i, after - i);
            i = after;
        } else if (sql.compare(i, 2, "&&") == 0) {  // an undefined "&&name" is no macro
            result += "&&";
            i += 2;
            while (i < sql.size() && IsNameChar(sql[i])) result += sql[i++];
        } else if (sql[i] == '&' && i + 1 < sql.size() && IsNameStart(sql[i + 1])) {
            size_t end = i + 1;
            while (end < sql.size() && IsNameChar(sql[end])) ++end;
            result += macro(sql.substr(i + 1, end - i - 1));
            i = end;
        } else {
            result += sql[i++];
        }
    }
    return result;
}

}  // namespace

void TDefinedValuesParser::CollectDefinedValues() {
    static const TPcreRegex define("DEFINE.*");
    // Clearing lets a second call rebuild the list without stale entries; a later DEFINE of the
    // same name, in any case, overwrites the earlier one.
    FValues = TNameValueList();
    for (const std::string& line : FLines) {
        std::vector<TRegexSpan> match = define.Match(line);
        if (match.empty()) continue;
        std::string text = line.substr(match[0].Offset, match[0].Length);
        // Closing up blanks at "=" makes "DEFINE x = 5" the words "DEFINE" and "x=5"; word 0, the
        // keyword, is skipped below, and a word without "=" gets an empty value.
        text = ReplaceAll(ReplaceAll(text, " =", "="), "= ", "=");
        std::vector<std::string> words = SplitWords(text);
        for (size_t w = 1; w < words.size(); ++w) {
            size_t eq = words[w].find('=');
            if (eq == std::string::npos)
                FValues.SetValue(words[w], "");
            else
                FValues.SetValue(words[w].substr(0, eq), words[w].substr(eq + 1));
        }
    }
}

std::string TDefinedValuesParser::Substitute(const std::string& script) const {
    if (FValues.Count() == 0) return script;
    static const TPcreRegex marker("&&([\\d|\\w]+)");
    // Each marker is replaced as a whole, so "&&tab" never eats into "&&table".
    std::string result;
    size_t pos = 0;
    while (pos <= script.size()) {
        std::vector<TRegexSpan> match = marker.Match(std::string_view(script).substr(pos));
        if (match.empty()) break;
        std::string name = script.substr(pos + match[1].Offset, match[1].Length);
        result += script.substr(pos, match[0].Offset);
        // A defined but empty value keeps the marker: with tab=T1 and x= defined, "from &&tab,
        // &&x" gives "from T1, &&x".
        std::string value = FValues.Value(name);
        result += FValues.Contains(name) && !value.empty()
                      ? value
                      : script.substr(pos + match[0].Offset, match[0].Length);
        pos += match[0].Offset + match[0].Length;
    }
    return result + script.substr(std::min(pos, script.size()));
}

std::vector<std::string> FindMacroNames(const std::string& sql) {
    std::vector<std::string> names;
    TNameValueList seen;
    // Deduplication goes through TNameValueList, so "&Id ... &ID" yields only "Id"; the callback
    // gives each macro back unchanged and the walked text is dropped.
    WalkMacros(sql, [&](const std::string& name) {
        if (!seen.Contains(name)) {
            seen.SetValue(name, "");
            names.push_back(name);
        }
        return "&" + name;
    });
    return names;
}

std::string SetMacroValues(const std::string& sql, const TNameValueList& values) {
    // A name missing from values gets Value's empty string, so its macro vanishes from the text.
    return WalkMacros(sql, [&](const std::string& name) { return values.Value(name); });
}

bool IsResultStatement(const std::string& sql) {
    std::string text = LowerCase(Trim(sql));
    return text.rfind("select", 0) == 0 || text.rfind("pragma", 0) == 0;
}
