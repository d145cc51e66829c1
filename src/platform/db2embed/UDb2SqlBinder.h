#pragma once
// Binds a parsed statement to the catalog: resolves its tables, correlation names, columns (with their
// types), sequences and the columns its data changes assign, raising the errors of names that are undefined
// or given twice, and chooses the shapes of the translation that depend on what the names stand for. The tree
// is bound in place, in the order it was written: what a name resolves to depends on the tables seen so far.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "UDb2Catalog.h"
#include "UDb2SqlTranslator.h"
#include "UDb2SqlTree.h"
#include "UDb2SqlTyping.h"

namespace db2sql {

class TDb2SqlBinder {
  public:
    // The translator describes result columns and tells grouping expressions apart by their text; the
    // schema qualifies table names written without one.
    TDb2SqlBinder(TDb2Catalog& catalog, const TDb2SqlTranslator& translator, std::string schema)
        : FCatalog(catalog), FTranslator(translator), FSchema(std::move(schema)) {}

    void Bind(TStatement& statement);
    // Markers assigned to a column or cast to a type, by number.
    const std::map<int, TColumnInfo>& ParamTargets() const { return FParamTargets; }
    // Result columns (from 0) that are a CAST or a conversion function.
    const std::map<int, TDb2Type>& ResultTypes() const { return FResultTypes; }

  private:
    TDb2Catalog& FCatalog;
    const TDb2SqlTranslator& FTranslator;
    std::string FSchema;
    std::map<int, TColumnInfo> FParamTargets;
    std::map<int, TDb2Type> FResultTypes;

    // --- statements ---
    void Bind(std::monostate&) {}
    void Bind(TFullSelect& query) { FullSelect(query); }
    void Bind(TInsert& insert);
    void Bind(TUpdate& update);
    void Bind(TDelete& del);
    void Bind(TMerge& merge);
    void Bind(TCreateTable& create);
    void Bind(TAlterTable& alter);
    void Bind(TCreateView& create) { FullSelect(*create.Query); }
    // DDL without expressions was checked against the catalog as it was parsed.
    void Bind(TCreateIndex&) {}
    void Bind(TCreateSchema&) {}
    void Bind(TSequenceDef&) {}
    void Bind(TDrop&) {}
    void Bind(TTruncate&) {}
    void Bind(TRenameTable&) {}
    void Bind(TDeclareTable& declare);

    // --- names ---
    // Names this statement can see (columns of its tables, names it declares) and the column names it
    // refers to: SQLite matches names without regard to case, DB2 does not, so a reference that matches only
    // in another case is refused.
    std::set<std::string> FVisibleNames;
    std::vector<std::string> FColumnRefs;
    void CheckColumnCase() const;
    TTableInfo RequireTable(const TName& name);
    // Column references (as emitted) that name DECIMAL columns, and names of other columns: a comparison
    // whose left side lacks the decimal collation takes it from a decimal column on its right.
    std::map<std::string, TDb2Type> FDecimalRefs;
    std::set<std::string> FOtherColumns;
    bool IsDecimalRef(const std::string& sql) const {
        return FDecimalRefs.count(sql) && !FOtherColumns.count(sql);
    }
    // Column references (as emitted) of SMALLINT and INTEGER columns, and names of other columns.
    std::set<std::string> FInt32Refs, FOtherThanInt32;
    bool IsInt32Ref(const std::string& sql) const {
        return FInt32Refs.count(sql) && !FOtherThanInt32.count(sql);
    }
    TColumnTypes FColumnTypes;
    // The columns of a table under its correlation name, for the references that follow.
    void NoteColumns(const TTableInfo& table, const std::string& alias);
    // The select list comes before FROM: the tables FROM names directly are noted before it is bound.
    void NoteTablesAhead(const std::vector<TJoinedTable>& from);
    std::string SchemaOf(const TName& name) const { return name.Schema.empty() ? FSchema : name.Schema; }
    std::set<std::string> FCteNames;  // common table expressions named so far
    // The common table expression being bound, and whether its fullselect refers to itself.
    std::string FDefiningCte;
    bool FCteRecursive = false;
    // A recursive fullselect must combine its terms with UNION ALL (42925).
    void CheckRecursion(const TFullSelect& query) const;

    // --- queries ---
    void FullSelect(TFullSelect& query);
    void CommonTable(TCommonTable& cte);
    void Term(TSelectTerm& term);
    void Values(std::vector<std::vector<TExpr>>& rows);
    void SubSelect(TSubSelect& select);
    // Each distinct grouping expression once, at its first place, and the grouping sets by those places.
    void GroupBy(TSubSelect& select);
    void JoinedTable(TJoinedTable& tables);
    void TableRef(TTableRef& ref);
    void NamedTable(TTableRef& ref);
    // The select list of the first subselect (or VALUES) describes the statement's result columns.
    int FSelectDepth = 0;
    bool FTopSelectDone = false;
    // A result column that is a conversion has that conversion's type; an aggregate's is known after FROM.
    void NoteResultType(int column, const TExpr& value);
    // SUM, MIN and MAX of a decimal column describe as decimals; their tables are known only after FROM.
    std::vector<std::pair<int, std::string>> FAggregateColumns;
    void TypeAggregateColumns();

    // --- expressions ---
    void Expr(TExpr& e);
    void Window(TWindow& window);
    void ColumnRef(TExpr& e);
    void Sequence(TExpr& e);
    // Remembers what a bare parameter marker is assigned to, for SQLDescribeParam.
    void NoteParamTarget(const std::string& value, const TColumnInfo& target);

    // --- data change ---
    // The table an UPDATE, DELETE or MERGE changes, under its correlation name (the table's name where none
    // is written).
    TTableInfo ChangedTable(const TName& name, std::string& alias);
    // The columns INSERT names (none: every column), each once.
    static std::vector<const TColumnInfo*> Targets(const TTableInfo& table,
                                                   const std::vector<std::string>& names);
    // Values for every column of the table, in table order: the written ones assigned to the targets, the
    // others defaulted; with overridingUser, identity columns are generated whatever was written.
    std::vector<TAssignment> InsertRow(const TTableInfo& table,
                                       const std::vector<const TColumnInfo*>& targets,
                                       std::vector<TAssignment> written, bool overridingUser);
    // The assignments of SET, each column once.
    std::vector<TAssignment> SetList(const TTableInfo& table, std::vector<TAssignment> written);
    TAssignment TargetValue(const TColumnInfo& column, std::optional<TExpr> value);
    // The MERGE source row referred to directly: its correlation name and its values' texts by column.
    std::string FInlineAlias;
    std::map<std::string, std::string> FInlineSource;
    // Whether the MERGE source is one row of constants that can stand where its columns are referred to.
    static bool Inlinable(const TMerge& merge);
    static bool DecidedBeforeChanges(const std::vector<TMergeClause>& clauses, size_t last);
};

}  // namespace db2sql
