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

std::vector<TExpr> TDb2SqlParser::ExprList() {
    std::vector<TExpr> list;
    do list.push_back(ParseExpr());
    while (AcceptOp(","));
    return list;
}

// An AND or OR of the operands, or the operand alone.
static TExpr Junction(EExpr kind, std::vector<TExpr> operands) {
    if (operands.size() == 1) return std::move(operands[0]);
    TExpr e;
    e.Kind = kind;
    e.Args = std::move(operands);
    return e;
}

TExpr TDb2SqlParser::ParseExpr() {
    TNesting nesting(*this);
    std::vector<TExpr> operands;
    do operands.push_back(AndExpr());
    while (AcceptKw("OR"));
    return Junction(EExpr::Or, std::move(operands));
}

TExpr TDb2SqlParser::AndExpr() {
    std::vector<TExpr> operands;
    do operands.push_back(NotExpr());
    while (AcceptKw("AND"));
    return Junction(EExpr::And, std::move(operands));
}

TExpr TDb2SqlParser::NotExpr() {
    if (AcceptKw("NOT")) {
        TNesting nesting(*this);
        TExpr e;
        e.Kind = EExpr::Not;
        e.Args.push_back(NotExpr());
        return e;
    }
    return Predicate();
}

std::unique_ptr<TFullSelect> TDb2SqlParser::ParenthesizedQuery() {
    ExpectOp("(");
    auto query = std::make_unique<TFullSelect>(FullSelect());
    ExpectOp(")");
    return query;
}

TExpr TDb2SqlParser::Predicate() {
    TExpr e;
    if (AcceptKw("EXISTS")) {
        e.Kind = EExpr::Exists;
        e.Query = ParenthesizedQuery();
        return e;
    }
    e.Kind = EExpr::Predicate;
    e.Args.push_back(Additive());
    while (true) {
        TStep step;
        static const char* const compare[] = {"=", "<>", "<", ">", "<=", ">="};
        for (const char* op : compare)
            if (IsOp(op)) step.Op = op;
        if (!step.Op.empty()) {
            ++FPos;
            if (IsKw("ANY") || IsKw("SOME") || IsKw("ALL")) {
                step.Quantifier = FTokens[FPos++].Text;
                step.Subquery = ParenthesizedQuery();
                step.Sql = SqlIdent("Q$" + std::to_string(++FAliasSeq));
            } else {
                step.Args.push_back(Additive());
            }
        } else if (AcceptKw("IS")) {
            step.Negate = AcceptKw("NOT");
            if (AcceptKw("NULL"))
                step.Op = "IS NULL";
            else if (AcceptKw("TRUE"))
                step.Op = "IS TRUE";
            else if (AcceptKw("FALSE"))
                step.Op = "IS FALSE";
            else
                Fail("NULL");
        } else {
            if (IsKw("NOT") && (IsKw("BETWEEN", 1) || IsKw("IN", 1) || IsKw("LIKE", 1))) {
                ++FPos;
                step.Negate = true;
            }
            if (AcceptKw("BETWEEN")) {
                step.Op = "BETWEEN";
                step.Args.push_back(Additive());
                ExpectKw("AND");
                step.Args.push_back(Additive());
            } else if (AcceptKw("IN")) {
                step.Op = "IN";
                ExpectOp("(");
                if (IsKw("SELECT") || IsKw("WITH") || IsKw("VALUES")) {
                    step.Subquery = std::make_unique<TFullSelect>(FullSelect());
                } else {
                    do step.Args.push_back(ParseExpr());
                    while (AcceptOp(","));
                }
                ExpectOp(")");
            } else if (AcceptKw("LIKE")) {
                step.Op = "LIKE";
                step.Args.push_back(Additive());
                if (AcceptKw("ESCAPE")) step.Args.push_back(Additive());
            } else {
                if (step.Negate) Fail("IN");
                break;
            }
        }
        e.Steps.push_back(std::move(step));
    }
    if (e.Steps.empty()) return std::move(e.Args[0]);
    return e;
}

