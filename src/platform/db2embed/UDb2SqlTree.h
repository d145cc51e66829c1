#pragma once
// The syntax tree of DB2 expressions, queries, data changes and DDL. TDb2SqlParser builds it from the tokens
// with names as written; TDb2SqlBinder resolves those names against the catalog and fills in what they stand
// for (the fields marked "bound"); TDb2SqlTranslator then turns it into SQLite text (DDL by
// TDb2SqlDdlTranslator).
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "UDb2Catalog.h"
#include "UDb2Sql.h"
#include "UDb2Values.h"

namespace db2sql {

enum class EExpr {
    Leaf,       // Sql: a constant, parameter, column or special register
    Subquery,   // (Query): a scalar fullselect
    Negate,     // -Args[0]
    Sum,        // Args[0] followed by Steps of + - || (CONCAT)
    Product,    // Args[0] followed by Steps of * /
    Predicate,  // Args[0] followed by Steps of comparisons, IS, BETWEEN, IN and LIKE
    And,        // Args joined by AND
    Or,         // Args joined by OR
    Not,        // NOT Args[0]
    Exists,     // EXISTS (Query)
    List,       // (Args[0], Args[1], ...)
    Function,   // Name(Args), see TExpr's function fields
    Case,       // CASE [Args[0]] WHEN ... THEN ... [ELSE ...] END, see HasOperand and HasElse
    Cast,       // CAST(Args[0] AS Type)
};

struct TExpr;
struct TFullSelect;
struct TWindow;

struct TName {
    std::string Schema, Name;
    std::string Sqlite() const { return SqlIdent(Schema + "." + Name); }
    std::string Text() const { return Schema + "." + Name; }
};

// One step of a chain: an operator and its right operands. In a predicate, Op is a comparison
// ("=", "<>", ...), "IS NULL", "IS TRUE", "IS FALSE", "BETWEEN", "IN" or "LIKE".
struct TStep {
    std::string Op;
    bool Negate = false;                    // NOT BETWEEN, NOT IN, NOT LIKE, IS NOT ...
    std::string Quantifier;                 // ANY, SOME or ALL before a subquery
    std::unique_ptr<TFullSelect> Subquery;  // the subquery operand of a quantified comparison or IN
    std::string Sql;  // the name the translation gives a quantified comparison's subquery
    std::vector<TExpr> Args;
};

struct TExpr {
    EExpr Kind = EExpr::Leaf;
    enum class ELeaf { Other, Number, LongNumber, String, Column, Sequence } Leaf = ELeaf::Other;
    std::string Sql;  // a leaf's SQLite text (bound for a column or sequence)
    // Column: its name as written, qualifiers first; Sequence: the sequence's schema and name.
    std::vector<std::string> Names;
    std::string Duration;  // a labeled duration's unit (DAYS, ...) after an operand
    std::vector<TExpr> Args;
    std::vector<TStep> Steps;
    // Functions: the name as written (folded), DISTINCT, COUNT(*), the window after OVER. Sequence: NEXT or
    // PREVIOUS.
    std::string Name;
    // A keyword after a function's arguments: string units (OCTETS, CODEUNITS16, CODEUNITS32) or the datetime
    // format of CHAR (ISO, USA, EUR, JIS, LOCAL); TRIM: the SQLite function of its LEADING/TRAILING/BOTH
    // form.
    std::string Option;
    std::unique_ptr<TWindow> Window;
    std::unique_ptr<TWindow> WithinGroup;  // LISTAGG's WITHIN GROUP (ORDER BY ...)
    bool Int32 = false;    // a leaf known to be SMALLINT or INTEGER (bound for a column or sequence)
    bool Decimal = false;  // a column of a DECIMAL type (bound)
    bool Typed = false;    // a column or sequence whose Type is known (bound)
    bool Distinct = false, Star = false;
    bool HasOperand = false, HasElse = false;  // CASE
    TDb2Type Type;                             // CAST, and a column's type
    std::unique_ptr<TFullSelect> Query;        // Subquery, Exists
};

// --- queries ---

struct TJoinedTable;

struct TOrderKey {
    TExpr Key;
    bool Desc = false, NullsFirst = false;
};

// OVER (PARTITION BY ... ORDER BY ...) of a window function.
struct TWindow {
    std::vector<TExpr> PartitionBy;
    std::vector<TOrderKey> OrderBy;
};

// One table of FROM, with its correlation name (generated where none is written).
struct TTableRef {
    enum class EKind { Table, Derived, ValuesRow, Nested } Kind = EKind::Table;
    TName Table;       // Table: the name as written, Schema empty when not qualified
    std::string Name;  // Table: the SQLite name (bound)
    std::string Alias;
    bool Aliased = false;                // the correlation name is written
    std::unique_ptr<TFullSelect> Query;  // Derived
    std::vector<TExpr> Values;           // ValuesRow
    bool Constants = false;          // ValuesRow: parameter markers and literals only, which may be repeated
    std::vector<std::string> Names;  // ValuesRow: its result columns' names
    // A column list that renames a derived table's columns, through a common table named Cte.
    std::vector<std::string> Columns;
    std::string Cte;
    std::unique_ptr<TJoinedTable> Nested;  // joined tables in parentheses
};

struct TJoin {
    std::string Type;  // CROSS JOIN, INNER JOIN, LEFT JOIN, ...
    TTableRef Table;
    std::optional<TExpr> On;
};

struct TJoinedTable {
    TTableRef First;
    std::vector<TJoin> Joins;
};

struct TSelectItem {
    enum class EKind { All, TableAll, Value } Kind = EKind::Value;
    std::string Table;  // TableAll: the qualifier
    TExpr Value;
    std::string Name;
    bool Named = true;  // false for an expression without AS, named by its position
};

struct TSubSelect {
    bool Distinct = false;
    std::vector<TSelectItem> Items;
    std::vector<TJoinedTable> From;
    std::optional<TExpr> Where, Having;
    // As written every grouping expression in order; bound, each distinct one once.
    std::vector<TExpr> GroupBy;
    // ROLLUP, CUBE and GROUPING SETS: the sets of GroupBy's positions the rows are grouped by, one after the
    // other. Empty for a plain GROUP BY.
    std::vector<std::vector<size_t>> GroupingSets;
};

// One operand of UNION, EXCEPT or INTERSECT: a subselect, a VALUES clause or a fullselect in parentheses.
struct TSelectTerm {
    enum class EKind { Select, Values, Nested } Kind = EKind::Select;
    std::string Op;  // the set operator before it, empty for the first term
    TSubSelect Select;
    std::vector<std::vector<TExpr>> Rows;  // Values
    std::unique_ptr<TFullSelect> Nested;
};

struct TCommonTable {
    std::string Name;
    std::vector<std::string> Columns;
    std::unique_ptr<TFullSelect> Query;
};

struct TFullSelect {
    std::vector<TCommonTable> With;
    std::vector<TSelectTerm> Terms;
    std::vector<TOrderKey> OrderBy;
    std::string Limit, Offset;
};

// --- data change ---

// The value a data change gives a column: an expression assigned to the column's type, or, without one,
// its default (the identity's next value, the declared default or NULL). As written, Column holds only
// the name after SET, and the values of INSERT are in the order written.
struct TAssignment {
    TColumnInfo Column;
    std::optional<TExpr> Value;
};

// INSERT: Targets are the columns as written (none: every column). Bound, a value for every column of the
// table, in table order. From a fullselect, the one row of values refers to the source's columns, named
// SourceColumns of the common table SourceCte.
struct TInsert {
    TName Table;
    std::vector<std::string> Targets;
    bool OverridingUserValue = false;  // values written for identity columns are ignored
    std::vector<std::string> Columns;
    std::vector<std::vector<TAssignment>> Rows;
    std::unique_ptr<TFullSelect> Source;
    std::string SourceCte;
    std::vector<std::string> SourceColumns;
};

// The correlation name of UPDATE, DELETE and MERGE's target is empty when not written; bound, the table's
// name stands in for it.
struct TUpdate {
    TName Table;
    std::string Alias;
    std::vector<TAssignment> Set;
    std::optional<TExpr> Where;
};

struct TDelete {
    TName Table;
    std::string Alias;
    std::optional<TExpr> Where;
};

// One WHEN clause of MERGE: the rows it takes and what it does with each.
struct TMergeClause {
    enum class EAction { Update, Delete, Insert } Action = EAction::Update;
    bool Matched = true;
    std::optional<TExpr> Condition;
    std::vector<std::string> Targets;  // Insert: the columns as written (none: every column)
    // Update: the assigned columns; Insert: as INSERT's row.
    std::vector<TAssignment> Values;
};

struct TMerge {
    TName Table;
    std::string Alias;  // the target's correlation name
    TTableRef Source;
    bool SingleRowSource = false;  // one VALUES row, which cannot match a target row twice
    // The source is one row whose values stand where its columns are referred to, so it is not joined
    // (bound).
    bool Inlined = false;
    TExpr On;
    std::vector<TMergeClause> Clauses;
};

// --- DDL ---

// A column as CREATE TABLE or ALTER TABLE ADD defines it. Its default's SQLite text comes from the
// translation.
struct TColumnDef {
    TColumnInfo Column;
    std::optional<TExpr> Default;      // the value after DEFAULT
    bool TypeDefault = false;          // DEFAULT without a value: the type's own (0, '', CURRENT DATE, ...)
    int64_t Start = 1, Increment = 1;  // an identity column's
};

// A PRIMARY KEY or UNIQUE constraint.
using TKey = TKeyInfo;

// A CHECK or FOREIGN KEY constraint, which SQLite enforces as part of the table. One without a name gets a
// system-generated name (a CHECK none).
struct TConstraint {
    std::string Name;
    std::optional<TExpr> Check;
    // FOREIGN KEY (Columns) REFERENCES Parent (ParentColumns), the parent key named ParentKey, with its rules
    // as SYSCAT.REFERENCES shows them: 'A' NO ACTION, 'R' RESTRICT, 'C' CASCADE, 'N' SET NULL.
    std::vector<std::string> Columns, ParentColumns;
    TName Parent;
    std::string ParentKey;
    int OwnKey = -1;  // a table referring to itself: the parent key is this key of its definition
    char DeleteRule = 'A', UpdateRule = 'A';
};

struct TCreateTable {
    TName Table;
    std::vector<TColumnDef> Columns;
    std::vector<TKey> Keys;
    std::vector<TConstraint> Constraints;
};

// ALTER COLUMN: the column as it is and as it becomes (type, nullability, default). Item is its text in the
// table's SQLite definition.
struct TColumnAlteration {
    TColumnInfo Before, After;
    std::string Item;
};

// A key or check being dropped. Key: its index (and the foreign keys that refer to it, dropped with it);
// CheckItem: the check's text in the table's SQLite definition.
struct TDroppedConstraint {
    std::optional<TKey> Key;
    std::string SqliteIndex;  // the key's own SQLite index; empty for a key of CREATE TABLE
    std::vector<TForeignKeyRef> Dependents;
    std::string CheckItem;
    // A key of CREATE TABLE: its clause in the definition, and the indexes SQLite made for the clauses, the
    // key's at ClauseIndex.
    std::string KeyItem;
    std::vector<std::string> ClauseIndexes;
    size_t ClauseIndex = 0;
};

// ALTER TABLE: ALTER COLUMN ... RESTART, DROP of a constraint, ALTER COLUMN of type, nullability and default,
// or ADD of keys, checks, foreign keys and columns in order.
struct TAlterTable {
    TName Table;
    std::string RestartColumn;
    std::optional<int64_t> RestartWith;  // without it, the identity's start value
    std::optional<TForeignKeyRef> DropForeignKey;
    std::optional<TDroppedConstraint> Drop;
    std::vector<TColumnAlteration> Alterations;
    struct TAddition {
        std::optional<TKey> Key;
        std::optional<TConstraint> ForeignKey;  // or a CHECK
        std::optional<TColumnDef> Column;
        size_t Position = 0;  // the added column's number, from 0
    };
    std::vector<TAddition> Additions;
};

// RENAME TABLE: the new name is in the table's schema.
struct TRenameTable {
    TName Table;
    std::string NewName;
};

struct TIndexColumn {
    std::string Name;
    bool Desc = false;
    TDb2Type Type;
};

struct TCreateIndex {
    TName Index, Table;
    bool Unique = false, ExcludeNullKeys = false;
    std::vector<TIndexColumn> Columns;
};

struct TCreateView {
    TName View;
    std::vector<std::string> Columns;
    std::unique_ptr<TFullSelect> Query;
};

struct TCreateSchema {
    std::string Schema, Owner;
};

// CREATE SEQUENCE, or ALTER SEQUENCE with the definition it leaves. Restart: the next value to give after
// ALTER ... RESTART. Replace: CREATE OR REPLACE of an existing sequence.
struct TSequenceDef {
    TSequenceInfo Sequence;
    bool Alter = false, Replace = false;
    std::optional<int64_t> Restart;
};

// DECLARE GLOBAL TEMPORARY TABLE SESSION.name: its columns, what a commit and a rollback do to its rows, and
// whether it replaces one of this connection (WITH REPLACE).
struct TDeclareTable {
    TName Table;
    std::vector<TColumnDef> Columns;
    bool DeleteOnCommit = true, DeleteOnRollback = false, Replaces = false;
};

// DROP TABLE, VIEW, INDEX, SEQUENCE or SCHEMA (its name in Name.Schema).
struct TDrop {
    enum class EKind { Table, View, Index, Sequence, Schema } Kind = EKind::Table;
    TName Name;
    bool Declared = false;                    // a declared temporary table
    std::string SqliteIndex;                  // Index: the SQLite index that carries it
    std::vector<TForeignKeyRef> Dependents;   // Table: the foreign keys that it is parent of
    std::vector<TForeignKeyRef> ForeignKeys;  // Table: its own foreign keys
};

struct TTruncate {
    TName Table;
    bool RestartIdentity = false;
};

// One statement as parsed: its tree, and what the tokens alone tell of it.
struct TStatement {
    EStmtKind Kind = EStmtKind::Query;
    std::variant<std::monostate, TFullSelect, TInsert, TUpdate, TDelete, TMerge, TCreateTable, TAlterTable,
                 TCreateIndex, TCreateView, TCreateSchema, TSequenceDef, TDrop, TTruncate, TRenameTable,
                 TDeclareTable>
        Node;
    TTranslation Direct;  // SET, savepoints, COMMENT ON: parsed straight to their translation
    int ParamCount = 0;
    // The names it introduces: correlation names, common tables and their columns, result columns after AS.
    std::set<std::string> DeclaredNames;
};

}  // namespace db2sql
