#include "UDb2SqlParser.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>

#include "UDb2Error.h"

namespace db2sql {

// --- expressions ------------------------------------------------------------------------------

std::string TDb2SqlParser::ExprList()
{
    std::string out;
    do out += (out.empty() ? "" : ", ") + Expr(); while (AcceptOp(","));
    return out;
}

std::string TDb2SqlParser::Expr()
{
    TNesting nesting(*this);
    std::string out = AndExpr();
    while (AcceptKw("OR")) out += " OR " + AndExpr();
    return out;
}

std::string TDb2SqlParser::AndExpr()
{
    std::string out = NotExpr();
    while (AcceptKw("AND")) out += " AND " + NotExpr();
    return out;
}

std::string TDb2SqlParser::NotExpr()
{
    if (AcceptKw("NOT")) {
        TNesting nesting(*this);
        return "NOT " + NotExpr();
    }
    return Predicate();
}

std::string TDb2SqlParser::Predicate()
{
    if (AcceptKw("EXISTS")) {
        ExpectOp("(");
        std::string sub = FullSelect();
        ExpectOp(")");
        return "EXISTS (" + sub + ")";
    }
    size_t leftStart = FPos;
    std::string left = Additive();
    bool leftIsString = FPos == leftStart + 1 && FTokens[leftStart].Type == ETok::String;
    while (true) {
        static const char* const compare[] = {"=", "<>", "<", ">", "<=", ">="};
        bool matched = false;
        for (const char* op : compare) {
            if (!IsOp(op)) continue;
            ++FPos;
            matched = true;
            if (IsKw("ANY") || IsKw("SOME") || IsKw("ALL")) {
                bool all = IsKw("ALL");
                ++FPos;
                ExpectOp("(");
                std::string sub = FullSelect();
                ExpectOp(")");
                std::string o = op;
                if (o == "=" && !all) left = left + " IN (" + sub + ")";
                else if (o == "<>" && all) left = left + " NOT IN (" + sub + ")";
                else {
                    // x > ALL (s): no row of s where the comparison fails; x > ANY: some row where it holds.
                    std::string cte = SqlIdent("Q$" + std::to_string(++FAliasSeq));
                    std::string col = cte + ".\"c\"";
                    std::string test = left + " " + o + " " + col;
                    left = all ? "NOT EXISTS (WITH " + cte + "(\"c\") AS (" + sub + ") SELECT 1 FROM " + cte +
                                     " WHERE (" + test + ") IS NOT 1)"
                               : "EXISTS (WITH " + cte + "(\"c\") AS (" + sub + ") SELECT 1 FROM " + cte +
                                     " WHERE " + test + ")";
                }
            } else {
                size_t rightStart = FPos;
                std::string right = Additive();
                bool rightIsString = FPos == rightStart + 1 && FTokens[rightStart].Type == ETok::String;
                if (leftIsString && rightIsString) {
                    // Two constants compare as DB2 compares strings: the shorter padded with blanks.
                    left = left + " COLLATE RTRIM " + op + " " + right;
                } else if (IsExactArithmetic(left) || IsExactArithmetic(right)) {
                    left = DecimalComparison(left, op, right);
                } else {
                    if (IsDecimalRef(right) && !IsDecimalRef(left)) right += " COLLATE DB2DECIMAL";
                    left = left + " " + op + " " + right;
                }
            }
            break;
        }
        leftIsString = leftIsString && !matched;
        if (matched) continue;
        if (AcceptKw("IS")) {
            bool negate = AcceptKw("NOT");
            if (AcceptKw("NULL")) left += negate ? " IS NOT NULL" : " IS NULL";
            else if (AcceptKw("TRUE")) left = (negate ? "NOT " : "") + ("coalesce(" + left + ", 0) <> 0");
            else if (AcceptKw("FALSE")) left = (negate ? "NOT " : "") + ("coalesce(" + left + ", 1) = 0");
            else Fail("NULL");
            continue;
        }
        bool negate = false;
        if (IsKw("NOT") && (IsKw("BETWEEN", 1) || IsKw("IN", 1) || IsKw("LIKE", 1))) {
            ++FPos;
            negate = true;
        }
        std::string neg = negate ? " NOT" : "";
        if (AcceptKw("BETWEEN")) {
            std::string low = Additive();
            ExpectKw("AND");
            std::string high = Additive();
            if (IsExactArithmetic(left) || IsExactArithmetic(low) || IsExactArithmetic(high))
                left = (negate ? "NOT (" : "(") + DecimalComparison(left, ">=", low) + " AND " +
                       DecimalComparison(left, "<=", high) + ")";
            else left += neg + " BETWEEN " + low + " AND " + high;
        } else if (AcceptKw("IN")) {
            ExpectOp("(");
            if (IsKw("SELECT") || IsKw("WITH") || IsKw("VALUES")) left += neg + " IN (" + FullSelect() + ")";
            else if (IsExactArithmetic(left))
                left = "CAST(" + left + " AS TEXT) COLLATE DB2DECIMAL" + neg + " IN (" + ExprList() + ")";
            else left += neg + " IN (" + ExprList() + ")";
            ExpectOp(")");
        } else if (AcceptKw("LIKE")) {
            // DB2's LIKE is case-sensitive.
            std::string pattern = Additive();
            std::string escape = AcceptKw("ESCAPE") ? Additive() : "";
            left = (negate ? "NOT " : "") + std::string("db2_like(") + left + ", " + pattern +
                   (escape.empty() ? "" : ", " + escape) + ")";
        } else {
            if (negate) Fail("IN");
            break;
        }
    }
    return left;
}

// A left-associative chain written out in one pass: each step wraps what came before in a prefix and
// a suffix, so rebuilding the whole text at every operator (quadratic in its length) is avoided.
class TChain {
public:
    explicit TChain(std::string first) : FFirst(std::move(first)) {}
    void Wrap(std::string prefix, std::string suffix)
    {
        FPrefixes.push_back(std::move(prefix));
        FSuffix += suffix;
    }
    std::string Text() const
    {
        std::string out;
        for (auto it = FPrefixes.rbegin(); it != FPrefixes.rend(); ++it) out += *it;
        return out + FFirst + FSuffix;
    }

private:
    std::string FFirst, FSuffix;
    std::vector<std::string> FPrefixes;
};

std::string TDb2SqlParser::Additive()
{
    TOperand first = Multiplicative();
    TChain chain(first.Sql);
    bool int32 = first.Int32, onlySums = true;
    std::vector<std::pair<std::string, std::string>> sums; // (operator, operand) of a chain of + and -
    while (true) {
        std::string op;
        if (IsOp("+") || IsOp("-") || IsOp("||")) op = FTokens[FPos++].Text;
        else if (AcceptKw("CONCAT")) op = "||";
        else break;
        TOperand right = Multiplicative();
        if (!right.Duration.empty() && op != "||")
            chain.Wrap("db2_addtime(", ", " + std::string(op == "-" ? "-" : "") + "(" + right.Sql + "), '" +
                                           right.Duration + "')");
        else if (op == "||") chain.Wrap("", " || " + right.Sql);
        else {
            int32 = int32 && right.Int32;
            chain.Wrap(op == "+" ? "db2_add(" : "db2_sub(", ", " + right.Sql + Int32Arg(int32) + ")");
            sums.emplace_back(op + (int32 ? "i" : ""), right.Sql);
        }
        if (op == "||" || !right.Duration.empty()) int32 = onlySums = false;
    }
    if (!first.Duration.empty()) Fail("+");
    return onlySums && sums.size() >= FlatSumFrom ? FlatSum(first.Sql, sums) : chain.Text();
}

// A long chain of + and - (or of *) as calls of db2_sum that take many operands each: nested two-operand
// calls would soon exceed what SQLite's parser can nest.
std::string TDb2SqlParser::FlatSum(const std::string& first, const std::vector<std::pair<std::string, std::string>>& sums)
{
    TChain chain(first);
    for (size_t from = 0; from < sums.size(); from += FlatSumOperands) {
        std::string rest;
        for (size_t i = from; i < std::min(sums.size(), from + FlatSumOperands); ++i)
            rest += ", '" + sums[i].first + "', " + sums[i].second;
        chain.Wrap("db2_sum(", rest + ")");
    }
    return chain.Text();
}

TDb2SqlParser::TOperand TDb2SqlParser::Multiplicative()
{
    TOperand left = Unary();
    if (!IsOp("*") && !IsOp("/")) return left;
    std::string first = left.Sql;
    TChain chain(std::move(left.Sql));
    bool int32 = left.Int32, onlyProducts = true;
    std::vector<std::pair<std::string, std::string>> products; // (operator, operand) of a chain of *
    while (IsOp("*") || IsOp("/")) {
        std::string op = FTokens[FPos++].Text;
        TOperand right = Unary();
        int32 = int32 && right.Int32;
        // Division by zero is an error in DB2, not NULL.
        chain.Wrap(op == "/" ? "db2_div(" : "db2_mul(", ", " + right.Sql + Int32Arg(int32) + ")");
        onlyProducts = onlyProducts && op == "*";
        products.emplace_back(op + (int32 ? "i" : ""), right.Sql);
    }
    bool flat = onlyProducts && products.size() >= FlatSumFrom;
    return {flat ? FlatSum(first, products) : chain.Text(), left.Duration, int32};
}

TDb2SqlParser::TOperand TDb2SqlParser::Unary()
{
    if (IsOp("-") || IsOp("+")) {
        TNesting nesting(*this);
        if (AcceptOp("+")) return Unary();
        ++FPos;
        bool literal = Peek().Type == ETok::Number;
        TOperand o = Unary();
        // A long constant travels as text: its sign goes inside the quotes.
        if (literal && o.Sql[0] == '\'') o.Sql.insert(1, "-");
        else o.Sql = literal ? "-" + o.Sql : "db2_sub(0, " + o.Sql + ")";
        return o;
    }
    TOperand o = Primary();
    // Labeled durations: 3 DAYS, 1 MONTH, ...
    static const char* const units[] = {"YEAR", "YEARS", "MONTH", "MONTHS", "DAY", "DAYS", "HOUR", "HOURS",
                                        "MINUTE", "MINUTES", "SECOND", "SECONDS", "MICROSECOND", "MICROSECONDS"};
    for (const char* unit : units) {
        if (IsKw(unit)) {
            std::string u = unit;
            if (u.back() != 'S') u += "S";
            o.Duration = u;
            ++FPos;
            break;
        }
    }
    return o;
}

TDb2SqlParser::TOperand TDb2SqlParser::Primary()
{
    const TToken& t = Peek();
    switch (t.Type) {
    case ETok::Number: {
        ++FPos;
        // Decimal constants longer than a double holds travel as text so that their digits stay exact.
        size_t digits = std::count_if(t.Text.begin(), t.Text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
        if (t.Text.find_first_of("eE") != std::string::npos && std::isinf(std::strtod(t.Text.c_str(), nullptr)))
            throw TDb2Error("42820", -405, "The numeric literal \"" + t.Text +
                                               "\" is not valid because its value is out of range.");
        if (digits > 15 && t.Text.find_first_of("eE") == std::string::npos &&
            (t.Text.find('.') != std::string::npos || digits > 18))
            return {SqlQuote(t.Text), ""};
        auto value = t.Text.find_first_of(".eE") == std::string::npos ? ParseInteger(t.Text) : std::nullopt;
        return {t.Text, "", value && *value >= INT32_MIN && *value <= INT32_MAX};
    }
    case ETok::String:
        ++FPos;
        return {SqlQuote(t.Text), ""};
    case ETok::HexString:
        ++FPos;
        if (t.Text.size() % 2 || t.Text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            throw TDb2Error("42606", -110, "Invalid hexadecimal constant beginning \"" + t.Text + "\".");
        return {"X'" + t.Text + "'", ""};
    case ETok::Param:
        ++FPos;
        return {"?" + std::to_string(++FParams), ""};
    case ETok::Op:
        if (AcceptOp("(")) {
            if (IsKw("SELECT") || IsKw("WITH") || IsKw("VALUES")) {
                std::string sub = FullSelect();
                ExpectOp(")");
                return {"(" + sub + ")", ""};
            }
            std::string inner = ExprList();
            ExpectOp(")");
            return {"(" + inner + ")", ""};
        }
        Fail("<expression>");
    case ETok::End:
        Fail("<expression>");
    case ETok::QIdent: {
        ++FPos;
        std::string ref = ColumnRef(t.Text);
        return {ref, "", IsInt32Ref(ref)};
    }
    case ETok::Ident:
        break;
    }
    std::string word = t.Text;
    size_t wordPos = FPos;
    static const std::set<std::string> clauseWords = {
        "FROM", "WHERE", "GROUP", "ORDER", "HAVING", "UNION", "EXCEPT", "INTERSECT", "JOIN", "ON", "SELECT", "AND",
        "OR", "THEN", "ELSE", "END", "WHEN", "INTO", "SET", "AS", "BY", "FETCH", "IS", "IN", "LIKE", "BETWEEN"};
    if (clauseWords.count(word)) Fail("<expression>");
    ++FPos;
    if (word == "NULL") return {"NULL", ""};
    if (word == "TRUE") return {"1", ""};
    if (word == "FALSE") return {"0", ""};
    if (word == "CASE") {
        std::string out = "CASE";
        if (!IsKw("WHEN")) out += " " + Expr();
        while (AcceptKw("WHEN")) {
            out += " WHEN " + Expr();
            ExpectKw("THEN");
            out += " THEN " + Expr();
        }
        if (AcceptKw("ELSE")) out += " ELSE " + Expr();
        ExpectKw("END");
        return {out + " END", ""};
    }
    if (word == "CAST" && IsOp("(")) {
        ++FPos;
        std::string value = Expr();
        ExpectKw("AS");
        TColumnInfo target;
        target.Type = DataType();
        ExpectOp(")");
        NoteParamTarget(value, target);
        FCast = {wordPos, FPos, target.Type};
        return {"db2_convert(" + value + "," + KindArgs(target.Type) + ")", "", IsInt32Kind(target.Type.Kind)};
    }
    if ((word == "DATE" || word == "TIME" || word == "TIMESTAMP") && Peek().Type == ETok::String) {
        std::string literal = SqlQuote(FTokens[FPos++].Text);
        TDb2Type type;
        type.Kind = word == "DATE" ? EDb2Kind::Date : word == "TIME" ? EDb2Kind::Time : EDb2Kind::Timestamp;
        type.Length = 6;
        return {"db2_convert(" + literal + "," + KindArgs(type) + ")", ""};
    }
    if (word == "CURRENT" || word == "CURRENT_DATE" || word == "CURRENT_TIME" || word == "CURRENT_TIMESTAMP" ||
        word == "CURRENT_SCHEMA" || word == "CURRENT_USER" || word == "CURRENT_SERVER") {
        std::string reg = word == "CURRENT" ? Identifier() : word.substr(8);
        if (reg == "DATE" || reg == "TIME" || reg == "TIMESTAMP") {
            if (reg == "TIMESTAMP" && AcceptOp("(")) {
                TDb2Type type;
                type.Kind = EDb2Kind::Timestamp;
                type.Length = Integer();
                if (type.Length < 0 || type.Length > 12) Fail("<integer>");
                ExpectOp(")");
                return {"db2_convert(db2_now('TIMESTAMP')," + KindArgs(type) + ")", ""};
            }
            return {"db2_now('" + reg + "')", ""};
        }
        if (reg == "SCHEMA" || reg == "SQLID") return {"db2_register('SCHEMA')", ""};
        if (reg == "USER") return {"db2_register('USER')", ""};
        if (reg == "SERVER") return {"db2_register('SERVER')", ""};
        if (reg == "TIMEZONE") return {"db2_register('TIMEZONE')", ""};
        if (reg == "PATH") return {"db2_register('PATH')", ""};
        FPos -= 1;
        Fail("DATE");
    }
    if ((word == "USER" || word == "SESSION_USER" || word == "SYSTEM_USER") && !IsOp("."))
        return {"db2_register('USER')", ""};
    if (IsOp("(")) {
        std::string call = FunctionCall(word, wordPos);
        if (AcceptKw("OVER")) call += " " + WindowSpec();
        return {call, "", word == "INTEGER" || word == "INT" || word == "SMALLINT"};
    }
    std::string ref = ColumnRef(word);
    return {ref, "", IsInt32Ref(ref)};
}

std::string TDb2SqlParser::ColumnRef(const std::string& first)
{
    std::vector<std::string> parts{first};
    while (IsOp(".") && IsName(1)) {
        ++FPos;
        parts.push_back(Identifier());
    }
    FColumnRefs.push_back(parts.back());
    if (auto value = InlinedSourceColumn(parts)) return *value;
    if (parts.size() == 1) return SqlIdent(parts[0]);
    return SqlIdent(parts[parts.size() - 2]) + "." + SqlIdent(parts.back());
}

void TDb2SqlParser::CheckNotInlinedName(const std::string& correlation) const
{
    // A table of a subquery under the source's name would hide the source there.
    if (!FInlineSource.empty() && Upper(correlation) == Upper(FInlineAlias)) throw TNotInlinable();
}

std::optional<std::string> TDb2SqlParser::InlinedSourceColumn(const std::vector<std::string>& parts) const
{
    if (FInlineSource.empty()) return std::nullopt;
    if (parts.size() == 2 && parts[0] == FInlineAlias) {
        auto value = FInlineSource.find(parts[1]);
        if (value != FInlineSource.end()) return "(" + value->second + ")";
    }
    // Anything else that may name the source (unqualified, or in another case) needs the joined form.
    bool mayBeSource = parts.size() == 1 ? FInlineSource.count(parts[0]) > 0
                                         : Upper(parts[parts.size() - 2]) == Upper(FInlineAlias);
    if (mayBeSource) throw TNotInlinable();
    return std::nullopt;
}

std::string TDb2SqlParser::FunctionCall(const std::string& name, size_t namePos)
{
    ExpectOp("(");
    std::vector<std::string> args;
    std::string distinct;
    if (name == "TRIM" && (IsKw("BOTH") || IsKw("LEADING") || IsKw("TRAILING") || !IsOp(")"))) {
        std::string fn = "trim";
        if (AcceptKw("LEADING")) fn = "ltrim";
        else if (AcceptKw("TRAILING")) fn = "rtrim";
        else AcceptKw("BOTH");
        std::string chars;
        if (!AcceptKw("FROM")) {
            std::string first = Expr();
            if (AcceptKw("FROM")) {
                chars = first;
                first = Expr();
            }
            ExpectOp(")");
            return fn + "(" + first + (chars.empty() ? "" : ", " + chars) + ")";
        }
        std::string value = Expr();
        ExpectOp(")");
        return fn + "(" + value + ")";
    }
    if (AcceptOp("*")) {
        ExpectOp(")");
        if (name == "COUNT" || name == "COUNT_BIG") return "count(*)";
        Fail("<expression>");
    }
    if (!IsOp(")")) {
        if (AcceptKw("DISTINCT")) distinct = "DISTINCT ";
        else AcceptKw("ALL");
        do args.push_back(Expr()); while (AcceptOp(","));
    }
    ExpectOp(")");
    auto joined = [&](size_t from = 0) {
        std::string out;
        for (size_t i = from; i < args.size(); ++i) out += (i > from ? ", " : "") + args[i];
        return out;
    };
    auto need = [&](size_t minArgs, size_t maxArgs) {
        if (args.size() < minArgs || args.size() > maxArgs)
            throw TDb2Error("42884", -440, "No authorized routine named \"" + name +
                                               "\" of type \"FUNCTION\" having compatible arguments was found.");
    };
    auto convert = [&](EDb2Kind kind, int64_t length, int scale) {
        TDb2Type type;
        type.Kind = kind;
        type.Length = length;
        type.Scale = scale;
        FCast = {namePos, FPos, type};
        return "db2_convert(" + args[0] + "," + KindArgs(type) + ")";
    };
    if (name == "COUNT" || name == "COUNT_BIG" || name == "SUM" || name == "AVG" || name == "MIN" || name == "MAX") {
        if ((name == "MIN" || name == "MAX") && args.size() > 1) return Upper(name) + "(" + joined() + ")";
        need(1, 1);
        return name + "(" + distinct + args[0] + ")";
    }
    if (name == "ROW_NUMBER" || name == "RANK" || name == "DENSE_RANK") {
        need(0, 0);
        if (!IsKw("OVER")) Fail("OVER");
        return name + "()";
    }
    if (name == "VALUE" || name == "COALESCE" || name == "NVL") return "coalesce(" + joined() + ")";
    if (name == "GREATEST" || name == "LEAST") return (name == "GREATEST" ? "max(" : "min(") + joined() + ")";
    if (name == "CONCAT") {
        need(2, 2);
        return "(" + args[0] + " || " + args[1] + ")";
    }
    if (name == "MOD") {
        need(2, 2);
        return "(" + args[0] + " % " + args[1] + ")";
    }
    if (name == "SUBSTR" || name == "SUBSTRING") {
        need(2, 3);
        return "substr(" + joined() + ")";
    }
    if (name == "LEFT") {
        need(2, 2);
        return "substr(" + args[0] + ", 1, " + args[1] + ")";
    }
    if (name == "RIGHT") {
        need(2, 2);
        return "db2_right(" + joined() + ")";
    }
    if (name == "POSSTR") {
        need(2, 2);
        return "instr(" + joined() + ")";
    }
    if (name == "LOCATE" || name == "POSITION") {
        need(2, 3);
        return "db2_locate(" + joined() + ")";
    }
    if (name == "UCASE" || name == "UPPER") return "upper(" + joined() + ")";
    if (name == "LCASE" || name == "LOWER") return "lower(" + joined() + ")";
    if (name == "STRIP") return "trim(" + joined() + ")";
    if (name == "CEILING" || name == "CEIL") return "ceil(" + joined() + ")";
    if (name == "RAND") return "(abs(random()) / 9223372036854775807.0)";
    if (name == "SMALLINT") return need(1, 1), convert(EDb2Kind::SmallInt, 0, 0);
    if (name == "INTEGER" || name == "INT") return need(1, 1), convert(EDb2Kind::Integer, 0, 0);
    if (name == "BIGINT") return need(1, 1), convert(EDb2Kind::BigInt, 0, 0);
    if (name == "DOUBLE" || name == "FLOAT" || name == "DOUBLE_PRECISION") return need(1, 1), convert(EDb2Kind::Double, 0, 0);
    if (name == "REAL") return need(1, 1), convert(EDb2Kind::Real, 0, 0);
    if (name == "DECIMAL" || name == "DEC" || name == "NUMERIC") {
        need(1, 3);
        auto number = [&](size_t i, int64_t fallback) {
            auto v = i < args.size() ? ParseInteger(args[i]) : std::optional<int64_t>(fallback);
            if (!v) Fail("<integer>");
            return *v;
        };
        return convert(EDb2Kind::Decimal, number(1, 15), static_cast<int>(number(2, 0)));
    }
    if (name == "DATE") return need(1, 1), convert(EDb2Kind::Date, 0, 0);
    if (name == "TIME") return need(1, 1), convert(EDb2Kind::Time, 0, 0);
    if (name == "TIMESTAMP") {
        need(1, 2);
        if (args.size() == 2) return "db2_convert(" + args[0] + " || ' ' || " + args[1] + "," +
                                      std::to_string(static_cast<int>(EDb2Kind::Timestamp)) + ",6,0)";
        return convert(EDb2Kind::Timestamp, 6, 0);
    }
    if (name == "CHAR" || name == "VARCHAR") return "db2_char(" + joined() + ")";
    if (name == "LENGTH") return "db2_length(" + joined() + ")";
    if (name == "TIMESTAMP_FORMAT" || name == "TO_TIMESTAMP" || name == "TO_DATE")
        return "db2_timestamp_format(" + joined() + ")";
    if (name == "VARCHAR_FORMAT" || name == "TO_CHAR") return "db2_varchar_format(" + joined() + ")";
    if (name == "YEAR" || name == "MONTH" || name == "DAY" || name == "HOUR" || name == "MINUTE" ||
        name == "SECOND" || name == "MICROSECOND" || name == "DAYS" || name == "DAYOFWEEK" || name == "DAYOFYEAR" ||
        name == "QUARTER" || name == "WEEK" || name == "DAYNAME" || name == "MONTHNAME")
        return need(1, 1), "db2_datepart('" + name + "', " + args[0] + ")";
    if (name == "IDENTITY_VAL_LOCAL") return "db2_identity_val_local()";
    // Functions SQLite has under the same meaning.
    static const std::set<std::string> builtin = {"NULLIF", "ABS", "ROUND", "FLOOR", "REPLACE", "LTRIM", "RTRIM",
                                                  "TRIM", "HEX", "SQRT", "POWER", "SIGN", "EXP", "LN", "LOG10",
                                                  "INSTR", "RANDOM"};
    if (builtin.count(name)) return name + "(" + joined() + ")";
    if (name == "TRUNCATE" || name == "TRUNC") return "db2_truncate(" + joined() + ")";
    if (name == "REPEAT" || name == "SPACE" || name == "LPAD" || name == "RPAD")
        return "db2_" + name + "(" + joined() + ")";
    throw TDb2Error("42884", -440, "No authorized routine named \"" + name +
                                       "\" of type \"FUNCTION\" having compatible arguments was found.");
}

// --- types ------------------------------------------------------------------------------------

TDb2Type TDb2SqlParser::DataType()
{
    TDb2Type type;
    std::string word = Identifier();
    auto lengthArg = [&](bool required, int64_t fallback) -> int64_t {
        if (!AcceptOp("(")) {
            if (required) Fail("(");
            return fallback;
        }
        int64_t n = Integer();
        if (IsKw("K")) n *= 1024, ++FPos;
        else if (IsKw("M")) n *= 1024 * 1024, ++FPos;
        else if (IsKw("G")) n *= 1024LL * 1024 * 1024, ++FPos;
        AcceptKw("OCTETS") || AcceptKw("CODEUNITS32") || AcceptKw("CODEUNITS16");
        ExpectOp(")");
        return n;
    };
    auto tooLong = [&](int64_t max) {
        if (type.Length < 1 || type.Length > max)
            throw TDb2Error("42611", -604, "The length, precision, or scale attribute for column, distinct type, "
                                           "structured type, array type, attribute of structured type, routine, "
                                           "cast target type, type mapping, or global variable \"" +
                                               word + "\" is not valid.");
    };
    auto forBitData = [&]() {
        if (IsKw("FOR") && IsKw("BIT", 1)) {
            FPos += 2;
            ExpectKw("DATA");
            return true;
        }
        return false;
    };
    if (word == "SMALLINT") type.Kind = EDb2Kind::SmallInt;
    else if (word == "INT" || word == "INTEGER") type.Kind = EDb2Kind::Integer;
    else if (word == "BIGINT") type.Kind = EDb2Kind::BigInt;
    else if (word == "DECIMAL" || word == "DEC" || word == "NUMERIC" || word == "NUM") {
        type.Kind = EDb2Kind::Decimal;
        type.Length = 5;
        if (AcceptOp("(")) {
            type.Length = Integer();
            if (AcceptOp(",")) type.Scale = static_cast<int>(Integer());
            ExpectOp(")");
        }
        if (type.Length < 1 || type.Length > 31 || type.Scale < 0 || type.Scale > type.Length) tooLong(0);
    } else if (word == "REAL") type.Kind = EDb2Kind::Real;
    else if (word == "FLOAT") {
        type.Kind = lengthArg(false, 53) <= 24 ? EDb2Kind::Real : EDb2Kind::Double;
    } else if (word == "DOUBLE") {
        AcceptKw("PRECISION");
        type.Kind = EDb2Kind::Double;
    } else if (word == "DECFLOAT") {
        type.Kind = EDb2Kind::DecFloat;
        type.Length = lengthArg(false, 34);
        if (type.Length != 16 && type.Length != 34) tooLong(0);
    } else if (word == "CHAR" || word == "CHARACTER") {
        if (AcceptKw("VARYING")) {
            type.Kind = EDb2Kind::VarChar;
            type.Length = lengthArg(true, 0);
            tooLong(32672);
            if (forBitData()) type.Kind = EDb2Kind::VarBinary, type.Scale = BitDataScale;
        } else if (AcceptKw("LARGE")) {
            ExpectKw("OBJECT");
            type.Kind = EDb2Kind::Clob;
            type.Length = lengthArg(false, 1048576);
            tooLong(2147483647);
        } else {
            type.Kind = EDb2Kind::Char;
            type.Length = lengthArg(false, 1);
            tooLong(255);
            if (forBitData()) type.Kind = EDb2Kind::Binary, type.Scale = BitDataScale;
        }
    } else if (word == "VARCHAR") {
        type.Kind = EDb2Kind::VarChar;
        type.Length = lengthArg(true, 0);
        tooLong(32672);
        if (forBitData()) type.Kind = EDb2Kind::VarBinary, type.Scale = BitDataScale;
    } else if (word == "LONG") {
        if (AcceptKw("VARGRAPHIC")) type.Kind = EDb2Kind::LongVarGraphic;
        else {
            ExpectKw("VARCHAR");
            if (forBitData()) type.Kind = EDb2Kind::VarBinary, type.Scale = BitDataScale;
            else type.Kind = EDb2Kind::LongVarChar;
            if (type.Kind == EDb2Kind::VarBinary) type.Length = 32700;
        }
    } else if (word == "CLOB") {
        type.Kind = EDb2Kind::Clob;
        type.Length = lengthArg(false, 1048576);
        tooLong(2147483647);
    } else if (word == "GRAPHIC" || word == "NCHAR") {
        if (word == "NCHAR" && AcceptKw("VARYING")) {
            type.Kind = EDb2Kind::VarGraphic;
            type.Length = lengthArg(true, 0);
            tooLong(16336);
        } else {
            type.Kind = EDb2Kind::Graphic;
            type.Length = lengthArg(false, 1);
            tooLong(127);
        }
    } else if (word == "VARGRAPHIC" || word == "NVARCHAR") {
        type.Kind = EDb2Kind::VarGraphic;
        type.Length = lengthArg(true, 0);
        tooLong(16336);
    } else if (word == "DBCLOB" || word == "NCLOB") {
        type.Kind = EDb2Kind::DbClob;
        type.Length = lengthArg(false, 1048576);
        tooLong(1073741823);
    } else if (word == "BLOB" || (word == "BINARY" && IsKw("LARGE"))) {
        if (AcceptKw("LARGE")) ExpectKw("OBJECT");
        type.Kind = EDb2Kind::Blob;
        type.Length = lengthArg(false, 1048576);
        tooLong(2147483647);
    } else if (word == "BINARY") {
        type.Kind = EDb2Kind::Binary;
        type.Length = lengthArg(false, 1);
        tooLong(255);
    } else if (word == "VARBINARY") {
        type.Kind = EDb2Kind::VarBinary;
        type.Length = lengthArg(true, 0);
        tooLong(32672);
    } else if (word == "DATE") type.Kind = EDb2Kind::Date;
    else if (word == "TIME") type.Kind = EDb2Kind::Time;
    else if (word == "TIMESTAMP") {
        type.Kind = EDb2Kind::Timestamp;
        type.Length = lengthArg(false, 6);
        if (type.Length < 0 || type.Length > 12) tooLong(0);
    } else if (word == "BOOLEAN") type.Kind = EDb2Kind::Boolean;
    else
        throw TDb2Error("42704", -204, "\"" + word + "\" is an undefined name.");
    return type;
}

std::string TDb2SqlParser::Assign(const std::string& value, const TColumnInfo& column)
{
    NoteParamTarget(value, column);
    return "db2_assign(" + value + "," + KindArgs(column.Type) + "," + SqlQuote(column.Name) + ")";
}

TTableInfo TDb2SqlParser::RequireTable(const TName& name)
{
    auto table = FCatalog.FindTable(name.Schema, name.Name);
    if (!table) throw TDb2Error("42704", -204, "\"" + name.Text() + "\" is an undefined name.");
    NoteTable(*table);
    return *table;
}

const TColumnInfo& TDb2SqlParser::RequireColumn(const TTableInfo& table, const std::string& column)
{
    const TColumnInfo* c = table.Find(column);
    if (!c) throw TDb2Error("42703", -206, "\"" + column + "\" is not valid in the context where it is used.");
    return *c;
}

std::string TDb2SqlParser::DefaultValue(const TName& table, const TColumnInfo& column)
{
    if (column.Identity != ' ')
        return "db2_nextval(" + SqlQuote(table.Schema) + "," + SqlQuote(table.Name) + "," + SqlQuote(column.Name) + ")";
    if (column.DefaultSql.empty()) return "NULL";
    return Assign(column.DefaultSql, column);
}

} // namespace db2sql