// One operand and the chain of operators (with their right operands) that follows it, or the operand alone.
static TExpr Chain(EExpr kind, TExpr first, std::vector<TStep> steps) {
    if (steps.empty()) return first;
    TExpr e;
    e.Kind = kind;
    e.Duration = first.Duration;
    e.Args.push_back(std::move(first));
    e.Steps = std::move(steps);
    return e;
}

static TStep Step(std::string op, TExpr operand) {
    TStep step;
    step.Op = std::move(op);
    step.Args.push_back(std::move(operand));
    return step;
}

TExpr TDb2SqlParser::Additive() {
    TExpr first = Multiplicative();
    std::vector<TStep> steps;
    while (true) {
        std::string op;
        if (IsOp("+") || IsOp("-") || IsOp("||"))
            op = FTokens[FPos++].Text;
        else if (AcceptKw("CONCAT"))
            op = "||";
        else
            break;
        steps.push_back(Step(op, Multiplicative()));
    }
    if (!first.Duration.empty()) Fail("+");
    return Chain(EExpr::Sum, std::move(first), std::move(steps));
}

TExpr TDb2SqlParser::Multiplicative() {
    TExpr first = Unary();
    std::vector<TStep> steps;
    while (IsOp("*") || IsOp("/")) {
        std::string op = FTokens[FPos++].Text;
        steps.push_back(Step(op, Unary()));
    }
    return Chain(EExpr::Product, std::move(first), std::move(steps));
}

TExpr TDb2SqlParser::Unary() {
    if (IsOp("-") || IsOp("+")) {
        TNesting nesting(*this);
        if (AcceptOp("+")) return Unary();
        ++FPos;
        TExpr e;
        e.Kind = EExpr::Negate;
        e.Args.push_back(Unary());
        e.Duration = e.Args[0].Duration;
        return e;
    }
    TExpr e = Primary();
    // Labeled durations: 3 DAYS, 1 MONTH, ... Most operands are followed by an operator: no word to look up.
    if (Peek().Type != ETok::Ident) return e;
    static const char* const units[] = {"YEAR",   "YEARS",   "MONTH",       "MONTHS",      "DAY",
                                        "DAYS",   "HOUR",    "HOURS",       "MINUTE",      "MINUTES",
                                        "SECOND", "SECONDS", "MICROSECOND", "MICROSECONDS"};
    for (const char* unit : units) {
        if (IsKw(unit)) {
            std::string u = unit;
            if (u.back() != 'S') u += "S";
            e.Duration = u;
            ++FPos;
            break;
        }
    }
    return e;
}

static TExpr Leaf(std::string sql, TExpr::ELeaf kind = TExpr::ELeaf::Other, bool int32 = false) {
    TExpr e;
    e.Sql = std::move(sql);
    e.Leaf = kind;
    e.Int32 = int32;
    return e;
}

