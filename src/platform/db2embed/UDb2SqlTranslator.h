#pragma once
// Turns the syntax tree of a DB2 expression, query or data change into SQLite text: operators become the
// engine's typed functions, DB2 functions their SQLite counterparts. Recursion follows the tree, whose
// depth the parser bounds; chains are walked in one pass, so the work is linear in the expression's length.
#include <optional>
#include <string>

#include "UDb2Sql.h"
#include "UDb2SqlTree.h"

namespace db2sql {

// Chains of + and - this long become db2_sum calls of at most FlatSumOperands steps each (SQLite takes at
// most 127 arguments to a function).
constexpr size_t FlatSumFrom = 8, FlatSumOperands = 60;

// Calls nested deeper than this run as steps of a chain (see TDb2SqlTranslator::Pipe): SQLite's parser
// stack holds about 30 nested calls.
constexpr int PipeFrom = 8;

// DB2's largest decimal precision.
constexpr int MaxPrecision = 31;

// Names as SQLite identifiers, separated by commas.
std::string JoinedNames(const std::vector<std::string>& names);

class TDb2SqlTranslator {
  public:
    // The catalog gives the number of columns of tables that EXCEPT ALL and INTERSECT ALL number by.
    explicit TDb2SqlTranslator(TDb2Catalog& catalog) : FCatalog(catalog) {}
    std::string Sql(const TExpr& e) const;
    std::string Sql(const TFullSelect& query) const;
    std::string Sql(const TTableRef& table) const;
    std::string List(const std::vector<TExpr>& list) const { return Joined(list, ", "); }
    std::string OrderBy(const std::vector<TOrderKey>& keys) const;
    std::string Window(const TWindow& window) const;
    std::string Sql(const TInsert& insert) const;
    std::string Sql(const TUpdate& update) const;
    std::string Sql(const TDelete& del) const;
    // The statements of a MERGE, added to the unit t.
    void Merge(const TMerge& merge, TTranslation& t) const;
    // Whether the clauses of a MERGE before clause i hold one matched clause, which takes every matched row.
    static bool OneMatchedClauseBefore(const std::vector<TMergeClause>& clauses, size_t i);
    // Values of a data change: each assigned to its column's type, defaults of the table filled in.
    std::string Value(const TName& table, const TAssignment& assignment) const;
    std::string Row(const TName& table, const std::vector<TAssignment>& row) const;
    static std::string Assigned(const std::string& value, const TColumnInfo& column);
    // The type a result column describes as where the value alone does not tell: a CAST, a conversion
    // function or exact decimal arithmetic.
    std::optional<TDb2Type> DescribedType(const TExpr& e) const;
    // The type DB2 gives an expression, where the engine knows it before running the statement.
    std::optional<TDb2Type> StaticType(const TExpr& e) const;

