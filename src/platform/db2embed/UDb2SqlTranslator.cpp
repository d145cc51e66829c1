#include "UDb2SqlTranslator.h"

#include <algorithm>
#include <set>
#include <utility>

#include "UDb2Catalog.h"
#include "UDb2FunctionSupport.h"
#include "UDb2SqlTyping.h"

namespace db2sql {

namespace {

// A left-associative chain written out in one pass: each step wraps what came before in a prefix and
// a suffix, so rebuilding the whole text at every operator (quadratic in its length) is avoided.
class TChain {
  public:
    explicit TChain(std::string first) : FFirst(std::move(first)) {}
    void Wrap(std::string prefix, std::string suffix) {
        FPrefixes.push_back(std::move(prefix));
        FSuffix += suffix;
    }
    std::string Text() const {
        std::string out;
        for (auto it = FPrefixes.rbegin(); it != FPrefixes.rend(); ++it) out += *it;
        return out + FFirst + FSuffix;
    }

  private:
    std::string FFirst, FSuffix;
    std::vector<std::string> FPrefixes;
};

// A long chain of + and - (or of * and /) as calls of db2_sum that take many operands each: nested
// two-operand calls would soon exceed what SQLite's parser can nest.
std::string FlatSum(const std::string& first, const std::vector<std::pair<std::string, std::string>>& steps) {
    TChain chain(first);
    for (size_t from = 0; from < steps.size(); from += FlatSumOperands) {
        std::string rest;
        for (size_t i = from; i < std::min(steps.size(), from + FlatSumOperands); ++i)
            rest += ", '" + steps[i].first + "', " + steps[i].second;
        chain.Wrap("db2_sum(", rest + ")");
    }
    return chain.Text();
}

[[noreturn]] void NoRoutine(const std::string& name) {
    throw TDb2Error("42884", -440,
                    "No authorized routine named \"" + name +
                        "\" of type \"FUNCTION\" having compatible arguments was found.");
}

void NeedArgs(const TExpr& fn, size_t minArgs, size_t maxArgs) {
    if (fn.Args.size() < minArgs || fn.Args.size() > maxArgs) NoRoutine(fn.Name);
}

TDb2Type MakeType(EDb2Kind kind, int64_t length = 0, int scale = 0) {
    TDb2Type type;
    type.Kind = kind;
    type.Length = length;
    type.Scale = scale;
    return type;
}

// A column reference as emitted, "T"."C" or "C": whether it names the table, and the column's part.
bool IsQualified(const std::string& column) {
    return column.find("\".\"") != std::string::npos;
}

std::string ColumnName(const std::string& column) {
    size_t dot = column.rfind("\".\"");
    return dot == std::string::npos ? column : column.substr(dot + 2);
}

// A call of an aggregate function (MIN and MAX of several arguments are scalar).
bool IsAggregateCall(const TExpr& e) {
    static const std::set<std::string> aggregates = {"COUNT", "COUNT_BIG", "SUM",    "AVG",
                                                     "MIN",   "MAX",       "LISTAGG"};
    return e.Kind == EExpr::Function && !e.Window && aggregates.count(e.Name) &&
           !((e.Name == "MIN" || e.Name == "MAX") && e.Args.size() > 1);
}

// LISTAGG's result is at least VARCHAR(4000).
constexpr int64_t ListAggLength = 4000;

// MONTHS_BETWEEN's result, DECIMAL(31,15).
const TDb2Type MonthsBetweenType = MakeType(EDb2Kind::Decimal, 31, 15);

// A numeric constant, which a minus sign joins.
bool IsConstant(const TExpr& e) {
    return e.Leaf == TExpr::ELeaf::Number || e.Leaf == TExpr::ELeaf::LongNumber;
}

bool IsDecimalConstant(const TExpr& e) {
    return e.Leaf == TExpr::ELeaf::LongNumber ||
           (e.Leaf == TExpr::ELeaf::Number && e.Sql.find_first_of("eE") == std::string::npos &&
            e.Sql.find('.') != std::string::npos);
}

// DECIMAL(p, s) of a constant: every digit counts, those after the point make the scale.
TDb2Type ConstantType(const std::string& text) {
    size_t point = text.find('.');
    int digits = static_cast<int>(
        std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }));
    // A long constant comes quoted.
    size_t end = text.back() == '\'' ? text.size() - 1 : text.size();
    int scale = point == std::string::npos ? 0 : static_cast<int>(end - point - 1);
    return MakeType(EDb2Kind::Decimal, digits, scale);
}

// Integers take part in decimal arithmetic as DECIMAL(5,0), (11,0) or (19,0).
std::optional<TDb2Type> IntegerType(EDb2Kind kind) {
    if (kind == EDb2Kind::SmallInt) return MakeType(kind, 5);
    if (kind == EDb2Kind::Integer) return MakeType(kind, 11);
    if (kind == EDb2Kind::BigInt) return MakeType(kind, 19);
    return std::nullopt;
}

// The result type of a + - * or / step on exact operands.
TDb2Type StepType(const TDb2Type& a, const TDb2Type& b, const std::string& op) {
    if (a.Kind != EDb2Kind::Decimal && b.Kind != EDb2Kind::Decimal) {
        bool big = a.Kind == EDb2Kind::BigInt || b.Kind == EDb2Kind::BigInt;
        return *IntegerType(big ? EDb2Kind::BigInt : EDb2Kind::Integer);
    }
    int64_t p = a.Length, s = a.Scale, p2 = b.Length, s2 = b.Scale;
    if (op == "/") {
        int64_t scale = MaxPrecision - p + s - s2;
        if (scale < 0)
            throw TDb2Error("42911", -419,
                            "A decimal divide operation is not valid because the result would have "
                            "a negative scale.");
        return MakeType(EDb2Kind::Decimal, MaxPrecision, static_cast<int>(scale));
    }
    if (op == "*")
        return MakeType(EDb2Kind::Decimal, std::min<int64_t>(MaxPrecision, p + p2),
                        static_cast<int>(std::min<int64_t>(MaxPrecision, s + s2)));
    int64_t scale = std::max(s, s2);
    return MakeType(EDb2Kind::Decimal, std::min<int64_t>(MaxPrecision, std::max(p - s, p2 - s2) + scale + 1),
                    static_cast<int>(scale));
}

// Common tables visible while a fullselect is translated or measured.
class TCteScope {
  public:
    TCteScope(std::vector<const TCommonTable*>& stack, const std::vector<TCommonTable>& ctes)
        : FStack(stack), FSize(stack.size()) {
        for (const auto& cte : ctes) stack.push_back(&cte);
    }
    ~TCteScope() { FStack.resize(FSize); }
    TCteScope(const TCteScope&) = delete;
    TCteScope& operator=(const TCteScope&) = delete;

  private:
    std::vector<const TCommonTable*>& FStack;
    size_t FSize;
};

bool IsMultisetForm(const std::string& op) {
    return op == "EXCEPT ALL" || op == "INTERSECT ALL";
}

bool IsIntersect(const std::string& op) {
    return op.rfind("INTERSECT", 0) == 0;
}

// The tables of a FROM item, with joined tables in parentheses opened.
void CollectTables(const TJoinedTable& joined, std::vector<const TTableRef*>& out) {
    auto add = [&](const TTableRef& t) {
        if (t.Kind == TTableRef::EKind::Nested)
            CollectTables(*t.Nested, out);
        else
            out.push_back(&t);
    };
    add(joined.First);
    for (const auto& join : joined.Joins) add(join.Table);
}

// The text of a string constant's SQL.
std::string Unquoted(const std::string& sql) {
    std::string out;
    for (size_t i = 1; i + 1 < sql.size(); ++i) {
        out += sql[i];
        if (sql[i] == '\'') ++i;
    }
    return out;
}

bool IsCharacterString(const std::optional<TDb2Type>& type) {
    return type && (type->Kind == EDb2Kind::Char || type->Kind == EDb2Kind::VarChar ||
                    type->Kind == EDb2Kind::Graphic || type->Kind == EDb2Kind::VarGraphic);
}

// DB2 compares strings as if the shorter were padded with blanks: when one side is a string and the other a
// string too or of a type not known here.
bool PaddedComparison(const std::optional<TDb2Type>& a, const std::optional<TDb2Type>& b) {
    return (IsCharacterString(a) && (!b || IsCharacterString(b))) || (IsCharacterString(b) && !a);
}

// A string as the stored text of a date, time or timestamp. A timestamp keeps the fraction digits of the
// type and those beyond it that are not zero, so that text order is time order.
std::string DateTimeText(const std::string& text, const TDb2Type& type) {
    if (type.Kind == EDb2Kind::Date) return NormalizeDate(text);
    if (type.Kind == EDb2Kind::Time) return NormalizeTime(text);
    std::string ts = NormalizeTimestamp(text, 12);
    size_t lastDigit = ts.find_last_not_of('0');
    size_t digits = std::max<size_t>(type.Length, lastDigit > 19 ? lastDigit - 19 : 0);
    return digits == 0 ? ts.substr(0, 19) : ts.substr(0, 20 + digits);
}

