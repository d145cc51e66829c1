#pragma once
// Reading the processor's own commands (CONNECT, DESCRIBE, LIST TABLES, EXPORT, IMPORT, LOAD): their
// words, the names of tables and columns in them, and where a CONNECT carries its password.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "UDb2SqlLexer.h"

// The blank-separated words of a command; a double-quoted part stays inside its word. Keywords match
// in any letter case.
class TClpWords {
  public:
    explicit TClpWords(const std::string& text);
    bool AtEnd() const { return FPos >= FText.size(); }
    std::string Next();
    std::string Peek() const;
    // True, and past it, when the next word is `keyword`.
    bool Accept(const char* keyword);
    void Expect(const char* keyword);
    // A file name, without the double quotes it may be written in.
    std::string NextFileName();
    // The text from the next word on.
    std::string Rest() const { return FText.substr(FPos); }
    size_t Position() const { return FPos; }
    // Raises SQL0104N naming the next word and what was expected instead.
    [[noreturn]] void Unexpected(const std::string& expected) const;

  private:
    std::string FText;
    size_t FPos = 0;
    size_t WordEnd() const;
    void SkipBlanks();
};

// A table's name as a command writes it: unquoted parts fold to upper case, quoted ones stay as written.
struct TClpTableName {
    std::string Schema;  // empty: the current schema
    std::string Name;
};

// The names at the end of a command: a table name, a list of columns, then nothing more.
class TClpNameReader {
  public:
    explicit TClpNameReader(const std::string& text);
    TClpTableName TableName();
    std::string Name();
    // "(a, b, ...)" when it comes next; empty when it does not.
    std::vector<std::string> OptionalColumnList();
    void ExpectEnd() const;

  private:
    std::string FText;
    std::vector<db2sql::TToken> FTokens;
    size_t FAt = 0;
    bool AcceptOp(const char* op);
    [[noreturn]] void Unexpected(const std::string& expected) const;
};

std::string UpperCase(std::string text);
// Without the blanks and line ends around it.
std::string Trimmed(const std::string& text);

// `text` between two `quote` characters, each one inside doubled.
std::string Enclosed(const std::string& text, char quote);

// A name as SQL text, in double quotes, so that no name changes what the statement does.
std::string QuotedIdentifier(const std::string& name);
std::string QuotedTableName(const TClpTableName& name);

// Where the password of "CONNECT TO db USER u USING password" stands in the text (offset and length).
std::optional<std::pair<size_t, size_t>> ConnectPasswordSpan(const std::string& text);
// The command with the password of a CONNECT left out, for echoing it.
std::string WithoutPassword(const std::string& text);
