#pragma once
// The syntax tree of a DB2 expression, built by TDb2SqlParser and turned into SQLite text by
// TDb2SqlTranslator. Names and subqueries are resolved while parsing: their leaves hold SQLite text.
#include <string>
#include <vector>

#include "UDb2Values.h"

namespace db2sql {

enum class EExpr {
    Leaf,      // Sql: a constant, parameter, column, special register or parenthesized subquery
    Negate,    // -Args[0]
    Sum,       // Args[0] followed by Steps of + - || (CONCAT)
    Product,   // Args[0] followed by Steps of * /
    Predicate, // Args[0] followed by Steps of comparisons, IS, BETWEEN, IN and LIKE
    And,       // Args joined by AND
    Or,        // Args joined by OR
    Not,       // NOT Args[0]
    Exists,    // EXISTS (Sql)
    List,      // (Args[0], Args[1], ...)
    Function,  // Name(Args), see TExpr's function fields
    Case,      // CASE [Args[0]] WHEN ... THEN ... [ELSE ...] END, see HasOperand and HasElse
    Cast,      // CAST(Args[0] AS Type)
};

struct TExpr;

// One step of a chain: an operator and its right operands. In a predicate, Op is a comparison
// ("=", "<>", ...), "IS NULL", "IS TRUE", "IS FALSE", "BETWEEN", "IN" or "LIKE".
struct TStep {
    std::string Op;
    bool Negate = false;    // NOT BETWEEN, NOT IN, NOT LIKE, IS NOT ...
    std::string Quantifier; // ANY, SOME or ALL before a subquery
    std::string Subquery;   // the SQLite text of a subquery operand (quantified comparison, IN)
    std::string Sql;        // the name the translation gives a quantified comparison's subquery
    std::vector<TExpr> Args;
};

struct TExpr {
    EExpr Kind = EExpr::Leaf;
    std::string Sql;
    enum class ELeaf { Other, Number, LongNumber, String, Column } Leaf = ELeaf::Other;
    bool Int32 = false;   // a leaf known to be SMALLINT or INTEGER
    bool Decimal = false; // a column of a DECIMAL type
    std::string Duration; // a labeled duration's unit (DAYS, ...) after an operand
    std::vector<TExpr> Args;
    std::vector<TStep> Steps;
    // Functions: the name as written (folded), DISTINCT, COUNT(*), the SQLite function of TRIM's
    // LEADING/TRAILING/BOTH form, the window after OVER.
    std::string Name, Trim, Window;
    bool Distinct = false, Star = false;
    bool HasOperand = false, HasElse = false; // CASE
    TDb2Type Type;                            // CAST, and a DECIMAL column's type
};

} // namespace db2sql
