#pragma once
// TAccessSqlEngine: an in-memory SQLite database in which every table of an Access file is a
// virtual table that streams the file's rows, with the Jet functions registered. Queries on the
// Access file run here after the Jet-SQL rewrite.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/access/UAccessFile.h"
#include "platform/access/UJetSavedQueries.h"
#include "platform/access/UJetSqlTranslator.h"

struct sqlite3;
struct sqlite3_stmt;

class TAccessSqlEngine : public TJetSchema {
  public:
    explicit TAccessSqlEngine(TAccessFile& file);
    ~TAccessSqlEngine();
    TAccessSqlEngine(const TAccessSqlEngine&) = delete;
    TAccessSqlEngine& operator=(const TAccessSqlEngine&) = delete;

    sqlite3* Db() const { return FDb; }
    TAccessFile& File() const { return FFile; }
    bool TableColumns(const std::string& table, std::vector<std::string>& out) const override;
    std::vector<bool> ExactColumns(const std::string& table) const override;
    std::string SavedQuery(const std::string& name) const override;
    // Read at the first use.
    const TJetSavedQueries& SavedQueries() const;
    // Raises the reason a table could not be offered when sqliteError is "no such table" for it.
    void CheckTablesOf(const std::string& sqliteError) const;

  private:
    TAccessFile& FFile;
    sqlite3* FDb = nullptr;
    std::map<std::string, std::string, TDalNameLess> FBrokenTables;
    mutable std::unique_ptr<TJetSavedQueries> FSavedQueries;
};

// The declared SQLite column type that carries a column's TFieldType, size, precision and scale
// ("TEXT_ftWideString(50)"), and its reading back; false for other declared types.
std::string FieldDeclType(const TDalFieldDesc& desc);
bool ParseFieldDeclType(const char* declType, TDalFieldDesc& desc);

// A file value as the virtual tables hand it to SQLite: Jet's True as -1, dates as text, exact
// decimals as REAL while that is exact. Text is a blob's bytes too; it may point into scratch.
struct TSqliteCell {
    int Type = 5;  // SQLITE_NULL
    int64_t Int = 0;
    double Dbl = 0;
    std::string_view Text;
};
TSqliteCell SqliteCellOf(const TDalValue& v, bool boolean, std::string& scratch);

// A layer value bound to a SQLite marker the way queries see the file's values (dates as text).
void BindDalValue(sqlite3_stmt* stmt, int index, const TDalValue& value);
// An exact decimal text: REAL while that is exact (15 significant digits), so that it sorts and
// compares as a number; longer ones as text.
void BindDecimalText(sqlite3_stmt* stmt, int index, const std::string& text);
