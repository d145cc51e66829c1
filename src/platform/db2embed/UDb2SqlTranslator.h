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

// DB2's largest decimal precision.
constexpr int MaxPrecision = 31;

// Names as SQLite identifiers, separated by commas.
std::string JoinedNames(const std::vector<std::string>& names);

class TDb2SqlTranslator {
public:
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
    // The type of an expression that is one CAST or conversion function, for describing result columns.
    std::optional<TDb2Type> ConversionType(const TExpr& e) const;

private:
    static bool Int32(const TExpr& e);
    // One call of an exact arithmetic function or SUM: a value that may be decimal text.
    static bool IsExact(const TExpr& e);
    // Text SQLite reads as one operand wherever it stands: a name, constant, call, CASE, ...
    static bool IsTerm(const TExpr& e);
    std::string Joined(const std::vector<TExpr>& list, const char* separator) const;
    // The type of an exact numeric operand: DECIMAL with its precision and scale, or an integer kind
    // with the precision DB2 gives it in decimal arithmetic; nullopt when not known to be exact.
    static std::optional<TDb2Type> ExactType(const TExpr& e);
    static std::optional<TDb2Type> ChainType(const TExpr& e);
    // An operand of decimal arithmetic: a decimal constant as text, so that no double rounds it.
    std::string DecimalOperand(const TExpr& e) const;
    std::string Chain(const TExpr& e) const;
    std::string Sum(const TExpr& e, bool decimal) const;
    std::string Product(const TExpr& e, bool decimal) const;
    std::string Negate(const TExpr& e) const;
    std::string Predicate(const TExpr& e) const;
    std::string Case(const TExpr& e) const;
    std::string Function(const TExpr& e) const;
    std::optional<TDb2Type> Conversion(const TExpr& e) const;
    std::string BuiltinFunction(const TExpr& e, const std::vector<std::string>& args) const;
    std::string ScalarSubquery(const TFullSelect& query) const;
    std::string Term(const TSelectTerm& term) const;
    std::string Values(const std::vector<std::vector<TExpr>>& rows) const;
    std::string SubSelect(const TSubSelect& select) const;
    std::string JoinedTables(const TJoinedTable& tables) const;
};

} // namespace db2sql
