#pragma once
// Translates one DB2 SQL statement into the SQLite statements that carry it out. Names are folded and
// qualified, every assignment is wrapped in the DB2 typing function, and DDL also writes the engine's
// catalog. In steps: UDb2SqlLexer makes the tokens, UDb2SqlParser the syntax tree, UDb2SqlBinder binds its
// names to the catalog, UDb2SqlTranslator (DDL: UDb2SqlDdlTranslator) writes the SQLite text.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "UDb2Catalog.h"
#include "UDb2SqlLexer.h"

enum class EStmtKind {
    Query,
    Insert,
    Update,
    Delete,
    Merge,
    Ddl,
    Commit,
    Rollback,
    SetSchema,
    Savepoint,
    ReleaseSavepoint,
    RollbackToSavepoint,
    SetIsolation,
    SetLockTimeout
};

struct TTranslation {
    EStmtKind Kind = EStmtKind::Query;
    std::vector<std::string> Statements;  // SQLite statements, run in order as one unit
    // Statements of a unit that return one truth value: when false, the statement after it is skipped.
    std::set<size_t> Probes;
    // Statements of a unit skipped when the statement before them changed rows.
    std::set<size_t> SkipWhenChanged;
    // Statements of a unit whose changed rows are the engine's notes, not the statement's row count.
    std::set<size_t> Notes;
    int ParamCount = 0;     // '?' markers, bound as ?1..?n in every statement
    std::string NewSchema;  // SET SCHEMA
    // SAVEPOINT, RELEASE SAVEPOINT and ROLLBACK TO SAVEPOINT: the name (empty: the latest savepoint).
    std::string Savepoint;
    bool UniqueSavepoint = false;
    std::string NewIsolation;           // SET CURRENT ISOLATION: UR, CS, RS, RR, or blanks for RESET
    std::optional<int> NewLockTimeout;  // SET CURRENT LOCK TIMEOUT: seconds, -1 to wait; none: the database's
    bool NoDataWhenNoRows = false;      // searched UPDATE/DELETE, MERGE, INSERT from a fullselect
    std::map<int, TColumnInfo> ParamTargets;  // markers assigned to a column or cast to a type, by number
    std::map<int, TDb2Type> ResultTypes;  // result columns (from 0) that are a CAST or a conversion function
    // Where the system-generated names of indexes and constraints go (statement, offset of the placeholder of
    // the same length), the k-th name being GeneratedNames[k]: they are chosen when the statement runs, under
    // the write lock, so that no other connection can take the same one.
    struct TNameSlot {
        size_t Statement, Offset;
        int Name;
    };
    std::vector<TNameSlot> GeneratedNames;
    int GeneratedNameCount = 0;
};

// The placeholder of a system-generated name in a translation, as long as the name.
extern const std::string GeneratedNamePlaceholder;
// Creates the connection's table in which a MERGE notes, before it changes anything, which target rows
// each of its matched clauses takes.
extern const std::string MergeRowsTableDdl;

class TDb2Translator {
  public:
    TDb2Translator(TDb2Catalog& catalog, std::string currentSchema, std::string user);
    TTranslation Translate(const std::string& sql);
    TTranslation Translate(const std::vector<db2sql::TToken>& tokens);

  private:
    TDb2Catalog& FCatalog;
    std::string FSchema, FUser;
};