TExpr TDb2SqlParser::NumberLiteral(const std::string& text) {
    // Decimal constants longer than a double holds travel as text so that their digits stay exact.
    size_t digits = std::count_if(text.begin(), text.end(),
                                  [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    if (text.find_first_of("eE") != std::string::npos && std::isinf(std::strtod(text.c_str(), nullptr)))
        throw TDb2Error(
            "42820", -405,
            "The numeric literal \"" + text + "\" is not valid because its value is out of range.");
    if (digits > 15 && text.find_first_of("eE") == std::string::npos &&
        (text.find('.') != std::string::npos || digits > 18))
        return Leaf(SqlQuote(text), TExpr::ELeaf::LongNumber);
    auto value = text.find_first_of(".eE") == std::string::npos ? ParseInteger(text) : std::nullopt;
    return Leaf(text, TExpr::ELeaf::Number, value && *value >= INT32_MIN && *value <= INT32_MAX);
}

TExpr TDb2SqlParser::Primary() {
    const TToken& t = Peek();
    switch (t.Type) {
        case ETok::Number:
            ++FPos;
            return NumberLiteral(t.Text);
        case ETok::String:
            ++FPos;
            return Leaf(SqlQuote(t.Text), TExpr::ELeaf::String);
        case ETok::HexString:
            ++FPos;
            if (t.Text.size() % 2 || t.Text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                throw TDb2Error("42606", -110, "Invalid hexadecimal constant beginning \"" + t.Text + "\".");
            return Leaf("X'" + t.Text + "'");
        case ETok::Param:
            ++FPos;
            return Leaf("?" + std::to_string(++FParams));
        case ETok::Op:
            if (AcceptOp("(")) {
                if (IsKw("SELECT") || IsKw("WITH") || IsKw("VALUES")) {
                    TExpr e;
                    e.Kind = EExpr::Subquery;
                    e.Query = std::make_unique<TFullSelect>(FullSelect());
                    ExpectOp(")");
                    return e;
                }
                TExpr list;
                list.Kind = EExpr::List;
                do list.Args.push_back(ParseExpr());
                while (AcceptOp(","));
                ExpectOp(")");
                return list;
            }
            Fail("<expression>");
        case ETok::End:
            Fail("<expression>");
        case ETok::QIdent:
            ++FPos;
            return ColumnRef(t.Text);
        case ETok::Ident:
            break;
    }
    std::string word = t.Text;
    static const std::set<std::string> clauseWords = {
        "FROM", "WHERE",  "GROUP", "ORDER", "HAVING", "UNION", "EXCEPT", "INTERSECT", "JOIN",
        "ON",   "SELECT", "AND",   "OR",    "THEN",   "ELSE",  "END",    "WHEN",      "INTO",
        "SET",  "AS",     "BY",    "FETCH", "IS",     "IN",    "LIKE",   "BETWEEN"};
    if (clauseWords.count(word)) Fail("<expression>");
    ++FPos;
    if (word == "NULL") return Leaf("NULL");
    if (word == "TRUE") return Leaf("1");
    if (word == "FALSE") return Leaf("0");
    if (word == "CASE") return CaseExpr();
    // NEXT VALUE FOR s, PREVIOUS VALUE FOR s, or NEXTVAL FOR s, PREVVAL FOR s.
    bool next = word == "NEXT" || word == "NEXTVAL", shortForm = word == "NEXTVAL" || word == "PREVVAL";
    if ((next || word == "PREVIOUS" || word == "PREVVAL") &&
        (shortForm ? IsKw("FOR") : IsKw("VALUE") && IsKw("FOR", 1))) {
        FPos += shortForm ? 1 : 2;
        return SequenceReference(next);
    }
    if (word == "CAST" && IsOp("(")) {
        ++FPos;
        TExpr e;
        e.Kind = EExpr::Cast;
        e.Args.push_back(ParseExpr());
        ExpectKw("AS");
        e.Type = DataType();
        ExpectOp(")");
        return e;
    }
    if ((word == "DATE" || word == "TIME" || word == "TIMESTAMP") && Peek().Type == ETok::String) {
        std::string literal = SqlQuote(FTokens[FPos++].Text);
        TDb2Type type;
        type.Kind = word == "DATE" ? EDb2Kind::Date : word == "TIME" ? EDb2Kind::Time : EDb2Kind::Timestamp;
        type.Length = 6;
        return Leaf("db2_convert(" + literal + "," + KindArgs(type) + ")");
    }
    if (word == "CURRENT" || word == "CURRENT_DATE" || word == "CURRENT_TIME" ||
        word == "CURRENT_TIMESTAMP" || word == "CURRENT_SCHEMA" || word == "CURRENT_USER" ||
        word == "CURRENT_SERVER")
        return Leaf(SpecialRegister(word == "CURRENT" ? Identifier() : word.substr(8)));
    if ((word == "USER" || word == "SESSION_USER" || word == "SYSTEM_USER") && !IsOp(".")) ++FVolatileRefs;
    if ((word == "USER" || word == "SESSION_USER" || word == "SYSTEM_USER") && !IsOp("."))
        return Leaf("db2_register('USER')");
    if (IsOp("(")) {
        TExpr call = FunctionCall(word);
        if (word == "LISTAGG" && AcceptKw("WITHIN")) {
            ExpectKw("GROUP");
            ExpectOp("(");
            ExpectKw("ORDER");
            call.WithinGroup = std::make_unique<TWindow>();
            call.WithinGroup->OrderBy = OrderByList();
            ExpectOp(")");
        }
        if (AcceptKw("OVER")) call.Window = WindowSpec();
        return call;
    }
    return ColumnRef(word);
}

TExpr TDb2SqlParser::CaseExpr() {
    TExpr e;
    e.Kind = EExpr::Case;
    e.HasOperand = !IsKw("WHEN");
    if (e.HasOperand) e.Args.push_back(ParseExpr());
    while (AcceptKw("WHEN")) {
        e.Args.push_back(ParseExpr());
        ExpectKw("THEN");
        e.Args.push_back(ParseExpr());
    }
    e.HasElse = AcceptKw("ELSE");
    if (e.HasElse) e.Args.push_back(ParseExpr());
    ExpectKw("END");
    return e;
}

// CURRENT DATE, CURRENT SCHEMA, ...: the register's name follows CURRENT.
std::string TDb2SqlParser::SpecialRegister(const std::string& reg) {
    ++FVolatileRefs;
    if (reg == "DATE" || reg == "TIME" || reg == "TIMESTAMP") {
        if (reg == "TIMESTAMP" && AcceptOp("(")) {
            TDb2Type type;
            type.Kind = EDb2Kind::Timestamp;
            type.Length = Integer();
            if (type.Length < 0 || type.Length > 12) Fail("<integer>");
            ExpectOp(")");
            return "db2_convert(db2_now('TIMESTAMP')," + KindArgs(type) + ")";
        }
        return "db2_now('" + reg + "')";
    }
    if (reg == "SCHEMA" || reg == "SQLID") return "db2_register('SCHEMA')";
    if (reg == "USER") return "db2_register('USER')";
    if (reg == "SERVER") return "db2_register('SERVER')";
    if (reg == "ISOLATION") return "db2_register('ISOLATION')";
    if (reg == "TIMEZONE") return "db2_register('TIMEZONE')";
    if (reg == "PATH") return "db2_register('PATH')";
    if (reg == "LOCK" && AcceptKw("TIMEOUT")) return "db2_register('LOCK TIMEOUT')";
    FPos -= 1;
    Fail("DATE");
}

TExpr TDb2SqlParser::ColumnRef(const std::string& first) {
    TExpr e;
    e.Leaf = TExpr::ELeaf::Column;
    e.Names.push_back(first);
    while (IsOp(".") && IsName(1)) {
        ++FPos;
        e.Names.push_back(Identifier());
    }
    return e;
}

TExpr TDb2SqlParser::FunctionCall(const std::string& name) {
    if (name == "RAND" || name == "RANDOM" || name == "IDENTITY_VAL_LOCAL") ++FVolatileRefs;
    ExpectOp("(");
    TExpr e;
    e.Kind = EExpr::Function;
    e.Name = name;
    if (name == "TRIM" && (IsKw("BOTH") || IsKw("LEADING") || IsKw("TRAILING") || !IsOp(")"))) {
        e.Option = "trim";
        if (AcceptKw("LEADING"))
            e.Option = "ltrim";
        else if (AcceptKw("TRAILING"))
            e.Option = "rtrim";
        else
            AcceptKw("BOTH");
        if (!AcceptKw("FROM")) {
            e.Args.push_back(ParseExpr());
            // TRIM(chars FROM value)
            if (AcceptKw("FROM")) e.Args.insert(e.Args.begin(), ParseExpr());
        } else {
            e.Args.push_back(ParseExpr());
        }
        ExpectOp(")");
        return e;
    }
    if (AcceptOp("*")) {
        ExpectOp(")");
        if (name != "COUNT" && name != "COUNT_BIG") Fail("<expression>");
        e.Star = true;
        return e;
    }
    if (!IsOp(")")) {
        e.Distinct = AcceptKw("DISTINCT");
        if (!e.Distinct) AcceptKw("ALL");
        do {
            if (AcceptOption(e)) break;
            e.Args.push_back(ParseExpr());
            if (name == "SUBSTRING" && e.Args.size() == 1 && AcceptKw("FROM")) {
                e.Args.push_back(ParseExpr());
                if (AcceptKw("FOR")) e.Args.push_back(ParseExpr());
            }
            if (AcceptKw("USING") && !AcceptOption(e)) Fail("CODEUNITS32");
        } while (AcceptOp(","));
    }
    ExpectOp(")");
    if ((name == "ROW_NUMBER" || name == "RANK" || name == "DENSE_RANK") && e.Args.empty() && !IsKw("OVER"))
        Fail("OVER");
    return e;
}

// String units as a function's last argument, or the datetime format of CHAR.
bool TDb2SqlParser::AcceptOption(TExpr& fn) {
    static const std::set<std::string> units = {"OCTETS", "CODEUNITS16", "CODEUNITS32"},
                                       formats = {"ISO", "USA", "EUR", "JIS", "LOCAL"};
    const TToken& t = Peek();
    bool format = (fn.Name == "CHAR" || fn.Name == "VARCHAR") && formats.count(t.Text);
    if (t.Type != ETok::Ident || !(units.count(t.Text) || format) || !IsOp(")", 1)) return false;
    fn.Option = FTokens[FPos++].Text;
    return true;
}

// --- types ------------------------------------------------------------------------------------

TDb2Type TDb2SqlParser::DataType() {
    TDb2Type type;
    std::string word = Identifier();
    auto lengthArg = [&](bool required, int64_t fallback) -> int64_t {
        if (!AcceptOp("(")) {
            if (required) Fail("(");
            return fallback;
        }
        int64_t n = Integer();
        if (IsKw("K"))
            n *= 1024, ++FPos;
        else if (IsKw("M"))
            n *= 1024 * 1024, ++FPos;
        else if (IsKw("G"))
            n *= 1024LL * 1024 * 1024, ++FPos;
        AcceptKw("OCTETS") || AcceptKw("CODEUNITS32") || AcceptKw("CODEUNITS16");
        ExpectOp(")");
        return n;
    };
    auto tooLong = [&](int64_t max) {
        if (type.Length < 1 || type.Length > max)
            throw TDb2Error("42611", -604,
                            "The length, precision, or scale attribute for column, distinct type, "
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
    if (word == "SMALLINT")
        type.Kind = EDb2Kind::SmallInt;
    else if (word == "INT" || word == "INTEGER")
        type.Kind = EDb2Kind::Integer;
    else if (word == "BIGINT")
        type.Kind = EDb2Kind::BigInt;
    else if (word == "DECIMAL" || word == "DEC" || word == "NUMERIC" || word == "NUM") {
        type.Kind = EDb2Kind::Decimal;
        type.Length = 5;
        if (AcceptOp("(")) {
            type.Length = Integer();
            if (AcceptOp(",")) type.Scale = static_cast<int>(Integer());
            ExpectOp(")");
        }
        if (type.Length < 1 || type.Length > 31 || type.Scale < 0 || type.Scale > type.Length) tooLong(0);
    } else if (word == "REAL")
        type.Kind = EDb2Kind::Real;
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
        if (AcceptKw("VARGRAPHIC"))
            type.Kind = EDb2Kind::LongVarGraphic;
        else {
            ExpectKw("VARCHAR");
            if (forBitData())
                type.Kind = EDb2Kind::VarBinary, type.Scale = BitDataScale;
            else
                type.Kind = EDb2Kind::LongVarChar;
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
    } else if (word == "DATE")
        type.Kind = EDb2Kind::Date;
    else if (word == "TIME")
        type.Kind = EDb2Kind::Time;
    else if (word == "TIMESTAMP") {
        type.Kind = EDb2Kind::Timestamp;
        type.Length = lengthArg(false, 6);
        if (type.Length < 0 || type.Length > 12) tooLong(0);
    } else if (word == "BOOLEAN")
        type.Kind = EDb2Kind::Boolean;
    else
        throw TDb2Error("42704", -204, "\"" + word + "\" is an undefined name.");
    return type;
}

}  // namespace db2sql