// The length attribute of a string argument, -1 where it is not known here.
int64_t LengthAttribute(const std::optional<TDb2Type>& type) {
    return type && type->IsString() ? type->Length : -1;
}

}  // namespace

std::string TDb2SqlTranslator::Sql(const TExpr& e) const {
    if (FGrouping)
        if (auto regrouped = Regrouped(e)) return *regrouped;
    switch (e.Kind) {
        case EExpr::Leaf:
            return e.Sql;
        case EExpr::Subquery:
            return ScalarSubquery(*e.Query);
        case EExpr::Negate:
            return Negate(e);
        case EExpr::Sum:
        case EExpr::Product:
            return Chain(e);
        case EExpr::Predicate:
            return Predicate(e);
        case EExpr::And:
            return Joined(e.Args, " AND ");
        case EExpr::Or:
            return Joined(e.Args, " OR ");
        case EExpr::Not:
            return "NOT " + Sql(e.Args[0]);
        case EExpr::Exists:
            return "EXISTS (" + Sql(*e.Query) + ")";
        // Parentheses only where SQLite needs them: each level costs room on its parser's small stack.
        case EExpr::List:
            return e.Args.size() == 1 && IsTerm(e.Args[0]) ? Sql(e.Args[0])
                                                           : "(" + Joined(e.Args, ", ") + ")";
        case EExpr::Function:
            return e.Window ? Function(e) + " " + Window(*e.Window) : Function(e);
        case EExpr::Case:
            return InResultType(Case(e), e);
        case EExpr::Cast:
            return "db2_convert(" + Sql(e.Args[0]) + "," + KindArgs(e.Type) + ")";
    }
    return {};
}

bool TDb2SqlTranslator::Int32(const TExpr& e) {
    switch (e.Kind) {
        case EExpr::Leaf:
            return e.Int32;
        case EExpr::Negate:
            return Int32(e.Args[0]);
        case EExpr::Product:
            for (const auto& step : e.Steps)
                if (!Int32(step.Args[0])) return false;
            return Int32(e.Args[0]);
        case EExpr::Cast:
            return IsInt32Kind(e.Type.Kind);
        case EExpr::Function:
            return e.Name == "INTEGER" || e.Name == "INT" || e.Name == "SMALLINT";
        default:
            return false;
    }
}

bool TDb2SqlTranslator::IsExact(const TExpr& e) const {
    switch (e.Kind) {
        case EExpr::Negate:
            return !IsConstant(e.Args[0]);
        case EExpr::Sum:
            return e.Steps.back().Op != "||" && e.Steps.back().Args[0].Duration.empty();
        case EExpr::Product:
            return e.Steps.back().Op == "*" || DecimalType(e);
        case EExpr::Function:
            if (e.Window) return false;
            return e.Name == "SUM" || ((e.Name == "COALESCE" || e.Name == "VALUE" || e.Name == "NVL") &&
                                       ResultType(e).value_or(TDb2Type()).Kind == EDb2Kind::Decimal);
        case EExpr::Case:
            return ResultType(e).value_or(TDb2Type()).Kind == EDb2Kind::Decimal;
        default:
            return false;
    }
}

bool TDb2SqlTranslator::IsTerm(const TExpr& e) {
    switch (e.Kind) {
        case EExpr::Leaf:
        case EExpr::Subquery:
        case EExpr::Negate:
        case EExpr::Product:
        case EExpr::Exists:
        case EExpr::Case:
        case EExpr::Cast:
            return true;
        case EExpr::Sum:
            return e.Steps.back().Op != "||";
        case EExpr::Function:
            return !e.Window;
        case EExpr::List:
            return e.Args.size() == 1 && IsTerm(e.Args[0]);
        default:
            return false;
    }
}

std::string TDb2SqlTranslator::Joined(const std::vector<TExpr>& list, const char* separator) const {
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i > 0) out += separator;
        out += Sql(list[i]);
    }
    return out;
}

std::string TDb2SqlTranslator::Negate(const TExpr& e) const {
    const TExpr& operand = e.Args[0];
    std::string sql = Sql(operand);
    // A long constant travels as text: its sign goes inside the quotes.
    if (operand.Leaf == TExpr::ELeaf::LongNumber) return sql.insert(1, "-");
    if (operand.Leaf == TExpr::ELeaf::Number) return "-" + sql;
    if (auto type = DecimalType(operand)) return Decimal("db2_sub(0, " + sql + ")", *type);
    return "db2_sub(0, " + sql + ")";
}

std::optional<TDb2Type> TDb2SqlTranslator::ExactType(const TExpr& e) {
    switch (e.Kind) {
        case EExpr::Leaf:
            if (IsDecimalConstant(e)) {
                TDb2Type type = ConstantType(e.Sql);
                if (type.Length > MaxPrecision) return std::nullopt;
                return type;
            }
            if (e.Leaf == TExpr::ELeaf::Number && e.Sql.find_first_of("eE") == std::string::npos)
                return IntegerType(e.Int32 ? EDb2Kind::Integer : EDb2Kind::BigInt);
            if (e.Decimal) return e.Type;
            if (auto column = IntegerType(e.Type.Kind)) return column;
            if (e.Int32) return IntegerType(EDb2Kind::Integer);
            return std::nullopt;
        case EExpr::Negate:
            return ExactType(e.Args[0]);
        case EExpr::List:
            return e.Args.size() == 1 ? ExactType(e.Args[0]) : std::nullopt;
        case EExpr::Cast:
            return e.Type.Kind == EDb2Kind::Decimal ? e.Type : IntegerType(e.Type.Kind);
        case EExpr::Sum:
        case EExpr::Product:
            return ChainType(e);
        default:
            return std::nullopt;
    }
}

std::optional<TDb2Type> TDb2SqlTranslator::ChainType(const TExpr& e) {
    auto type = ExactType(e.Args[0]);
    for (const auto& step : e.Steps) {
        if (!type || step.Op == "||" || !step.Args[0].Duration.empty()) return std::nullopt;
        auto right = ExactType(step.Args[0]);
        if (!right) return std::nullopt;
        type = StepType(*type, *right, step.Op);
    }
    return type;
}

std::string TDb2SqlTranslator::DecimalOperand(const TExpr& e) const {
    if (e.Leaf == TExpr::ELeaf::Number && IsDecimalConstant(e)) return SqlQuote(e.Sql);
    if (e.Kind == EExpr::Negate && e.Args[0].Leaf == TExpr::ELeaf::Number && IsDecimalConstant(e.Args[0]))
        return SqlQuote("-" + e.Args[0].Sql);
    return Sql(e);
}

std::optional<TDb2Type> TDb2SqlTranslator::DurationType(const TExpr& e) const {
    if (e.Kind != EExpr::Sum || e.Steps.size() != 1 || e.Steps[0].Op != "-" ||
        !e.Steps[0].Args[0].Duration.empty())
        return std::nullopt;
    auto left = StaticType(e.Args[0]), right = StaticType(e.Steps[0].Args[0]);
    if (!left || !right || (right->Kind != left->Kind && !IsCharacterString(right))) return std::nullopt;
    if (left->Kind == EDb2Kind::Date) return MakeType(EDb2Kind::Decimal, 8);
    if (left->Kind == EDb2Kind::Timestamp) return MakeType(EDb2Kind::Decimal, 20, 6);
    return std::nullopt;
}

std::optional<TDb2Type> TDb2SqlTranslator::RoundedType(const TExpr& e) const {
    if ((e.Name != "ROUND" && e.Name != "TRUNCATE" && e.Name != "TRUNC") || e.Window) return std::nullopt;
    NeedArgs(e, 1, 2);
    auto type = ExactType(e.Args[0]);
    if (!type || type->Kind != EDb2Kind::Decimal) return type;
    if (e.Name == "ROUND") type->Length = std::min<int64_t>(MaxPrecision, type->Length + 1);
    return type;
}

std::string TDb2SqlTranslator::Chain(const TExpr& e) const {
    if (auto duration = DurationType(e)) {
        bool dates = duration->Scale == 0;
        auto operands =
            Sql(e.Args[0]) + ", " +
            Compared(e.Steps[0].Args[0], dates ? MakeType(EDb2Kind::Date) : MakeType(EDb2Kind::Timestamp, 6));
        return dates ? "db2_date_diff(" + operands + ")"
                     : Decimal("db2_timestamp_diff(" + operands + ")", *duration);
    }
    // Decimal arithmetic is exact, and its result has DB2's precision and scale (22003 beyond them). The
    // result is decimal text, which sorts and compares as a number only under the decimal collation.
    auto type = DecimalType(e);
    if (!type) return e.Kind == EExpr::Sum ? Sum(e, false) : Product(e, false);
    return Decimal(e.Kind == EExpr::Sum ? Sum(e, true) : Product(e, true), *type);
}

