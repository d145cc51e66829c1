#pragma once
// The syntax tree of an Access statement, as the parser builds it: queries, which the translator turns
// into SQLite, and the statements that write, which TJetWriteStatement runs against the Jet writer.
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/access/jet/UJetTypes.h"

struct TJetQuery;

struct TJetExpr {
    enum class TKind {
        Number,  // Text: the digits as written
        Text,    // Text: the value
        Date,    // Text: "yyyy-mm-dd hh:nn:ss"
        Null,
        Bool,      // Text: "-1" or "0"
        Column,    // Qualifier.Text; Qualifier may be empty
        Param,     // Text: the number of the ? marker (bare ? markers numbered in text order)
        Star,      // Qualifier.* or *
        Unary,     // Text: "-", "+" or "not"; Args[0]
        Binary,    // Text: the operator in lower case; Args[0], Args[1]
        Call,      // Text: the function name as written; Args; Distinct; Star for Count(*)
        Subquery,  // Query; Text "any" or "all" for the right side of a comparison with ANY, SOME or ALL
        Exists,    // Query
        In,        // Args[0] in (Args[1..]) or in (Query); Negated
        Between,   // Args[0] between Args[1] and Args[2]; Negated
        Like,      // Args[0] like Args[1]; Negated
        IsNull,    // Args[0] is [not] null; Negated
    };
    TKind Kind = TKind::Null;
    std::string Text;
    std::string Qualifier;
    std::vector<std::unique_ptr<TJetExpr>> Args;
    std::shared_ptr<TJetQuery> Query;
    bool Negated = false;
    bool Distinct = false;
    int Height = 1;  // of the subtree, bounded by the parser
};
using TJetExprPtr = std::unique_ptr<TJetExpr>;

inline TJetExprPtr JetNode(TJetExpr::TKind kind, std::string text = "") {
    auto e = std::make_unique<TJetExpr>();
    e->Kind = kind;
    e->Text = std::move(text);
    return e;
}

struct TJetItem {
    TJetExprPtr Expr;
    std::string Alias;  // empty when none was given
};

struct TJetOrder {
    TJetExprPtr Expr;
    bool Desc = false;
};

// A table, a saved query or a subquery of FROM, or a join of two sources.
struct TJetSource {
    enum class TKind { Table, Query, Join } Kind = TKind::Table;
    std::string Name;   // the table or saved query
    std::string Alias;  // empty when none was given
    std::shared_ptr<TJetQuery> Query;
    std::string JoinType;  // "inner", "left", "right"
    std::unique_ptr<TJetSource> Left, Right;
    TJetExprPtr On;
};

struct TJetSelect {
    bool Distinct = false;
    bool DistinctRow = false;  // whole rows of the tables whose columns it shows
    std::string Into;          // SELECT ... INTO: the table it makes
    long long Top = -1;        // -1: no TOP
    bool Percent = false;
    std::vector<TJetItem> Items;
    std::vector<TJetSource> From;  // comma-separated sources
    TJetExprPtr Where;
    std::vector<TJetExprPtr> GroupBy;
    TJetExprPtr Having;
    std::vector<TJetOrder> OrderBy;  // of this SELECT alone (a lone SELECT or a parenthesised UNION part)
};

// TRANSFORM Value SELECT ... PIVOT Pivot [IN (In)]: the rows of the SELECT (its GROUP BY), one column per
// pivot value with Value computed from that value's rows.
struct TJetCrosstab {
    TJetExprPtr Value;
    TJetExprPtr Pivot;
    std::vector<TJetExprPtr> In;  // the fixed columns; empty: one column per value the rows hold
};

struct TJetParamDecl {
    std::string Name;
    std::string Type;
};

// A SELECT or a UNION of SELECTs, with the ORDER BY of the whole.
struct TJetQuery {
    std::vector<TJetParamDecl> Parameters;
    std::vector<TJetSelect> Parts;
    std::vector<bool> UnionAll;  // between Parts[i] and Parts[i + 1]
    std::vector<TJetOrder> OrderBy;
    std::shared_ptr<TJetCrosstab> Crosstab;  // a crosstab query: one part
    int Markers = 0;                         // the highest ? marker number of the statement
};

// CREATE TABLE, CREATE INDEX, DROP TABLE, INSERT, UPDATE, DELETE or SELECT ... INTO (MakeTable).
struct TJetWrite {
    enum class TKind {
        CreateTable,
        CreateIndex,
        DropTable,
        Insert,
        Update,
        Delete,
        MakeTable
    } Kind = TKind::Insert;
    std::string Table;
    // Update, Delete over joins or with subqueries: the sources, and the name or alias among them of
    // the table that changes. Empty for a table alone.
    std::vector<TJetSource> From;
    std::string Target;
    TJetTableDef TableDef;  // CreateTable: columns with their Jet types, keys and unique constraints
    TJetIndexDef Index;     // CreateIndex
    std::vector<std::string> Columns;   // Insert: the named columns (none: all); Update: the SET columns
    std::vector<TJetExprPtr> Values;    // Insert ... VALUES; Update: one per SET column
    std::shared_ptr<TJetQuery> Select;  // Insert ... SELECT, MakeTable
    TJetExprPtr Where;                  // Update, Delete; null: every row
    int Markers = 0;                    // the highest ? marker number of the statement

    // Statements that change the file's tables (not only their rows).
    bool IsDdl() const {
        return Kind == TKind::CreateTable || Kind == TKind::CreateIndex || Kind == TKind::DropTable ||
               Kind == TKind::MakeTable;
    }
};

// One statement as parsed: a query or a statement that writes.
using TJetStatement = std::variant<TJetQuery, TJetWrite>;