  private:
    TDb2Catalog& FCatalog;
    // Common tables of the fullselects being translated, innermost last, and those whose width is being
    // worked out (a recursive one refers to itself).
    mutable std::vector<const TCommonTable*> FCtes;
    mutable std::vector<const TCommonTable*> FCtesInWidth;
    mutable int FMultisetSeq = 0;
    static bool Int32(const TExpr& e);
    // One call of an exact arithmetic function or SUM, or a CASE or COALESCE of DECIMAL type: a value that
    // may be decimal text.
    bool IsExact(const TExpr& e) const;
    // Text SQLite reads as one operand wherever it stands: a name, constant, call, CASE, ...
    static bool IsTerm(const TExpr& e);
    std::string Joined(const std::vector<TExpr>& list, const char* separator) const;
    // The type of an exact numeric operand: DECIMAL with its precision and scale, or an integer kind
    // with the precision DB2 gives it in decimal arithmetic; nullopt when not known to be exact.
    static std::optional<TDb2Type> ExactType(const TExpr& e);
    static std::optional<TDb2Type> ChainType(const TExpr& e);
    // The type of exact arithmetic with a DECIMAL result, and its value as decimal text of that type.
    static std::optional<TDb2Type> DecimalType(const TExpr& e);
    static std::string Decimal(const std::string& value, const TDb2Type& type);
    // An operand of decimal arithmetic: a decimal constant as text, so that no double rounds it.
    std::string DecimalOperand(const TExpr& e) const;
    std::string Chain(const TExpr& e) const;
    // date - date (or string): a date duration, DECIMAL(8,0); timestamp - timestamp (or string): a
    // timestamp duration, DECIMAL(20,6).
    std::optional<TDb2Type> DurationType(const TExpr& e) const;
    // ROUND and TRUNCATE of an exact number keep its type (ROUND one digit more for a DECIMAL).
    std::optional<TDb2Type> RoundedType(const TExpr& e) const;
    std::string Sum(const TExpr& e, bool decimal) const;
    std::string Product(const TExpr& e, bool decimal) const;
    std::string Negate(const TExpr& e) const;
    std::string Predicate(const TExpr& e) const;
    // left op right, left given as SQLite text, and as its tree while it is a single operand (else nullptr).
    std::string Comparison(std::string left, const TExpr* leftExpr, const std::string& op,
                           const TExpr& rightExpr) const;
    // An operand of a comparison with a value of type `other`: a string constant compared with a date, time
    // or timestamp becomes that value's stored text.
    std::string Compared(const TExpr& operand, const std::optional<TDb2Type>& other) const;
    std::string InList(const std::vector<TExpr>& list, const std::optional<TDb2Type>& left) const;
    std::string Case(const TExpr& e) const;
    // The type DB2 derives for the result of CASE or COALESCE (VALUE, NVL) from its result operands; nullopt
    // where the type of one is not known here. *converts: whether some operand's values change in it.
    std::optional<TDb2Type> ResultType(const TExpr& e, bool* converts = nullptr) const;
    // The SQLite text of a CASE or COALESCE with its values in the result type.
    std::string InResultType(const std::string& sql, const TExpr& e) const;
    // The type of a function's result where its arguments' types decide it.
    std::optional<TDb2Type> FunctionType(const TExpr& e) const;
    // SUM and AVG: integers stay integers and overflow as such, AVG of a DECIMAL keeps its digits.
    std::optional<TDb2Type> AggregateType(const TExpr& e) const;
    std::string Aggregate(const TExpr& e, const std::string& arg) const;
    // LISTAGG as db2_listagg, with its sort keys and how each sorts.
    std::string ListAgg(const TExpr& e, const std::vector<std::string>& args) const;
    std::string Function(const TExpr& e) const;
    // Nesting depth of an expression's tree.
    static int Depth(const TExpr& e);
    // A call nested deeper than PipeFrom that can run as a step of its own (see Pipe).
    static bool Pipeable(const TExpr& e);
    std::string Pipe(const TExpr& e) const;
    // The SQLite text of a function applied to arguments given as SQLite text.
    std::string Call(const TExpr& e, const std::vector<std::string>& args) const;
    std::optional<TDb2Type> Conversion(const TExpr& e) const;
    std::string BuiltinFunction(const TExpr& e, const std::vector<std::string>& args) const;
    // String functions whose results depend on the argument's length attribute or on string units.
    std::optional<std::string> StringFunction(const TExpr& e, const std::vector<std::string>& args) const;
    std::string ScalarSubquery(const TFullSelect& query) const;
    std::string Term(const TSelectTerm& term) const;
    // The terms with their operators, INTERSECT binding tighter than UNION and EXCEPT.
    std::string SetOperations(const TFullSelect& query) const;
    std::string IntersectGroup(const TFullSelect& query, size_t& next, size_t width) const;
    std::string Combined(const std::string& left, const std::string& op, const std::string& right,
                         size_t width) const;
    std::string MultisetOperation(const std::string& left, const std::string& op, const std::string& right,
                                  size_t width) const;
    // The number of result columns; nullopt where a name cannot be resolved here.
    std::optional<size_t> Width(const TFullSelect& query) const;
    std::optional<size_t> Width(const TSelectTerm& term) const;
    std::optional<size_t> Width(const TTableRef& table) const;
    // The width of every table of FROM, or of the one with the correlation name.
    std::optional<size_t> TablesWidth(const std::vector<TJoinedTable>& from, const std::string& alias) const;
    size_t SetOperationWidth(const TFullSelect& query) const;
    std::string Values(const std::vector<std::vector<TExpr>>& rows) const;
    std::string SubSelect(const TSubSelect& select) const;
    // A subselect grouped by groupBy (SQLite text, may be empty); with a grouping set, its select list and
    // HAVING see that set's groups.
    struct TGroupingSet {
        std::vector<std::string> Exprs;    // the grouping expressions' texts
        std::vector<std::string> Columns;  // of those that are columns, the column's name, else ""
        std::vector<bool> Grouped;         // whether this set groups by each
        // The position of the grouping expression that e (of this text) is: the same text, or a column of the
        // same name where one of the two is not qualified.
        std::optional<size_t> Find(const TExpr& e, const std::string& text) const;
    };
    std::string Grouped(const TSubSelect& select, bool distinct, const std::string& groupBy,
                        const TGroupingSet* grouping) const;
    // ROLLUP, CUBE and GROUPING SETS: the rows of each grouping set, one after the other.
    std::string GroupingSets(const TSubSelect& select) const;
    // The grouping set that the expressions being translated see.
    mutable const TGroupingSet* FGrouping = nullptr;
    // The text of e where the grouping set changes it: NULL for a grouping expression the set does not group
    // by, GROUPING's 0 or 1, an aggregate whose arguments see the rows.
    std::optional<std::string> Regrouped(const TExpr& e) const;
    // The text of e as the rows see it, outside any grouping set.
    std::string Ungrouped(const TExpr& e) const;
    std::string JoinedTables(const TJoinedTable& tables) const;
};

}  // namespace db2sql