std::optional<TDb2Type> TDb2SqlTranslator::DecimalType(const TExpr& e) {
    auto type = ExactType(e);
    if (type && type->Kind == EDb2Kind::Decimal) return type;
    return std::nullopt;
}

std::string TDb2SqlTranslator::Decimal(const std::string& value, const TDb2Type& type) {
    return "db2_convert(" + value + "," + KindArgs(type) + ") COLLATE DB2DECIMAL";
}

std::string TDb2SqlTranslator::Sum(const TExpr& e, bool decimal) const {
    auto operand = [&](const TExpr& x) { return decimal ? DecimalOperand(x) : Sql(x); };
    std::string first = operand(e.Args[0]);
    TChain chain(first);
    bool int32 = Int32(e.Args[0]), onlySums = true;
    std::vector<std::pair<std::string, std::string>> sums;  // (operator, operand) of a chain of + and -
    for (const auto& step : e.Steps) {
        const TExpr& right = step.Args[0];
        std::string sql = operand(right);
        const std::string& op = step.Op;
        if (!right.Duration.empty() && op != "||")
            chain.Wrap("db2_addtime(",
                       ", " + std::string(op == "-" ? "-" : "") + "(" + sql + "), '" + right.Duration + "')");
        else if (op == "||")
            chain.Wrap("", " || " + sql);
        else {
            int32 = int32 && Int32(right);
            chain.Wrap(op == "+" ? "db2_add(" : "db2_sub(", ", " + sql + Int32Arg(int32) + ")");
            sums.emplace_back(op + (int32 ? "i" : ""), sql);
        }
        if (op == "||" || !right.Duration.empty()) int32 = onlySums = false;
    }
    return onlySums && sums.size() >= FlatSumFrom ? FlatSum(first, sums) : chain.Text();
}

std::string TDb2SqlTranslator::Product(const TExpr& e, bool decimal) const {
    auto operand = [&](const TExpr& x) { return decimal ? DecimalOperand(x) : Sql(x); };
    std::string first = operand(e.Args[0]);
    TChain chain(first);
    bool int32 = Int32(e.Args[0]);
    std::vector<std::pair<std::string, std::string>> products;  // (operator, operand) of the chain
    auto type = decimal ? ExactType(e.Args[0]) : std::nullopt;
    for (const auto& step : e.Steps) {
        std::string sql = operand(step.Args[0]);
        if (type) type = StepType(*type, *ExactType(step.Args[0]), step.Op);
        if (step.Op == "/" && type && type->Kind == EDb2Kind::Decimal) {
            std::string scale = std::to_string(type->Scale);
            chain.Wrap("db2_decdiv(", ", " + sql + ", " + scale + ")");
            products.emplace_back("/d" + scale, sql);
            continue;
        }
        int32 = int32 && Int32(step.Args[0]);
        // Division by zero is an error in DB2, not NULL.
        chain.Wrap(step.Op == "/" ? "db2_div(" : "db2_mul(", ", " + sql + Int32Arg(int32) + ")");
        products.emplace_back(step.Op + (int32 ? "i" : ""), sql);
    }
    return products.size() >= FlatSumFrom ? FlatSum(first, products) : chain.Text();
}

std::string TDb2SqlTranslator::Predicate(const TExpr& e) const {
    const TExpr& first = e.Args[0];
    std::string left = Sql(first);
    // What the left side is while it is still the first operand alone.
    auto leftType = StaticType(first);
    bool leftExact = IsExact(first);
    for (const auto& step : e.Steps) {
        const std::string& op = step.Op;
        std::string neg = step.Negate ? " NOT" : "";
        if (op == "IS NULL") {
            left += step.Negate ? " IS NOT NULL" : " IS NULL";
        } else if (op == "IS TRUE" || op == "IS FALSE") {
            left = (step.Negate ? "NOT " : "") +
                   ("coalesce(" + left + (op == "IS TRUE" ? ", 0) <> 0" : ", 1) = 0"));
        } else if (op == "BETWEEN") {
            std::string low = Compared(step.Args[0], leftType), high = Compared(step.Args[1], leftType);
            if (leftExact || IsExact(step.Args[0]) || IsExact(step.Args[1]))
                left = (step.Negate ? "NOT (" : "(") + DecimalComparison(left, ">=", low) + " AND " +
                       DecimalComparison(left, "<=", high) + ")";
            else
                left += std::string(IsCharacterString(leftType) ? " COLLATE RTRIM" : "") + neg + " BETWEEN " +
                        low + " AND " + high;
        } else if (op == "IN") {
            if (step.Subquery)
                left += neg + " IN (" + Sql(*step.Subquery) + ")";
            else if (leftExact)
                left = "CAST(" + left + " AS TEXT) COLLATE DB2DECIMAL" + neg + " IN (" +
                       Joined(step.Args, ", ") + ")";
            else
                left += std::string(IsCharacterString(leftType) ? " COLLATE RTRIM" : "") + neg + " IN (" +
                        InList(step.Args, leftType) + ")";
        } else if (op == "LIKE") {
            // DB2's LIKE is case-sensitive.
            left = (step.Negate ? "NOT " : "") + std::string("db2_like(") + left + ", " + Sql(step.Args[0]) +
                   (step.Args.size() > 1 ? ", " + Sql(step.Args[1]) : "") + ")";
        } else if (!step.Quantifier.empty()) {
            bool all = step.Quantifier == "ALL";
            std::string subquery = Sql(*step.Subquery);
            if (op == "=" && !all)
                left = left + " IN (" + subquery + ")";
            else if (op == "<>" && all)
                left = left + " NOT IN (" + subquery + ")";
            else {
                // x > ALL (s): no row of s where the comparison fails; x > ANY: some row where it holds.
                std::string col = step.Sql + ".\"c\"";
                std::string test = left + " " + op + " " + col;
                std::string with =
                    "(WITH " + step.Sql + "(\"c\") AS (" + subquery + ") SELECT 1 FROM " + step.Sql;
                left = all ? "NOT EXISTS " + with + " WHERE (" + test + ") IS NOT 1)"
                           : "EXISTS " + with + " WHERE " + test + ")";
            }
        } else {
            left = Comparison(left, &step == &e.Steps[0] ? &first : nullptr, op, step.Args[0]);
        }
        leftType.reset();
        leftExact = false;
    }
    return left;
}

std::string TDb2SqlTranslator::Comparison(std::string left, const TExpr* leftExpr, const std::string& op,
                                          const TExpr& rightExpr) const {
    auto leftType = leftExpr ? StaticType(*leftExpr) : std::nullopt;
    auto rightType = StaticType(rightExpr);
    std::string right = Compared(rightExpr, leftType);
    if (leftExpr && leftExpr->Leaf == TExpr::ELeaf::String) left = Compared(*leftExpr, rightType);
    if ((leftExpr && IsExact(*leftExpr)) || IsExact(rightExpr)) return DecimalComparison(left, op, right);
    if (PaddedComparison(leftType, rightType)) return left + " COLLATE RTRIM " + op + " " + right;
    if (rightExpr.Decimal && !(leftExpr && leftExpr->Decimal)) right += " COLLATE DB2DECIMAL";
    return left + " " + op + " " + right;
}

std::string TDb2SqlTranslator::Compared(const TExpr& operand, const std::optional<TDb2Type>& other) const {
    if (operand.Leaf != TExpr::ELeaf::String || !other || !other->IsDateTime()) return Sql(operand);
    return SqlQuote(DateTimeText(Unquoted(operand.Sql), *other));
}

std::string TDb2SqlTranslator::InList(const std::vector<TExpr>& list,
                                      const std::optional<TDb2Type>& left) const {
    std::string out;
    for (const auto& item : list) out += (out.empty() ? "" : ", ") + Compared(item, left);
    return out;
}

std::optional<TDb2Type> TDb2SqlTranslator::StaticType(const TExpr& e) const {
    switch (e.Kind) {
        case EExpr::Leaf:
            if (e.Leaf == TExpr::ELeaf::String)
                return MakeType(EDb2Kind::VarChar, static_cast<int64_t>(Unquoted(e.Sql).size()));
            if (e.Typed) return e.Type;
            return ExactType(e);
        case EExpr::List:
            return e.Args.size() == 1 ? StaticType(e.Args[0]) : std::nullopt;
        case EExpr::Cast:
            return e.Type;
        case EExpr::Function:
            return !e.Window ? FunctionType(e) : std::nullopt;
        case EExpr::Case:
            return ResultType(e);
        default:
            return ExactType(e);
    }
}

