/*
 * Splits the processor's own commands into blank-separated words and matches keywords without
 * regard to letter case. Trailing table and column names are read with the SQL lexer, so they
 * follow SQL's quoting rules. Both readers report a mismatch by throwing SyntaxError with the
 * offending token, the text read so far and what was expected. Other helpers double-quote names
 * for splicing into generated SQL, and find and cut out the password of a CONNECT ... USING before
 * the command is echoed.
 */
#include "UClpCommandText.h"

#include <strings.h>
#include <cctype>

#include "UDb2Error.h"

namespace {

bool IsBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

std::string UpperCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

TClpWords::TClpWords(const std::string& text) : FText(text) {
    SkipBlanks();
}

void TClpWords::SkipBlanks() {
    while (FPos < FText.size() && IsBlank(FText[FPos])) ++FPos;
}

// Each double quote toggles quoted mode, so blanks inside quotes do not end the word: at `"my
// file" OF` the word is `"my file"`. An unclosed quote runs the word to the end of the text.
size_t TClpWords::WordEnd() const {
    size_t end = FPos;
    bool quoted = false;
    for (; end < FText.size() && (quoted || !IsBlank(FText[end])); ++end)
        if (FText[end] == '"') quoted = !quoted;
    return end;
}

std::string TClpWords::Peek() const {
    return FText.substr(FPos, WordEnd() - FPos);
}

std::string TClpWords::Next() {
    std::string word = Peek();
    // Moving by the word's length leaves FPos just after it. SkipBlanks then puts it on the next
    // word or at the end, which is what AtEnd tests.
    FPos += word.size();
    SkipBlanks();
    return word;
}

bool TClpWords::Accept(const char* keyword) {
    // At the end Peek is empty, which matches no keyword, so Accept returns false there instead of
    // failing.
    if (strcasecmp(Peek().c_str(), keyword) != 0) return false;
    Next();
    return true;
}

void TClpWords::Expect(const char* keyword) {
    if (!Accept(keyword)) Unexpected(keyword);
}

std::string TClpWords::NextFileName() {
    if (AtEnd()) Unexpected("<file-name>");
    std::string word = Next();
    // Only one outer pair of quotes is removed; anything inside stays as written.
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"') return word.substr(1, word.size() - 2);
    return word;
}

void TClpWords::Unexpected(const std::string& expected) const {
    std::string word = AtEnd() ? "END-OF-STATEMENT" : Peek();
    // The context is the trimmed text read so far: for "TABLES FOR X" with USER expected, it
    // reports X after "TABLES FOR".
    throw SyntaxError(word, Trimmed(FText.substr(0, FPos)), expected);
}

TClpNameReader::TClpNameReader(const std::string& text) : FText(text), FTokens(db2sql::Tokenize(text)) {}

bool TClpNameReader::AcceptOp(const char* op) {
    // Only an operator token with exactly this text is consumed; anything else leaves FAt where it
    // was.
    if (FTokens[FAt].Type != db2sql::ETok::Op || FTokens[FAt].Text != op) return false;
    ++FAt;
    return true;
}

void TClpNameReader::Unexpected(const std::string& expected) const {
    throw SyntaxError(FTokens[FAt].Raw, Trimmed(FText.substr(0, FTokens[FAt].Pos)), expected);
}

std::string TClpNameReader::Name() {
    if (!db2sql::IsNameTok(FTokens[FAt])) Unexpected("<identifier>");
    return FTokens[FAt++].Text;
}

// A lone name is the table, with an empty schema. After a dot, the first name moves to Schema, so
// "s.t" gives schema s and table t.
TClpTableName TClpNameReader::TableName() {
    TClpTableName table{"", Name()};
    if (AcceptOp(".")) {
        table.Schema = table.Name;
        table.Name = Name();
    }
    return table;
}

std::vector<std::string> TClpNameReader::OptionalColumnList() {
    std::vector<std::string> columns;
    if (!AcceptOp("(")) return columns;
    // At least one name must follow "(", so "()" fails with <identifier> expected.
    do columns.push_back(Name());
    while (AcceptOp(","));
    if (!AcceptOp(")")) Unexpected(")");
    return columns;
}

void TClpNameReader::ExpectEnd() const {
    if (FTokens[FAt].Type != db2sql::ETok::End) Unexpected("END-OF-STATEMENT");
}

std::string Enclosed(const std::string& text, char quote) {
    std::string out(1, quote);
    for (char c : text) {
        // Each quote character inside is doubled: a"b enclosed in double quotes becomes "a""b".
        if (c == quote) out += c;
        out += c;
    }
    return out + quote;
}

std::string QuotedIdentifier(const std::string& name) {
    return Enclosed(name, '"');
}

std::string QuotedTableName(const TClpTableName& name) {
    return (name.Schema.empty() ? "" : QuotedIdentifier(name.Schema) + ".") + QuotedIdentifier(name.Name);
}

std::optional<std::pair<size_t, size_t>> ConnectPasswordSpan(const std::string& text) {
    TClpWords words(text);
    // Each step needs a next word. The database and user words are skipped without looking at
    // them. The span is the offset and length of the word after USING: "CONNECT TO db USER u USING
    // pw" gives (27, 2).
    if (!words.Accept("CONNECT") || !words.Accept("TO") || words.AtEnd()) return std::nullopt;
    words.Next();
    if (!words.Accept("USER") || words.AtEnd()) return std::nullopt;
    words.Next();
    if (!words.Accept("USING") || words.AtEnd()) return std::nullopt;
    size_t at = words.Position();
    return std::make_pair(at, words.Next().size());
}

std::string WithoutPassword(const std::string& text) {
    std::optional<std::pair<size_t, size_t>> span = ConnectPasswordSpan(text);
    if (!span) return text;
    // Only the password word is cut out, and the trim then drops a blank left dangling at the end,
    // giving "CONNECT TO db USER u USING".
    return Trimmed(text.substr(0, span->first) + text.substr(span->first + span->second));
}