namespace {

bool IsNullConstant(const TExpr& e) {
    return e.Kind == EExpr::Leaf && e.Sql == "NULL";
}

// Whether values of type `from` take another form in type `to`, the result type of operands that include it.
bool ChangesIn(const TDb2Type& from, const TDb2Type& to) {
    switch (to.Kind) {
        case EDb2Kind::Decimal:
            return from.Kind != EDb2Kind::Decimal || from.Scale != to.Scale;
        case EDb2Kind::Double:
            return from.Kind != EDb2Kind::Double && from.Kind != EDb2Kind::Real;
        case EDb2Kind::Char:
        case EDb2Kind::Graphic:
            return from.Length != to.Length;
        default:
            return false;
    }
}

}  // namespace

std::optional<TDb2Type> TDb2SqlTranslator::ResultType(const TExpr& e, bool* converts) const {
    std::vector<const TExpr*> operands;
    if (e.Kind == EExpr::Case) {
        // After the operand, WHEN and THEN alternate; ELSE is last.
        for (size_t i = e.HasOperand ? 2 : 1; i < e.Args.size(); i += 2) operands.push_back(&e.Args[i]);
        if (e.HasElse) operands.push_back(&e.Args.back());
    } else {
        for (const auto& arg : e.Args) operands.push_back(&arg);
    }
    std::optional<TDb2Type> result;
    std::vector<TDb2Type> types;
    for (const TExpr* operand : operands) {
        if (IsNullConstant(*operand)) continue;
        auto type = StaticType(*operand);
        if (!type) return std::nullopt;
        types.push_back(*type);
        result = result ? CombinedType(*result, *type) : type;
        if (!result) return std::nullopt;
    }
    if (converts && result)
        *converts =
            std::any_of(types.begin(), types.end(), [&](const TDb2Type& t) { return ChangesIn(t, *result); });
    return result;
}

std::string TDb2SqlTranslator::InResultType(const std::string& sql, const TExpr& e) const {
    bool converts = false;
    auto type = ResultType(e, &converts);
    if (!converts) return sql;
    return type->Kind == EDb2Kind::Decimal ? Decimal(sql, *type)
                                           : "db2_convert(" + sql + "," + KindArgs(*type) + ")";
}

std::optional<TDb2Type> TDb2SqlTranslator::FunctionType(const TExpr& e) const {
    const std::string& name = e.Name;
    if (name == "VALUE" || name == "COALESCE" || name == "NVL") return ResultType(e);
    if (name == "NULLIF") return e.Args.size() == 2 ? StaticType(e.Args[0]) : std::nullopt;
    if (name == "SUM" || name == "AVG") return AggregateType(e);
    if (name == "ADD_MONTHS" || name == "LAST_DAY" || name == "NEXT_DAY") {
        auto type = e.Args.empty() ? std::nullopt : StaticType(e.Args[0]);
        bool dated = type && (type->Kind == EDb2Kind::Date || type->Kind == EDb2Kind::Timestamp);
        return dated ? type : std::nullopt;
    }
    if (name == "MONTHS_BETWEEN") return MonthsBetweenType;
    if (name == "TIMESTAMPDIFF") return MakeType(EDb2Kind::Integer);
    if (name == "GROUPING") return MakeType(EDb2Kind::SmallInt);
    if (name == "LISTAGG") {
        auto value = e.Args.empty() ? std::nullopt : StaticType(e.Args[0]);
        return MakeType(EDb2Kind::VarChar, std::max<int64_t>(ListAggLength, LengthAttribute(value)));
    }
    if (auto rounded = RoundedType(e)) return rounded;
    return Conversion(e);
}

std::optional<TDb2Type> TDb2SqlTranslator::AggregateType(const TExpr& e) const {
    auto arg = e.Args.size() == 1 ? StaticType(e.Args[0]) : std::nullopt;
    if (!arg) return std::nullopt;
    switch (arg->Kind) {
        case EDb2Kind::SmallInt:
        case EDb2Kind::Integer:
            return MakeType(EDb2Kind::Integer);
        case EDb2Kind::BigInt:
            return MakeType(EDb2Kind::BigInt);
        case EDb2Kind::Real:
        case EDb2Kind::Double:
            return MakeType(EDb2Kind::Double);
        case EDb2Kind::Decimal:
            return MakeType(
                EDb2Kind::Decimal, MaxPrecision,
                e.Name == "SUM" ? arg->Scale : static_cast<int>(MaxPrecision - arg->Length + arg->Scale));
        default:
            return std::nullopt;
    }
}

std::string TDb2SqlTranslator::ListAgg(const TExpr& e, const std::vector<std::string>& args) const {
    std::string out = "db2_listagg(" + args[0] + ", " + (args.size() > 1 ? args[1] : "''") + ", " +
                      (e.Distinct ? "1" : "0");
    static const std::vector<TOrderKey> unordered;
    for (const auto& key : e.WithinGroup ? e.WithinGroup->OrderBy : unordered) {
        bool decimal = IsExact(key.Key) || StaticType(key.Key).value_or(TDb2Type()).Kind == EDb2Kind::Decimal;
        int mode = (key.Desc ? ListAggDescending : 0) + (key.NullsFirst ? ListAggNullsFirst : 0) +
                   (decimal ? ListAggDecimal : 0);
        out += ", " + Sql(key.Key) + ", " + std::to_string(mode);
    }
    return out + ")";
}

std::string TDb2SqlTranslator::Aggregate(const TExpr& e, const std::string& arg) const {
    std::string distinct = e.Distinct ? "DISTINCT " : "";
    std::string call = e.Name + "(" + distinct + arg + ")";
    auto type = e.Window ? std::nullopt : AggregateType(e);
    if (!type || type->Kind == EDb2Kind::Double || (e.Name == "SUM" && type->Kind == EDb2Kind::Decimal))
        return call;
    if (e.Name == "SUM") return "db2_convert(" + call + "," + KindArgs(*type) + ")";
    std::string sum = "sum(" + distinct + arg + ")", count = "count(" + distinct + arg + ")";
    if (type->Kind == EDb2Kind::Decimal)
        return Decimal("db2_decdiv(" + sum + ", " + count + ", " + std::to_string(type->Scale) + ")", *type);
    // Integer division cuts toward zero, as DB2 cuts an integer average.
    return "(" + sum + " / " + count + ")";
}

std::string TDb2SqlTranslator::Case(const TExpr& e) const {
    std::string out = "CASE";
    size_t i = 0;
    if (e.HasOperand) out += " " + Sql(e.Args[i++]);
    for (const TExpr* c = &e;; i = 0) {
        size_t whens = c->Args.size() - i - (c->HasElse ? 1 : 0);
        for (size_t end = i + whens; i < end; i += 2)
            out += " WHEN " + Sql(c->Args[i]) + " THEN " + Sql(c->Args[i + 1]);
        if (!c->HasElse) break;
        const TExpr* other = &c->Args.back();
        while (other->Kind == EExpr::List && other->Args.size() == 1) other = &other->Args[0];
        // A searched CASE after ELSE of another adds its WHENs to it: each nested CASE takes much room on
        // SQLite's parser stack.
        if (!e.HasOperand && other->Kind == EExpr::Case && !other->HasOperand) {
            c = other;
            continue;
        }
        out += " ELSE " + Sql(c->Args.back());
        break;
    }
    return out + " END";
}

std::optional<TDb2Type> TDb2SqlTranslator::DescribedType(const TExpr& e) const {
    switch (e.Kind) {
        // A column describes as its table's, where SQLite knows the table; a sequence reference as the
        // sequence.
        case EExpr::Leaf:
            return e.Typed ? std::optional<TDb2Type>(e.Type) : std::nullopt;
        case EExpr::Cast:
            return e.Type;
        case EExpr::Function:
            return e.Window ? std::nullopt : FunctionType(e);
        case EExpr::Case:
            return ResultType(e);
        case EExpr::List:
            return e.Args.size() == 1 && IsTerm(e.Args[0]) ? DescribedType(e.Args[0]) : std::nullopt;
        case EExpr::Sum:
            if (auto duration = DurationType(e)) return duration;
            return DecimalType(e);
        case EExpr::Product:
            return DecimalType(e);
        case EExpr::Negate:
            return IsConstant(e.Args[0]) ? std::nullopt : DecimalType(e);
        default:
            return std::nullopt;
    }
}

std::optional<TDb2Type> TDb2SqlTranslator::Conversion(const TExpr& e) const {
    const std::string& name = e.Name;
    if (name == "DECIMAL" || name == "DEC" || name == "NUMERIC") {
        NeedArgs(e, 1, 3);
        auto number = [&](size_t i, int64_t fallback) {
            if (i >= e.Args.size()) return fallback;
            std::string text = Sql(e.Args[i]);
            auto v = ParseInteger(text);
            if (!v) throw SyntaxError(text, ",", "<integer>");
            return *v;
        };
        return MakeType(EDb2Kind::Decimal, number(1, 15), static_cast<int>(number(2, 0)));
    }
    if (e.Args.size() != 1) return std::nullopt;
    if (name == "SMALLINT") return MakeType(EDb2Kind::SmallInt);
    if (name == "INTEGER" || name == "INT") return MakeType(EDb2Kind::Integer);
    if (name == "BIGINT") return MakeType(EDb2Kind::BigInt);
    if (name == "DOUBLE" || name == "FLOAT" || name == "DOUBLE_PRECISION") return MakeType(EDb2Kind::Double);
    if (name == "REAL") return MakeType(EDb2Kind::Real);
    if (name == "DATE") return MakeType(EDb2Kind::Date);
    if (name == "TIME") return MakeType(EDb2Kind::Time);
    if (name == "TIMESTAMP") return MakeType(EDb2Kind::Timestamp, 6);
    return std::nullopt;
}

std::string TDb2SqlTranslator::Function(const TExpr& e) const {
    if (Pipeable(e)) return "(" + Pipe(e) + ")";
    std::vector<std::string> args;
    args.reserve(e.Args.size());
    for (const auto& arg : e.Args) args.push_back(Sql(arg));
    return Call(e, args);
}

int TDb2SqlTranslator::Depth(const TExpr& e) {
    int depth = 0;
    for (const auto& arg : e.Args) depth = std::max(depth, Depth(arg));
    for (const auto& step : e.Steps)
        for (const auto& arg : step.Args) depth = std::max(depth, Depth(arg));
    return depth + 1;
}

bool TDb2SqlTranslator::Pipeable(const TExpr& e) {
    // Aggregates must see their rows, and these functions skip or compare their arguments in ways a statement
    // of its own would not repeat.
    static const std::set<std::string> kept = {"VALUE",    "COALESCE", "NVL", "NULLIF",
                                               "GREATEST", "LEAST",    "MIN", "MAX"};
    return e.Kind == EExpr::Function && !e.Window && !e.Args.empty() && !IsAggregateCall(e) &&
           !kept.count(e.Name) && Depth(e) > PipeFrom;
}

// The deepest argument first, then "REGEXP db2_call(...)" applies the function to it in a statement of its
// own: SQLite's parser takes a chain of these at any length, nested calls only a few dozen deep.
std::string TDb2SqlTranslator::Pipe(const TExpr& e) const {
    size_t deepest = 0;
    for (size_t i = 1; i < e.Args.size(); ++i)
        if (Depth(e.Args[i]) > Depth(e.Args[deepest])) deepest = i;
    std::vector<std::string> params;
    std::string values;
    int passed = 1;
    for (size_t i = 0; i < e.Args.size(); ++i) {
        const TExpr& arg = e.Args[i];
        if (i == deepest) {
            params.push_back("?1");
        } else if (arg.Leaf == TExpr::ELeaf::Number || arg.Leaf == TExpr::ELeaf::String) {
            params.push_back(arg.Sql);
        } else {
            params.push_back("?" + std::to_string(++passed));
            values += ", " + Sql(arg);
        }
    }
    const TExpr& inner = e.Args[deepest];
    std::string first = Pipeable(inner) ? Pipe(inner) : "(" + Sql(inner) + ")";
    return first + " REGEXP db2_call(" + SqlQuote("SELECT " + Call(e, params)) + values + ")";
}

std::string TDb2SqlTranslator::Call(const TExpr& e, const std::vector<std::string>& args) const {
    if (e.Name == "TRIM" && !e.Option.empty())
        return e.Option + "(" + args[0] + (args.size() > 1 ? ", " + args[1] : "") + ")";
    if (e.Star) return "count(*)";
    if (auto type = Conversion(e)) {
        bool dateFunction =
            type->Kind == EDb2Kind::Date || (type->Kind == EDb2Kind::Timestamp && e.Name == "TIMESTAMP");
        return (dateFunction ? "db2_datetime(" : "db2_convert(") + args[0] + "," + KindArgs(*type) + ")";
    }
    if (auto type = RoundedType(e)) {
        std::string rounded = "db2_round(" + args[0] + ", " + (args.size() > 1 ? args[1] : "0") + ", " +
                              (e.Name == "ROUND" ? "0" : "1") + ")";
        return type->Kind == EDb2Kind::Decimal ? Decimal(rounded, *type)
                                               : "db2_convert(" + rounded + "," + KindArgs(*type) + ")";
    }
    return BuiltinFunction(e, args);
}

std::string TDb2SqlTranslator::BuiltinFunction(const TExpr& e, const std::vector<std::string>& args) const {
    const std::string& name = e.Name;
    auto joined = [&]() {
        std::string out;
        for (size_t i = 0; i < args.size(); ++i) out += (i > 0 ? ", " : "") + args[i];
        return out;
    };
    auto need = [&](size_t minArgs, size_t maxArgs) { NeedArgs(e, minArgs, maxArgs); };
    if (name == "COUNT" || name == "COUNT_BIG" || name == "SUM" || name == "AVG" || name == "MIN" ||
        name == "MAX") {
        if ((name == "MIN" || name == "MAX") && args.size() > 1) return name + "(" + joined() + ")";
        need(1, 1);
        if (name == "SUM" || name == "AVG") return Aggregate(e, args[0]);
        return name + "(" + (e.Distinct ? "DISTINCT " : "") + args[0] + ")";
    }
    if (name == "ROW_NUMBER" || name == "RANK" || name == "DENSE_RANK") return need(0, 0), name + "()";
    if (name == "LISTAGG") return need(1, 2), ListAgg(e, args);
    // Outside grouping sets every row is grouped by every grouping expression.
    if (name == "GROUPING") return need(1, 1), "0";
    if (name == "VALUE" || name == "COALESCE" || name == "NVL")
        return InResultType("coalesce(" + joined() + ")", e);
    if (name == "GREATEST" || name == "LEAST") return (name == "GREATEST" ? "max(" : "min(") + joined() + ")";
    if (name == "CONCAT") {
        need(2, 2);
        return "(" + args[0] + " || " + args[1] + ")";
    }
    if (name == "NULLIF") {
        need(2, 2);
        // The comparison DB2 makes: blank-padded strings, exact decimals.
        return "CASE WHEN " + Comparison(args[0], &e.Args[0], "=", e.Args[1]) + " THEN NULL ELSE " + args[0] +
               " END";
    }
    if (name == "MOD") {
        need(2, 2);
        return "(" + args[0] + " % " + args[1] + ")";
    }
    if (auto call = StringFunction(e, args)) return *call;
    if (name == "SUBSTRING") {
        need(2, 3);
        return "substr(" + joined() + ")";
    }
    if (name == "POSSTR") {
        need(2, 2);
        return "instr(" + joined() + ")";
    }
    if (name == "LOCATE" || name == "POSITION") {
        need(2, 3);
        return "db2_locate(" + joined() + ")";
    }
    if (name == "STRIP") return "trim(" + joined() + ")";
    if (name == "CEILING" || name == "CEIL") return "ceil(" + joined() + ")";
    if (name == "RAND") return "(abs(random()) / 9223372036854775807.0)";
    // Conversion functions with another number of arguments.
    static const std::set<std::string> conversions = {
        "SMALLINT", "INTEGER",          "INT",  "BIGINT", "DOUBLE",
        "FLOAT",    "DOUBLE_PRECISION", "REAL", "DATE",   "TIME"};
    if (conversions.count(name)) NoRoutine(name);
    if (name == "TIMESTAMP") {
        need(1, 2);
        return "db2_convert(" + args[0] + " || ' ' || " + args[1] + "," +
               std::to_string(static_cast<int>(EDb2Kind::Timestamp)) + ",6,0)";
    }
    if (name == "CHAR" || name == "VARCHAR") return "db2_char(" + joined() + ")";
    if (name == "LENGTH") return "db2_length(" + joined() + ")";
    if (name == "TIMESTAMP_FORMAT" || name == "TO_TIMESTAMP" || name == "TO_DATE")
        return "db2_timestamp_format(" + joined() + ")";
    if (name == "VARCHAR_FORMAT" || name == "TO_CHAR") return "db2_varchar_format(" + joined() + ")";
    if (name == "YEAR" || name == "MONTH" || name == "DAY" || name == "HOUR" || name == "MINUTE" ||
        name == "SECOND" || name == "MICROSECOND" || name == "DAYS" || name == "DAYOFWEEK" ||
        name == "DAYOFYEAR" || name == "QUARTER" || name == "WEEK" || name == "DAYNAME" ||
        name == "MONTHNAME" || name == "DAYOFWEEK_ISO")
        return need(1, 1), "db2_datepart('" + name + "', " + args[0] + ")";
    if (name == "IDENTITY_VAL_LOCAL") return "db2_identity_val_local()";
    if (name == "ADD_MONTHS" || name == "NEXT_DAY")
        return need(2, 2), "db2_month_date(" + joined() + ", '" + name + "')";
    if (name == "LAST_DAY") return need(1, 1), "db2_month_date(" + joined() + ", '" + name + "')";
    if (name == "MONTHS_BETWEEN")
        return need(2, 2), Decimal("db2_months_between(" + joined() + ")", MonthsBetweenType);
    if (name == "TIMESTAMPDIFF") return need(2, 2), "db2_timestampdiff(" + joined() + ")";
    // Functions SQLite has under the same meaning.
    static const std::set<std::string> builtin = {"ABS",  "ROUND", "FLOOR", "REPLACE", "LTRIM", "RTRIM",
                                                  "TRIM", "HEX",   "SQRT",  "POWER",   "SIGN",  "EXP",
                                                  "LN",   "LOG10", "INSTR", "RANDOM"};
    if (builtin.count(name)) return name + "(" + joined() + ")";
    if (name == "TRUNCATE" || name == "TRUNC") return "db2_truncate(" + joined() + ")";
    if (name == "REPEAT" || name == "SPACE" || name == "LPAD" || name == "RPAD")
        return "db2_" + name + "(" + joined() + ")";
    NoRoutine(name);
}

std::optional<std::string> TDb2SqlTranslator::StringFunction(const TExpr& e,
                                                             const std::vector<std::string>& args) const {
    const std::string& name = e.Name;
    auto need = [&](size_t minArgs, size_t maxArgs) { NeedArgs(e, minArgs, maxArgs); };
    std::string list;
    for (const auto& arg : args) list += (list.empty() ? "" : ", ") + arg;
    if (!e.Option.empty()) {
        std::string units = ", " + SqlQuote(e.Option);
        if (name == "CHAR" || name == "VARCHAR") return need(1, 1), "db2_char_format(" + list + units + ")";
        if (name == "LENGTH" || name == "CHARACTER_LENGTH" || name == "CHAR_LENGTH")
            return need(1, 1), "db2_length(" + list + units + ")";
        if (name == "SUBSTRING") return need(2, 3), "db2_substring(" + list + units + ")";
        if (name == "LOCATE")
            return need(2, 3), "db2_locate(" + list + (args.size() == 2 ? ", 1" : "") + units + ")";
        NoRoutine(name);
    }
    if (name == "SUBSTR") {
        need(2, 3);
        return "db2_substr(" + list + ", " + std::to_string(LengthAttribute(StaticType(e.Args[0]))) + ")";
    }
    if (name == "LEFT" || name == "RIGHT")
        return need(2, 2), (name == "LEFT" ? "db2_left(" : "db2_right(") + list + ")";
    if (name == "UCASE" || name == "UPPER") return need(1, 1), "db2_upper(" + list + ")";
    if (name == "LCASE" || name == "LOWER") return need(1, 1), "db2_lower(" + list + ")";
    if (name == "TRANSLATE") {
        need(1, 4);
        if (args.size() == 2) NoRoutine(name);
        return args.size() == 1 ? "db2_upper(" + list + ")" : "db2_translate(" + list + ")";
    }
    return std::nullopt;
}

// --- queries ---------------------------------------------------------------------------------

std::string JoinedNames(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& name : names) out += (out.empty() ? "" : ", ") + SqlIdent(name);
    return out;
}

std::string TDb2SqlTranslator::Sql(const TFullSelect& query) const {
    TCteScope scope(FCtes, query.With);
    std::string out;
    for (const auto& cte : query.With) {
        out += (out.empty() ? "WITH " : ", ") + SqlIdent(cte.Name);
        if (!cte.Columns.empty()) out += "(" + JoinedNames(cte.Columns) + ")";
        out += " AS (" + Sql(*cte.Query) + ")";
    }
    if (!out.empty()) out += " ";
    out += SetOperations(query);
    if (!query.OrderBy.empty()) out += " ORDER BY " + OrderBy(query.OrderBy);
    if (!query.Limit.empty() || !query.Offset.empty())
        out += " LIMIT " + (query.Limit.empty() ? "-1" : query.Limit);
    if (!query.Offset.empty()) out += " OFFSET " + query.Offset;
    return out;
}

std::string TDb2SqlTranslator::SetOperations(const TFullSelect& query) const {
    size_t width = SetOperationWidth(query);
    size_t next = 0;
    std::string out = IntersectGroup(query, next, width);
    while (next < query.Terms.size()) {
        const std::string& op = query.Terms[next].Op;
        size_t first = next;
        std::string right = IntersectGroup(query, next, width);
        // SQLite applies compound operators from left to right: a later intersection goes in a subquery.
        if (next - first > 1) right = "SELECT * FROM (" + right + ")";
        out = Combined(out, op, right, width);
    }
    return out;
}

// The term at next and those joined to it by INTERSECT; next moves past them.
std::string TDb2SqlTranslator::IntersectGroup(const TFullSelect& query, size_t& next, size_t width) const {
    std::string out = Term(query.Terms[next++]);
    while (next < query.Terms.size() && IsIntersect(query.Terms[next].Op)) {
        const TSelectTerm& term = query.Terms[next++];
        out = Combined(out, term.Op, Term(term), width);
    }
    return out;
}

std::string TDb2SqlTranslator::Combined(const std::string& left, const std::string& op,
                                        const std::string& right, size_t width) const {
    if (IsMultisetForm(op)) return MultisetOperation(left, op, right, width);
    return left + " " + op + " " + right;
}

// A row found m times on the left and n times on the right appears max(m - n, 0) times after EXCEPT ALL and
// min(m, n) times after INTERSECT ALL. Numbering the copies of each row on both sides lets SQLite's set forms
// answer that. Two branches that yield no rows give the result the left operand's columns: SQLite names the
// columns of a compound after its first SELECT and describes them after its last.
std::string TDb2SqlTranslator::MultisetOperation(const std::string& left, const std::string& op,
                                                 const std::string& right, size_t width) const {
    std::string seq = std::to_string(++FMultisetSeq);
    std::string named = SqlIdent("SQL$L" + seq), lhs = SqlIdent("SQL$A" + seq), rhs = SqlIdent("SQL$B" + seq);
    std::vector<std::string> positions;
    for (size_t i = 1; i <= width; ++i) positions.push_back(std::to_string(i));
    std::string columns = JoinedNames(positions);
    std::string numbered = "SELECT *, row_number() OVER (PARTITION BY " + columns + ") FROM ";
    std::string none = "SELECT * FROM " + named + " WHERE 0";
    return "SELECT * FROM (WITH " + named + " AS (" + left + "), " + lhs + "(" + columns +
           ") AS (SELECT * FROM " + named + "), " + rhs + "(" + columns + ") AS (" + right + ") " + none +
           " UNION ALL SELECT " + columns + " FROM (" + numbered + lhs +
           (op == "EXCEPT ALL" ? " EXCEPT " : " INTERSECT ") + numbered + rhs + ") UNION ALL " + none + ")";
}

// Only the multiset forms need the width: they number rows by every column.
size_t TDb2SqlTranslator::SetOperationWidth(const TFullSelect& query) const {
    if (std::none_of(query.Terms.begin(), query.Terms.end(),
                     [](const TSelectTerm& t) { return IsMultisetForm(t.Op); }))
        return 0;
    auto width = Width(query.Terms[0]);
    for (const auto& term : query.Terms) {
        auto other = Width(term);
        if (!width || !other)
            throw TDb2Error("42997", -270,
                            "Function not supported: EXCEPT ALL or INTERSECT ALL over a table "
                            "named outside the subquery.");
        if (*other != *width)
            throw TDb2Error("42826", -421,
                            "The operands of a set operator or a VALUES clause do not have the same "
                            "number of columns.");
    }
    return *width;
}

std::optional<size_t> TDb2SqlTranslator::Width(const TFullSelect& query) const {
    TCteScope scope(FCtes, query.With);
    return Width(query.Terms[0]);
}

std::optional<size_t> TDb2SqlTranslator::Width(const TSelectTerm& term) const {
    if (term.Kind == TSelectTerm::EKind::Values) return term.Rows[0].size();
    if (term.Kind == TSelectTerm::EKind::Nested) return Width(*term.Nested);
    size_t width = 0;
    for (const auto& item : term.Select.Items) {
        std::optional<size_t> n = 1;
        if (item.Kind == TSelectItem::EKind::All)
            n = TablesWidth(term.Select.From, "");
        else if (item.Kind == TSelectItem::EKind::TableAll)
            n = TablesWidth(term.Select.From, item.Table);
        if (!n) return std::nullopt;
        width += *n;
    }
    return width;
}

std::optional<size_t> TDb2SqlTranslator::TablesWidth(const std::vector<TJoinedTable>& from,
                                                     const std::string& alias) const {
    std::vector<const TTableRef*> tables;
    for (const auto& joined : from) CollectTables(joined, tables);
    size_t width = 0;
    for (const TTableRef* table : tables) {
        if (!alias.empty() && table->Alias != alias) continue;
        auto n = Width(*table);
        if (!n || !alias.empty()) return n;
        width += *n;
    }
    if (!alias.empty()) return std::nullopt;
    return width;
}

// A table of FROM other than joined tables in parentheses, which CollectTables opens.
std::optional<size_t> TDb2SqlTranslator::Width(const TTableRef& table) const {
    if (table.Kind == TTableRef::EKind::ValuesRow) return table.Values.size();
    if (!table.Columns.empty()) return table.Columns.size();
    if (table.Kind == TTableRef::EKind::Derived) return Width(*table.Query);
    for (auto it = FCtes.rbegin(); it != FCtes.rend(); ++it) {
        const TCommonTable& cte = **it;
        if (SqlIdent(cte.Name) != table.Name) continue;
        if (!cte.Columns.empty()) return cte.Columns.size();
        if (std::count(FCtesInWidth.begin(), FCtesInWidth.end(), &cte)) return std::nullopt;
        FCtesInWidth.push_back(&cte);
        auto width = Width(*cte.Query);
        FCtesInWidth.pop_back();
        return width;
    }
    return FCatalog.ColumnCount(table.Name);
}

namespace {

bool IsAggregate(const TSelectItem& item) {
    const TExpr& e = item.Value;
    return item.Kind == TSelectItem::EKind::Value && IsAggregateCall(e);
}

// A query that cannot return a second row: FETCH FIRST 1 ROW, one VALUES row, or aggregates without GROUP BY.
bool AtMostOneRow(const TFullSelect& query) {
    if (query.Limit == "1" || query.Limit == "0") return true;
    if (query.Terms.size() != 1) return false;
    const TSelectTerm& term = query.Terms[0];
    if (term.Kind == TSelectTerm::EKind::Values) return term.Rows.size() == 1;
    const TSubSelect& select = term.Select;
    return term.Kind == TSelectTerm::EKind::Select && select.GroupBy.empty() &&
           std::all_of(select.Items.begin(), select.Items.end(), IsAggregate);
}

}  // namespace

// DB2 refuses a scalar fullselect of more than one row, where SQLite would take the first: the rows are
// returned only when there is no second one. All columns pass, for a comparison of row values.
std::string TDb2SqlTranslator::ScalarSubquery(const TFullSelect& query) const {
    if (AtMostOneRow(query)) return "(" + Sql(query) + ")";
    static const std::string rows = SqlIdent("one$");
    return "(WITH " + rows + " AS (" + Sql(query) + ") SELECT * FROM " + rows +
           " WHERE NOT EXISTS (SELECT 1 FROM " + rows + " LIMIT 1 OFFSET 1) OR db2_raise('21000', -811, " +
           SqlQuote(
               "The result of a scalar fullselect, SELECT INTO statement, or VALUES INTO statement is more "
               "than one row.") +
           "))";
}

std::string TDb2SqlTranslator::Window(const TWindow& window) const {
    std::string out;
    if (!window.PartitionBy.empty()) out += "PARTITION BY " + List(window.PartitionBy);
    if (!window.OrderBy.empty())
        out += std::string(out.empty() ? "" : " ") + "ORDER BY " + OrderBy(window.OrderBy);
    return "OVER (" + out + ")";
}

std::string TDb2SqlTranslator::OrderBy(const std::vector<TOrderKey>& keys) const {
    std::string out;
    for (const auto& key : keys)
        out += (out.empty() ? "" : ", ") + Sql(key.Key) + (key.Desc ? " DESC" : " ASC") +
               (key.NullsFirst ? " NULLS FIRST" : " NULLS LAST");
    return out;
}

std::string TDb2SqlTranslator::Term(const TSelectTerm& term) const {
    switch (term.Kind) {
        case TSelectTerm::EKind::Nested:
            return "SELECT * FROM (" + Sql(*term.Nested) + ")";
        case TSelectTerm::EKind::Values:
            return Values(term.Rows);
        case TSelectTerm::EKind::Select:
            break;
    }
    return SubSelect(term.Select);
}

// DB2 names VALUES columns by position.
std::string TDb2SqlTranslator::Values(const std::vector<std::vector<TExpr>>& rows) const {
    std::string out = "SELECT ";
    for (size_t i = 1; i <= rows[0].size(); ++i)
        out += (i > 1 ? ", " : "") + SqlIdent("column" + std::to_string(i)) + " AS " +
               SqlIdent(std::to_string(i));
    out += " FROM (VALUES ";
    for (size_t i = 0; i < rows.size(); ++i) out += (i ? ", (" : "(") + List(rows[i]) + ")";
    return out + ")";
}

std::string TDb2SqlTranslator::SubSelect(const TSubSelect& select) const {
    // A subquery of a grouping set's select list has groups of its own.
    const TGroupingSet* outer = std::exchange(FGrouping, nullptr);
    std::string out = select.GroupingSets.empty()
                          ? Grouped(select, select.Distinct, List(select.GroupBy), nullptr)
                          : GroupingSets(select);
    FGrouping = outer;
    return out;
}

std::string TDb2SqlTranslator::Grouped(const TSubSelect& select, bool distinct, const std::string& groupBy,
                                       const TGroupingSet* grouping) const {
    std::string out = distinct ? "SELECT DISTINCT " : "SELECT ";
    FGrouping = grouping;
    for (size_t i = 0; i < select.Items.size(); ++i) {
        const TSelectItem& item = select.Items[i];
        if (i) out += ", ";
        if (item.Kind == TSelectItem::EKind::All)
            out += "*";
        else if (item.Kind == TSelectItem::EKind::TableAll)
            out += SqlIdent(item.Table) + ".*";
        else
            out += Sql(item.Value) + " AS " + SqlIdent(item.Name);
    }
    std::string having = select.Having ? " HAVING " + Sql(*select.Having) : "";
    FGrouping = nullptr;
    for (size_t i = 0; i < select.From.size(); ++i)
        out += (i ? ", " : " FROM ") + JoinedTables(select.From[i]);
    if (select.Where) out += " WHERE " + Sql(*select.Where);
    if (!groupBy.empty()) out += " GROUP BY " + groupBy;
    return out + having;
}

std::string TDb2SqlTranslator::GroupingSets(const TSubSelect& select) const {
    TGroupingSet set;
    for (const auto& e : select.GroupBy) {
        set.Exprs.push_back(Sql(e));
        set.Columns.push_back(e.Leaf == TExpr::ELeaf::Column ? ColumnName(e.Sql) : "");
    }
    std::string out;
    for (const auto& positions : select.GroupingSets) {
        set.Grouped.assign(set.Exprs.size(), false);
        std::string groupBy;
        for (size_t i : positions) {
            set.Grouped[i] = true;
            groupBy += (groupBy.empty() ? "" : ", ") + set.Exprs[i];
        }
        out += (out.empty() ? "" : " UNION ALL ") + Grouped(select, false, groupBy, &set);
    }
    return (select.Distinct ? "SELECT DISTINCT * FROM (" : "SELECT * FROM (") + out + ")";
}

std::optional<size_t> TDb2SqlTranslator::TGroupingSet::Find(const TExpr& e, const std::string& text) const {
    for (size_t i = 0; i < Exprs.size(); ++i) {
        if (Exprs[i] == text) return i;
        bool oneUnqualified = !IsQualified(text) || !IsQualified(Exprs[i]);
        if (e.Leaf == TExpr::ELeaf::Column && !Columns[i].empty() && oneUnqualified &&
            ColumnName(text) == Columns[i])
            return i;
    }
    return std::nullopt;
}

std::string TDb2SqlTranslator::Ungrouped(const TExpr& e) const {
    const TGroupingSet* grouping = std::exchange(FGrouping, nullptr);
    std::string text = Sql(e);
    FGrouping = grouping;
    return text;
}

std::optional<std::string> TDb2SqlTranslator::Regrouped(const TExpr& e) const {
    bool function = e.Kind == EExpr::Function && !e.Window;
    if (IsAggregateCall(e)) return Ungrouped(e);
    if (function && e.Name == "GROUPING") {
        NeedArgs(e, 1, 1);
        auto at = FGrouping->Find(e.Args[0], Ungrouped(e.Args[0]));
        if (!at)
            throw TDb2Error("42803", -119,
                            "An expression starting with \"GROUPING\" specified in a SELECT clause, HAVING "
                            "clause, or ORDER BY clause is not specified in the GROUP BY clause.");
        return FGrouping->Grouped[*at] ? "0" : "1";
    }
    std::string text = Ungrouped(e);
    auto at = FGrouping->Find(e, text);
    if (!at) return std::nullopt;
    return FGrouping->Grouped[*at] ? text : "NULL";
}

std::string TDb2SqlTranslator::JoinedTables(const TJoinedTable& tables) const {
    std::string out = Sql(tables.First);
    for (const auto& join : tables.Joins) {
        out += " " + join.Type + " " + Sql(join.Table);
        if (join.On) out += " ON " + Sql(*join.On);
    }
    return out;
}

std::string TDb2SqlTranslator::Sql(const TTableRef& table) const {
    std::string inner;
    switch (table.Kind) {
        case TTableRef::EKind::Table:
            return table.Name + " AS " + SqlIdent(table.Alias);
        case TTableRef::EKind::Nested:
            return "(" + JoinedTables(*table.Nested) + ")";
        case TTableRef::EKind::Derived:
            inner = Sql(*table.Query);
            break;
        case TTableRef::EKind::ValuesRow:
            inner = "SELECT ";
            for (size_t i = 0; i < table.Values.size(); ++i)
                inner += (i ? ", " : "") + Sql(table.Values[i]) + " AS " + SqlIdent(table.Names[i]);
            break;
    }
    // A column list renames the derived table's columns by position.
    if (!table.Cte.empty()) {
        std::string cte = SqlIdent(table.Cte);
        inner =
            "WITH " + cte + "(" + JoinedNames(table.Columns) + ") AS (" + inner + ") SELECT * FROM " + cte;
    }
    return "(" + inner + ") AS " + SqlIdent(table.Alias);
}

// --- data change ---------------------------------------------------------------------------

std::string TDb2SqlTranslator::Assigned(const std::string& value, const TColumnInfo& column) {
    return "db2_assign(" + value + "," + KindArgs(column.Type) + "," + SqlQuote(column.Name) + ")";
}

std::string TDb2SqlTranslator::Value(const TName& table, const TAssignment& assignment) const {
    const TColumnInfo& c = assignment.Column;
    if (assignment.Value) return Assigned(Sql(*assignment.Value), c);
    if (c.Identity != ' ')
        return "db2_nextval(" + SqlQuote(table.Schema) + "," + SqlQuote(table.Name) + "," + SqlQuote(c.Name) +
               ")";
    return c.DefaultSql.empty() ? "NULL" : Assigned(c.DefaultSql, c);
}

std::string TDb2SqlTranslator::Row(const TName& table, const std::vector<TAssignment>& row) const {
    std::string out;
    for (const auto& a : row) out += (out.empty() ? "" : ", ") + Value(table, a);
    return out;
}

std::string TDb2SqlTranslator::Sql(const TInsert& insert) const {
    std::string head = "INSERT INTO " + insert.Table.Sqlite() + " (" + JoinedNames(insert.Columns) + ") ";
    if (insert.Source) {
        const std::string& cte = insert.SourceCte;
        return "WITH " + cte + "(" + JoinedNames(insert.SourceColumns) + ") AS (" + Sql(*insert.Source) +
               ") " + head + "SELECT " + Row(insert.Table, insert.Rows[0]) + " FROM " + cte;
    }
    std::string rows;
    for (const auto& row : insert.Rows) rows += (rows.empty() ? "(" : ", (") + Row(insert.Table, row) + ")";
    return head + "VALUES " + rows;
}

std::string TDb2SqlTranslator::Sql(const TUpdate& update) const {
    std::string out = "UPDATE " + update.Table.Sqlite() + " AS " + SqlIdent(update.Alias) + " SET ";
    for (size_t i = 0; i < update.Set.size(); ++i)
        out += (i ? ", " : "") + SqlIdent(update.Set[i].Column.Name) + " = " +
               Value(update.Table, update.Set[i]);
    if (update.Where) out += " WHERE " + Sql(*update.Where);
    return out;
}

std::string TDb2SqlTranslator::Sql(const TDelete& del) const {
    std::string out = "DELETE FROM " + del.Table.Sqlite() + " AS " + SqlIdent(del.Alias);
    if (del.Where) out += " WHERE " + Sql(*del.Where);
    return out;
}

bool TDb2SqlTranslator::OneMatchedClauseBefore(const std::vector<TMergeClause>& clauses, size_t i) {
    auto matched = [](const TMergeClause& c) { return c.Matched; };
    auto first = std::find_if(clauses.begin(), clauses.begin() + i, matched);
    return std::count_if(clauses.begin(), clauses.begin() + i, matched) == 1 && !first->Condition;
}

void TDb2SqlTranslator::Merge(const TMerge& merge, TTranslation& t) const {
    std::string targetAlias = SqlIdent(merge.Alias);
    std::string target = merge.Table.Sqlite() + " AS " + targetAlias;
    std::string source = Sql(merge.Source);
    std::string fromSource = merge.Inlined ? "" : " FROM " + source;
    std::string on = Sql(merge.On);
    std::string earlierMatched, takes;
    // The joined form changes rows only after all of them are decided: not-matched rows are inserted
    // first, then each matched clause changes the target rows noted for it beforehand.
    std::vector<std::string> matchedChanges, inserts;
    int clause = 0;
    for (size_t i = 0; i < merge.Clauses.size(); ++i) {
        const TMergeClause& c = merge.Clauses[i];
        std::string condition = c.Condition ? "(" + Sql(*c.Condition) + ")" : "";
        if (c.Matched) {
            std::string where = "(" + on + ")";
            if (!condition.empty()) where += " AND " + condition;
            if (!earlierMatched.empty()) where += " AND NOT (" + earlierMatched + ")";
            std::string thisCondition = condition.empty() ? "1" : condition;
            takes += " WHEN " + thisCondition + " THEN " + std::to_string(++clause);
            std::string noted = merge.Inlined ? ""
                                              : " AND " + targetAlias +
                                                    ".rowid IN (SELECT rid FROM temp.db2_merge_rows "
                                                    "WHERE clause = " +
                                                    std::to_string(clause) + ")";
            if (c.Action == TMergeClause::EAction::Update) {
                std::string sets;
                for (const auto& a : c.Values)
                    sets +=
                        (sets.empty() ? "" : ", ") + SqlIdent(a.Column.Name) + " = " + Value(merge.Table, a);
                matchedChanges.push_back("UPDATE " + target + " SET " + sets + fromSource + " WHERE " +
                                         where + noted);
            } else {
                matchedChanges.push_back("DELETE FROM " + target + " WHERE EXISTS (SELECT 1" + fromSource +
                                         " WHERE " + where + ")" + noted);
            }
            if (merge.Inlined) t.Statements.push_back(matchedChanges.back());
            earlierMatched += (earlierMatched.empty() ? "" : " OR ") + thisCondition;
            continue;
        }
        std::string where = "NOT EXISTS (SELECT 1 FROM " + target + " WHERE " + on + ")";
        if (!condition.empty()) where += " AND " + condition;
        std::vector<std::string> columns;
        for (const auto& a : c.Values) columns.push_back(a.Column.Name);
        std::string insert = "INSERT INTO " + merge.Table.Sqlite() + " (" + JoinedNames(columns) +
                             ") SELECT " + Row(merge.Table, c.Values);
        if (merge.Inlined && !c.Condition && OneMatchedClauseBefore(merge.Clauses, i)) {
            // The one matched clause before takes every matched row: when it changed none, the row is new.
            // Deciding so also holds when that clause changed the columns the ON condition reads.
            t.SkipWhenChanged.insert(t.Statements.size());
            t.Statements.push_back(insert);
        } else if (merge.Inlined) {
            // An INSERT whose SELECT reads its own table copies the rows to a temporary table first: a
            // separate probe keeps the row path free of it.
            t.Probes.insert(t.Statements.size());
            t.Statements.push_back("SELECT " + where);
            t.Statements.push_back(insert);
        } else {
            inserts.push_back(insert + fromSource + " WHERE " + where);
        }
    }
    if (merge.Inlined) return;
    // A target row that more than one source row would update or delete fails the statement, first.
    if (!earlierMatched.empty() && !merge.SingleRowSource)
        t.Statements.push_back(
            "SELECT db2_raise('21506', -788, 'The same row of target table \"" + merge.Table.Text() +
            "\" was identified more than once for an update, delete or insert operation of "
            "the MERGE statement.') FROM " +
            target + ", " + source + " WHERE (" + on + ") AND (" + earlierMatched + ") GROUP BY " +
            targetAlias + ".rowid HAVING count(*) > 1 LIMIT 1");
    if (!matchedChanges.empty()) {
        t.Notes = {t.Statements.size(), t.Statements.size() + 1};
        t.Statements.push_back("DELETE FROM temp.db2_merge_rows");
        t.Statements.push_back("INSERT OR IGNORE INTO temp.db2_merge_rows (rid, clause) SELECT " +
                               targetAlias + ".rowid, CASE" + takes + " END FROM " + target + ", " + source +
                               " WHERE (" + on + ") AND (" + earlierMatched + ")");
    }
    t.Statements.insert(t.Statements.end(), inserts.begin(), inserts.end());
    t.Statements.insert(t.Statements.end(), matchedChanges.begin(), matchedChanges.end());
}

}  // namespace db2sql
