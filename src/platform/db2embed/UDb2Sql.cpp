#include "UDb2Sql.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <optional>
#include <set>

#include "UDb2Error.h"

const std::string GeneratedIndexPlaceholder = "SQL###############";

namespace {

enum class ETok { Ident, QIdent, String, HexString, Number, Param, Op, End };

struct TToken {
    ETok Type;
    std::string Text; // identifiers folded to upper case; strings without quotes
    std::string Raw;  // as written, for messages and stored default texts
    size_t Pos = 0;
};

std::vector<TToken> Tokenize(const std::string& sql)
{
    std::vector<TToken> tokens;
    size_t i = 0, n = sql.size();
    auto unterminated = [&](size_t at) {
        return SyntaxError(sql.substr(at, 20), sql.substr(0, at), "'");
    };
    while (true) {
        while (i < n && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
        if (i + 1 < n && sql[i] == '-' && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n') ++i;
            continue;
        }
        if (i + 1 < n && sql[i] == '/' && sql[i + 1] == '*') {
            auto end = sql.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
            continue;
        }
        if (i >= n) break;
        size_t start = i;
        char c = sql[i];
        TToken t{ETok::Op, "", "", start};
        auto readQuoted = [&](char quote) {
            std::string text;
            ++i;
            while (true) {
                if (i >= n) throw unterminated(start);
                if (sql[i] == quote) {
                    if (i + 1 < n && sql[i + 1] == quote) {
                        text += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += sql[i++];
            }
            return text;
        };
        unsigned char uc = static_cast<unsigned char>(c);
        if ((c == 'X' || c == 'x') && i + 1 < n && sql[i + 1] == '\'') {
            ++i;
            t.Type = ETok::HexString;
            t.Text = readQuoted('\'');
        } else if ((c == 'N' || c == 'n' || c == 'G' || c == 'g') && i + 1 < n && sql[i + 1] == '\'') {
            ++i;
            t.Type = ETok::String;
            t.Text = readQuoted('\'');
        } else if (c == '\'') {
            t.Type = ETok::String;
            t.Text = readQuoted('\'');
        } else if (c == '"') {
            t.Type = ETok::QIdent;
            t.Text = readQuoted('"');
        } else if (std::isalpha(uc) || c == '_' || c == '@' || c == '#' || c == '$' || uc >= 0x80) {
            while (i < n && (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '_' || sql[i] == '@' ||
                             sql[i] == '#' || sql[i] == '$' || static_cast<unsigned char>(sql[i]) >= 0x80))
                ++i;
            t.Type = ETok::Ident;
            t.Text = Upper(sql.substr(start, i - start));
        } else if (std::isdigit(uc) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(sql[i + 1])))) {
            while (i < n && (std::isdigit(static_cast<unsigned char>(sql[i])) || sql[i] == '.')) ++i;
            if (i < n && (sql[i] == 'e' || sql[i] == 'E')) {
                size_t j = i + 1;
                if (j < n && (sql[j] == '+' || sql[j] == '-')) ++j;
                if (j < n && std::isdigit(static_cast<unsigned char>(sql[j]))) {
                    i = j;
                    while (i < n && std::isdigit(static_cast<unsigned char>(sql[i]))) ++i;
                }
            }
            t.Type = ETok::Number;
            t.Text = sql.substr(start, i - start);
        } else if (c == '?') {
            ++i;
            t.Type = ETok::Param;
            t.Text = "?";
        } else {
            static const char* const twoChar[] = {"<>", "<=", ">=", "!=", "||", "^=", "¬="};
            t.Text = std::string(1, c);
            for (const char* op : twoChar) {
                size_t len = std::char_traits<char>::length(op);
                if (sql.compare(i, len, op) == 0) {
                    t.Text = op;
                    break;
                }
            }
            i += t.Text.size();
            if (t.Text == "^=" || t.Text == "¬=" || t.Text == "!=") t.Text = "<>";
        }
        t.Raw = sql.substr(start, i - start);
        tokens.push_back(t);
    }
    tokens.push_back({ETok::End, "", "END-OF-STATEMENT", n});
    return tokens;
}

const std::set<std::string>& Reserved()
{
    static const std::set<std::string> words = {
        "FROM", "WHERE", "GROUP", "ORDER", "HAVING", "UNION", "EXCEPT", "INTERSECT", "JOIN", "INNER", "LEFT",
        "RIGHT", "FULL", "CROSS", "ON", "FETCH", "OFFSET", "LIMIT", "FOR", "WITH", "SET", "WHEN", "THEN",
        "USING", "OPTIMIZE", "AND", "OR", "ELSE", "END", "INTO", "VALUES", "AS", "SELECT", "NOT", "IS", "IN",
        "LIKE", "BETWEEN", "ASC", "DESC", "NULLS", "OUTER", "BY", "DEFAULT", "IMMEDIATE", "ESCAPE"};
    return words;
}

// Deeper nesting than SQLite's own parser stack takes would fail there anyway.
constexpr int MaxNesting = 90;

TDb2Error StatementTooComplex()
{
    return TDb2Error("54001", -101, "The statement is too long or too complex.");
}

// The companion of a unique index that keeps keys with NULLs unique; no index name maps to it.
std::string NullKeysIndexName(const std::string& sqliteIndexName)
{
    return sqliteIndexName + "~!nulls";
}

// Chains of + and - this long become db2_sum calls of at most FlatSumOperands steps each (SQLite takes at
// most 127 arguments to a function).
constexpr size_t FlatSumFrom = 8, FlatSumOperands = 60;

bool IsInt32Kind(EDb2Kind kind)
{
    return kind == EDb2Kind::SmallInt || kind == EDb2Kind::Integer;
}

// The extra argument of the arithmetic functions that keeps an INTEGER result in range.
std::string Int32Arg(bool int32)
{
    return int32 ? ", 32" : "";
}

bool IsNameTok(const TToken& t)
{
    return t.Type == ETok::Ident || t.Type == ETok::QIdent;
}

// True when sql is one call of an exact arithmetic function or SUM: a value that may be decimal text.
bool IsExactArithmetic(const std::string& sql)
{
    static const char* const calls[] = {"db2_add(", "db2_sub(", "db2_mul(", "db2_sum(", "SUM("};
    size_t open = 0;
    for (const char* call : calls)
        if (sql.rfind(call, 0) == 0) open = std::strlen(call) - 1;
    if (open == 0) return false;
    int depth = 0;
    bool quoted = false;
    for (size_t i = open; i < sql.size(); ++i) {
        char c = sql[i];
        if (c == '\'' || (c == '"' && !quoted)) {
            size_t close = sql.find(c, i + 1);
            if (close == std::string::npos) return false;
            i = close;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            return i == sql.size() - 1;
        }
    }
    return false;
}

// Long exact results are text, which SQLite never finds equal to a number: both sides compare as decimal text.
std::string DecimalComparison(const std::string& left, const std::string& op, const std::string& right)
{
    return "CAST(" + left + " AS TEXT) " + op + " CAST(" + right + " AS TEXT) COLLATE DB2DECIMAL";
}

struct TName {
    std::string Schema, Name;
    std::string Sqlite() const { return SqlIdent(Schema + "." + Name); }
    std::string Text() const { return Schema + "." + Name; }
};

class TParser {
public:
    TParser(TDb2Catalog& catalog, const std::string& schema, const std::string& user, const std::string& sql)
        : FCatalog(catalog), FSchema(schema), FUser(user), FTokens(Tokenize(sql))
    {
    }

    TTranslation Statement();

private:
    TDb2Catalog& FCatalog;
    std::string FSchema, FUser;
    std::vector<TToken> FTokens;
    size_t FPos = 0;
    int FParams = 0;
    // Nesting of subqueries, parentheses and prefix operators: bounded so that deep input ends in an
    // error instead of exhausting the stack.
    int FDepth = 0;
    struct TNesting {
        explicit TNesting(TParser& parser) : Parser(parser)
        {
            if (++Parser.FDepth > MaxNesting) {
                --Parser.FDepth;
                throw StatementTooComplex();
            }
        }
        ~TNesting() { --Parser.FDepth; }
        TNesting(const TNesting&) = delete;
        TNesting& operator=(const TNesting&) = delete;
        TParser& Parser;
    };
    int FAliasSeq = 0;
    std::map<int, TColumnInfo> FParamTargets;
    // Names this statement can see (columns of its tables, aliases) and the column names it refers to:
    // SQLite matches names without regard to case, DB2 does not, so a reference that matches only in
    // another case is refused here.
    std::set<std::string> FVisibleNames;
    std::vector<std::string> FColumnRefs;
    void NoteTable(const TTableInfo& table)
    {
        for (const auto& c : table.Columns) FVisibleNames.insert(c.Name);
    }
    void CheckColumnCase() const;
    // Column references (as emitted) that name DECIMAL columns, and names of other columns: a comparison
    // whose left side lacks the decimal collation takes it from a decimal column on its right.
    std::map<std::string, TDb2Type> FDecimalRefs;
    std::set<std::string> FOtherColumns;
    // Column references (as emitted) of SMALLINT and INTEGER columns, and names of other columns.
    std::set<std::string> FInt32Refs, FOtherThanInt32;
    bool IsInt32Ref(const std::string& sql) const { return FInt32Refs.count(sql) && !FOtherThanInt32.count(sql); }
    void NoteDecimalColumns(const TTableInfo& table, const std::string& alias)
    {
        for (const auto& c : table.Columns) {
            bool int32 = c.Type.Kind == EDb2Kind::SmallInt || c.Type.Kind == EDb2Kind::Integer;
            if (int32) {
                FInt32Refs.insert(SqlIdent(alias) + "." + SqlIdent(c.Name));
                FInt32Refs.insert(SqlIdent(c.Name));
            } else {
                FOtherThanInt32.insert(SqlIdent(c.Name));
            }
            if (c.Type.Kind != EDb2Kind::Decimal) {
                FOtherColumns.insert(SqlIdent(c.Name));
                continue;
            }
            FDecimalRefs[SqlIdent(alias) + "." + SqlIdent(c.Name)] = c.Type;
            FDecimalRefs[SqlIdent(c.Name)] = c.Type;
        }
    }
    bool IsDecimalRef(const std::string& sql) const
    {
        return FDecimalRefs.count(sql) && !FOtherColumns.count(sql);
    }
    // SUM, MIN and MAX of a decimal column describe as decimals; their tables are known only after FROM.
    std::vector<std::pair<int, std::string>> FAggregateColumns;
    void TypeAggregateColumns()
    {
        for (const auto& [position, expr] : FAggregateColumns) {
            std::string fn = expr.substr(0, 4), arg = expr.substr(4, expr.size() - 5);
            if (arg.rfind("DISTINCT ", 0) == 0) arg.erase(0, 9);
            if (!IsDecimalRef(arg) || FResultTypes.count(position)) continue;
            TDb2Type type = FDecimalRefs.at(arg);
            if (fn == "SUM(") type.Length = 31;
            FResultTypes[position] = type;
        }
        FAggregateColumns.clear();
    }
    // The last CAST or conversion function: its first and past-the-end tokens and its type.
    struct TCastSpan {
        size_t Start = 0, End = 0;
        TDb2Type Type;
    } FCast;
    int FSelectDepth = 0;
    bool FTopSelectDone = false;
    std::map<int, TDb2Type> FResultTypes;
    std::set<std::string> FCteNames; // common table expressions named so far

    // --- token helpers ---
    const TToken& Peek(size_t ahead = 0) const { return FTokens[std::min(FPos + ahead, FTokens.size() - 1)]; }
    bool IsKw(const char* kw, size_t ahead = 0) const
    {
        return Peek(ahead).Type == ETok::Ident && Peek(ahead).Text == kw;
    }
    bool IsOp(const char* op, size_t ahead = 0) const
    {
        return Peek(ahead).Type == ETok::Op && Peek(ahead).Text == op;
    }
    bool AcceptKw(const char* kw)
    {
        if (!IsKw(kw)) return false;
        ++FPos;
        return true;
    }
    bool AcceptOp(const char* op)
    {
        if (!IsOp(op)) return false;
        ++FPos;
        return true;
    }
    [[noreturn]] void Fail(const std::string& expected) const
    {
        std::string after = FPos == 0 ? "" : FTokens[FPos - 1].Raw;
        throw SyntaxError(Peek().Raw, after, expected);
    }
    void ExpectKw(const char* kw)
    {
        if (!AcceptKw(kw)) Fail(kw);
    }
    void ExpectOp(const char* op)
    {
        if (!AcceptOp(op)) Fail(op);
    }
    bool IsName(size_t ahead = 0) const
    {
        return Peek(ahead).Type == ETok::Ident || Peek(ahead).Type == ETok::QIdent;
    }
    std::string Identifier()
    {
        if (!IsName()) Fail("<identifier>");
        return FTokens[FPos++].Text;
    }
    // A name this statement introduces (an alias or a column of a derived table).
    std::string DeclaredName()
    {
        std::string name = Identifier();
        FVisibleNames.insert(name);
        return name;
    }
    // A column of SET, optionally qualified by the target's correlation name.
    std::string TargetColumn()
    {
        std::string name = Identifier();
        return AcceptOp(".") ? Identifier() : name;
    }
    int64_t Integer()
    {
        if (Peek().Type != ETok::Number) Fail("<integer>");
        auto v = ParseInteger(FTokens[FPos].Text);
        if (!v) Fail("<integer>");
        ++FPos;
        return *v;
    }
    TName QualifiedName()
    {
        std::string first = Identifier();
        if (AcceptOp(".")) return {first, Identifier()};
        return {FSchema, first};
    }
    void ExpectEnd()
    {
        if (Peek().Type != ETok::End) Fail("END-OF-STATEMENT");
    }

    // --- statements ---
    TTranslation Query();
    TTranslation Insert();
    TTranslation Update();
    TTranslation Delete();
    TTranslation Merge();
    TTranslation Create();
    struct TKey {
        std::string Name;
        char Rule; // 'P' primary key, 'U' unique
        std::vector<std::string> Columns;
    };
    struct TIdentity {
        std::string Column;
        int64_t Start, Increment;
    };
    struct TTableDef {
        std::vector<TKey> Keys;
        std::vector<std::string> Extra; // CHECK and FOREIGN KEY clauses
        std::vector<TIdentity> Identities;
    };
    TTranslation CreateTable(TTranslation& t);
    TTranslation AlterTable(TTranslation& t);
    void RestartIdentity(TTranslation& t, const TName& name, const TTableInfo& table);
    std::vector<std::string> KeyColumns();
    void References(TTableDef& def, const std::vector<std::string>& cols);
    void TableConstraint(TTableDef& def, const std::string& constraintName);
    TColumnInfo ColumnDefinition(TTableDef& def, const std::vector<TColumnInfo>& existing);
    void CheckKeys(const TName& name, std::vector<TColumnInfo>& columns, const std::vector<TKey>& keys);
    std::string CatalogColumnRow(const TName& name, const TColumnInfo& c, size_t colno);
    void RecordKeys(TTranslation& t, const TName& name, const std::vector<TKey>& keys, bool withIndex);
    TTranslation CreateIndex(TTranslation& t, bool unique);
    TTranslation CreateView(TTranslation& t);
    TTranslation Drop();
    TTranslation Truncate();
    TTranslation SetStatement();

    // --- queries ---
    std::string FullSelect();
    std::string SelectTerm();
    std::string SubSelect();
    std::string ValuesClause(bool asSelect);
    std::string OrderFetch();
    std::string OrderByList();
    std::string WindowSpec();
    std::string FromClause();
    std::string TableRef();
    std::string TablePrimary();
    std::string OptionalAlias(bool allowColumns, std::string* columnsOut = nullptr);
    std::string WithClause();

    // --- expressions ---
    struct TOperand {
        std::string Sql;
        std::string Duration;
        bool Int32 = false; // known to be SMALLINT or INTEGER: arithmetic on two such stays in 32 bits
    };
    std::string Expr();
    std::string AndExpr();
    std::string NotExpr();
    std::string Predicate();
    std::string Additive();
    TOperand Multiplicative();
    std::string FlatSum(const std::string& first, const std::vector<std::pair<std::string, std::string>>& sums);
    TOperand Unary();
    TOperand Primary();
    std::string FunctionCall(const std::string& name, size_t namePos);
    std::string ColumnRef(const std::string& first);
    std::string ExprList();

    // --- types and assignment ---
    TDb2Type DataType();
    std::string Assign(const std::string& value, const TColumnInfo& column);
    // Remembers what a bare parameter marker is assigned to, for SQLDescribeParam.
    void NoteParamTarget(const std::string& value, const TColumnInfo& target)
    {
        if (value.size() > 1 && value[0] == '?' && value.find_first_not_of("0123456789", 1) == std::string::npos)
            FParamTargets[std::stoi(value.substr(1))] = target;
    }
    std::string DefaultValue(const TName& table, const TColumnInfo& column);
    std::string TargetValue(const TName& table, const TColumnInfo& column, const std::string& value);
    std::vector<const TColumnInfo*> InsertTargets(const TTableInfo& table);
    std::vector<const TColumnInfo*> AllColumns(const TTableInfo& table);
    std::string ColumnList(const TTableInfo& table);
    std::string InsertRow(const TName& name, const TTableInfo& table, const std::vector<const TColumnInfo*>& targets,
                          const std::vector<std::string>& values);
    TTableInfo RequireTable(const TName& name);
    const TColumnInfo& RequireColumn(const TTableInfo& table, const std::string& column);

    bool AtAlias() const
    {
        if (Peek().Type == ETok::QIdent) return true;
        return Peek().Type == ETok::Ident && !Reserved().count(Peek().Text);
    }
};

std::string KindArgs(const TDb2Type& type)
{
    return std::to_string(static_cast<int>(type.Kind)) + "," + std::to_string(type.Length) + "," +
           std::to_string(type.Scale);
}

// ---------------------------------------------------------------------------------------------
TTranslation TParser::Statement()
{
    TTranslation t;
    if (Peek().Type == ETok::End) throw TDb2Error("42617", -198, "The statement string of the PREPARE or EXECUTE "
                                                                 "IMMEDIATE statement is blank or empty.");
    if (IsKw("SELECT") || IsKw("WITH") || IsKw("VALUES") || IsOp("(")) {
        t = Query();
    } else if (AcceptKw("INSERT")) {
        t = Insert();
    } else if (AcceptKw("UPDATE")) {
        t = Update();
    } else if (AcceptKw("DELETE")) {
        t = Delete();
    } else if (AcceptKw("MERGE")) {
        t = Merge();
    } else if (AcceptKw("CREATE")) {
        t = Create();
    } else if (AcceptKw("DROP")) {
        t = Drop();
    } else if (AcceptKw("ALTER")) {
        ExpectKw("TABLE");
        t.Kind = EStmtKind::Ddl;
        AlterTable(t);
    } else if (AcceptKw("TRUNCATE")) {
        t = Truncate();
    } else if (AcceptKw("SET")) {
        t = SetStatement();
    } else if (AcceptKw("COMMIT")) {
        AcceptKw("WORK");
        t.Kind = EStmtKind::Commit;
    } else if (AcceptKw("ROLLBACK")) {
        AcceptKw("WORK");
        t.Kind = EStmtKind::Rollback;
    } else {
        Fail("SELECT");
    }
    ExpectEnd();
    CheckColumnCase();
    t.ParamCount = FParams;
    t.ParamTargets = FParamTargets;
    t.ResultTypes = FResultTypes;
    return t;
}

void TParser::CheckColumnCase() const
{
    for (const auto& ref : FColumnRefs) {
        if (FVisibleNames.count(ref)) continue;
        for (const auto& name : FVisibleNames)
            if (Upper(name) == Upper(ref))
                throw TDb2Error("42703", -206, "\"" + ref + "\" is not valid in the context where it is used.");
    }
}

TTranslation TParser::SetStatement()
{
    TTranslation t;
    t.Kind = EStmtKind::SetSchema;
    AcceptKw("CURRENT");
    if (!AcceptKw("SCHEMA") && !AcceptKw("SQLID")) Fail("SCHEMA");
    AcceptOp("=");
    if (Peek().Type == ETok::String) {
        t.NewSchema = FTokens[FPos++].Text;
    } else if (IsKw("USER") || IsKw("SESSION_USER")) {
        ++FPos;
        t.NewSchema = Upper(FUser);
    } else {
        t.NewSchema = Identifier();
    }
    return t;
}

// --- queries -----------------------------------------------------------------------------------

TTranslation TParser::Query()
{
    TTranslation t;
    t.Kind = EStmtKind::Query;
    std::string sql = FullSelect();
    // Clauses that only steer locking or optimisation.
    while (true) {
        if (AcceptKw("FOR")) {
            if (AcceptKw("READ") || AcceptKw("FETCH")) {
                ExpectKw("ONLY");
            } else {
                ExpectKw("UPDATE");
                if (AcceptKw("OF")) do Identifier(); while (AcceptOp(","));
            }
        } else if (IsKw("WITH") && (IsKw("UR", 1) || IsKw("CS", 1) || IsKw("RS", 1) || IsKw("RR", 1))) {
            FPos += 2;
        } else if (AcceptKw("OPTIMIZE")) {
            ExpectKw("FOR");
            Integer();
            if (!AcceptKw("ROWS")) ExpectKw("ROW");
        } else {
            break;
        }
    }
    t.Statements.push_back(sql);
    return t;
}

std::string TParser::WithClause()
{
    std::string out = "WITH ";
    do {
        std::string name = DeclaredName();
        FCteNames.insert(name);
        out += SqlIdent(name);
        if (AcceptOp("(")) {
            std::string columns;
            do columns += (columns.empty() ? "" : ", ") + SqlIdent(DeclaredName()); while (AcceptOp(","));
            ExpectOp(")");
            out += "(" + columns + ")";
        }
        ExpectKw("AS");
        ExpectOp("(");
        out += " AS (" + FullSelect() + ")";
        ExpectOp(")");
        if (IsOp(",")) out += ", ";
    } while (AcceptOp(","));
    return out + " ";
}

std::string TParser::FullSelect()
{
    TNesting nesting(*this);
    std::string out;
    if (AcceptKw("WITH")) out = WithClause();
    out += SelectTerm();
    while (true) {
        std::string op;
        if (AcceptKw("UNION")) op = "UNION";
        else if (AcceptKw("EXCEPT")) op = "EXCEPT";
        else if (AcceptKw("INTERSECT")) op = "INTERSECT";
        else break;
        // SQLite has no EXCEPT ALL / INTERSECT ALL; those fall back to the set forms.
        if (AcceptKw("ALL")) {
            if (op == "UNION") op += " ALL";
        } else {
            AcceptKw("DISTINCT");
        }
        out += " " + op + " " + SelectTerm();
    }
    return out + OrderFetch();
}

std::string TParser::SelectTerm()
{
    if (IsOp("(")) {
        ++FPos;
        std::string inner = FullSelect();
        ExpectOp(")");
        return "SELECT * FROM (" + inner + ")";
    }
    if (IsKw("VALUES")) return ValuesClause(true);
    return SubSelect();
}

std::string TParser::ValuesClause(bool asSelect)
{
    ExpectKw("VALUES");
    std::string rows;
    size_t width = 0;
    do {
        std::vector<std::string> values;
        if (AcceptOp("(")) {
            do values.push_back(Expr()); while (AcceptOp(","));
            ExpectOp(")");
        } else {
            values.push_back(Expr());
        }
        if (width == 0) width = values.size();
        if (values.size() != width)
            throw TDb2Error("42826", -340, "The rows of a VALUES clause must have the same number of columns.");
        if (!rows.empty()) rows += ", ";
        rows += "(";
        for (size_t i = 0; i < values.size(); ++i) rows += (i ? ", " : "") + values[i];
        rows += ")";
    } while (AcceptOp(","));
    if (!asSelect) return "VALUES " + rows;
    // DB2 names VALUES columns by position.
    std::string out = "SELECT ";
    for (size_t i = 1; i <= width; ++i)
        out += (i > 1 ? ", " : "") + SqlIdent("column" + std::to_string(i)) + " AS " + SqlIdent(std::to_string(i));
    return out + " FROM (VALUES " + rows + ")";
}

// The sort keys after ORDER BY.
std::string TParser::OrderByList()
{
    ExpectKw("BY");
    std::string out;
    do {
        out += (out.empty() ? "" : ", ") + Expr();
        bool desc = false;
        if (AcceptKw("DESC")) desc = true;
        else AcceptKw("ASC");
        // DB2 sorts NULL as the highest value.
        std::string nulls = desc ? " NULLS FIRST" : " NULLS LAST";
        if (AcceptKw("NULLS")) {
            if (AcceptKw("FIRST")) nulls = " NULLS FIRST";
            else {
                ExpectKw("LAST");
                nulls = " NULLS LAST";
            }
        }
        out += (desc ? " DESC" : " ASC") + nulls;
    } while (AcceptOp(","));
    return out;
}

// OVER (PARTITION BY ... ORDER BY ...)
std::string TParser::WindowSpec()
{
    ExpectOp("(");
    std::string out;
    if (AcceptKw("PARTITION")) {
        ExpectKw("BY");
        out += "PARTITION BY " + ExprList();
    }
    if (AcceptKw("ORDER")) out += (out.empty() ? "" : " ") + std::string("ORDER BY ") + OrderByList();
    ExpectOp(")");
    return "OVER (" + out + ")";
}

std::string TParser::OrderFetch()
{
    std::string out;
    if (AcceptKw("ORDER")) out += " ORDER BY " + OrderByList();
    std::string limit, offset;
    if (AcceptKw("OFFSET")) {
        offset = std::to_string(Integer());
        if (!AcceptKw("ROWS")) ExpectKw("ROW");
    }
    if (AcceptKw("FETCH")) {
        if (!AcceptKw("FIRST")) ExpectKw("NEXT");
        limit = Peek().Type == ETok::Number ? std::to_string(Integer()) : "1";
        if (!AcceptKw("ROWS")) ExpectKw("ROW");
        ExpectKw("ONLY");
    } else if (AcceptKw("LIMIT")) {
        limit = std::to_string(Integer());
        if (AcceptKw("OFFSET")) offset = std::to_string(Integer());
    }
    if (!limit.empty() || !offset.empty()) out += " LIMIT " + (limit.empty() ? "-1" : limit);
    if (!offset.empty()) out += " OFFSET " + offset;
    return out;
}

std::string TParser::SubSelect()
{
    ExpectKw("SELECT");
    std::string out = "SELECT ";
    if (AcceptKw("DISTINCT")) out += "DISTINCT ";
    else AcceptKw("ALL");
    int position = 0;
    ++FSelectDepth;
    bool describes = FSelectDepth == 1 && !FTopSelectDone;
    do {
        ++position;
        if (position > 1) out += ", ";
        if (AcceptOp("*")) {
            out += "*";
            continue;
        }
        if (IsName() && IsOp(".", 1) && IsOp("*", 2)) {
            out += SqlIdent(FTokens[FPos].Text) + ".*";
            FPos += 3;
            continue;
        }
        if (IsName() && IsOp(".", 1) && IsName(2) && IsOp(".", 3) && IsOp("*", 4)) {
            out += SqlIdent(FTokens[FPos + 2].Text) + ".*";
            FPos += 5;
            continue;
        }
        size_t start = FPos;
        std::string expr = Expr();
        std::string name = std::to_string(position);
        // A bare column keeps its name.
        size_t used = FPos - start;
        if ((used == 1 && IsNameTok(FTokens[start])) ||
            (used == 3 && IsNameTok(FTokens[start + 2]) && FTokens[start + 1].Text == ".") ||
            (used == 5 && IsNameTok(FTokens[start + 4]) && FTokens[start + 3].Text == "."))
            name = FTokens[FPos - 1].Text;
        // A result column that is a conversion has that conversion's type.
        if (describes && FCast.Start == start && FCast.End == FPos) FResultTypes[position - 1] = FCast.Type;
        bool aggregate = expr.rfind("SUM(", 0) == 0 || expr.rfind("MIN(", 0) == 0 || expr.rfind("MAX(", 0) == 0;
        if (describes && aggregate && expr.back() == ')') FAggregateColumns.emplace_back(position - 1, expr);
        if (AcceptKw("AS") || AtAlias()) name = DeclaredName();
        out += expr + " AS " + SqlIdent(name);
    } while (AcceptOp(","));
    --FSelectDepth;
    if (describes) FTopSelectDone = true;
    if (AcceptKw("FROM")) out += " FROM " + FromClause();
    if (describes) TypeAggregateColumns();
    if (AcceptKw("WHERE")) out += " WHERE " + Expr();
    if (AcceptKw("GROUP")) {
        ExpectKw("BY");
        out += " GROUP BY " + ExprList();
    }
    if (AcceptKw("HAVING")) out += " HAVING " + Expr();
    return out;
}

std::string TParser::FromClause()
{
    std::string out = TableRef();
    while (AcceptOp(",")) out += ", " + TableRef();
    return out;
}

std::string TParser::TableRef()
{
    TNesting nesting(*this);
    std::string out = TablePrimary();
    while (true) {
        std::string join;
        if (AcceptKw("CROSS")) {
            ExpectKw("JOIN");
            out += " CROSS JOIN " + TablePrimary();
            continue;
        }
        if (AcceptKw("INNER")) join = "INNER JOIN";
        else if (AcceptKw("LEFT")) join = "LEFT JOIN";
        else if (AcceptKw("RIGHT")) join = "RIGHT JOIN";
        else if (AcceptKw("FULL")) join = "FULL JOIN";
        else if (IsKw("JOIN")) join = "JOIN";
        else break;
        if (join != "JOIN" && join != "INNER JOIN") AcceptKw("OUTER");
        ExpectKw("JOIN");
        out += " " + join + " " + TablePrimary();
        ExpectKw("ON");
        out += " ON " + Expr();
    }
    return out;
}

std::string TParser::OptionalAlias(bool allowColumns, std::string* columnsOut)
{
    std::string alias;
    if (AcceptKw("AS")) alias = Identifier();
    else if (AtAlias()) alias = Identifier();
    FVisibleNames.insert(alias);
    if (!alias.empty() && allowColumns && IsOp("(")) {
        ++FPos;
        std::string cols;
        do cols += (cols.empty() ? "" : ", ") + SqlIdent(DeclaredName()); while (AcceptOp(","));
        ExpectOp(")");
        if (columnsOut) *columnsOut = cols;
    }
    return alias;
}

std::string TParser::TablePrimary()
{
    if (AcceptOp("(")) {
        if (IsKw("SELECT") || IsKw("WITH") || IsKw("VALUES") || IsOp("(")) {
            std::string inner = FullSelect();
            ExpectOp(")");
            std::string columns;
            std::string alias = OptionalAlias(true, &columns);
            if (alias.empty()) alias = "SQL_T" + std::to_string(++FAliasSeq);
            // A column list renames the derived table's columns by position.
            if (!columns.empty()) {
                std::string cte = SqlIdent(alias + "$" + std::to_string(++FAliasSeq));
                inner = "WITH " + cte + "(" + columns + ") AS (" + inner + ") SELECT * FROM " + cte;
            }
            return "(" + inner + ") AS " + SqlIdent(alias);
        }
        std::string inner = TableRef();
        ExpectOp(")");
        return "(" + inner + ")";
    }
    bool cte = IsName() && !IsOp(".", 1) && FCteNames.count(Peek().Text);
    TName name = QualifiedName();
    // The catalog views are SQLite views of their own; user tables and views must be in the catalog.
    std::optional<TTableInfo> table;
    if (!cte && name.Schema != "SYSCAT" && name.Schema != "SYSIBM") table = RequireTable(name);
    std::string alias = OptionalAlias(false);
    if (table) NoteDecimalColumns(*table, alias.empty() ? name.Name : alias);
    return (cte ? SqlIdent(name.Name) : name.Sqlite()) + " AS " + SqlIdent(alias.empty() ? name.Name : alias);
}

// --- expressions ------------------------------------------------------------------------------

std::string TParser::ExprList()
{
    std::string out;
    do out += (out.empty() ? "" : ", ") + Expr(); while (AcceptOp(","));
    return out;
}

std::string TParser::Expr()
{
    TNesting nesting(*this);
    std::string out = AndExpr();
    while (AcceptKw("OR")) out += " OR " + AndExpr();
    return out;
}

std::string TParser::AndExpr()
{
    std::string out = NotExpr();
    while (AcceptKw("AND")) out += " AND " + NotExpr();
    return out;
}

std::string TParser::NotExpr()
{
    if (AcceptKw("NOT")) {
        TNesting nesting(*this);
        return "NOT " + NotExpr();
    }
    return Predicate();
}

std::string TParser::Predicate()
{
    if (AcceptKw("EXISTS")) {
        ExpectOp("(");
        std::string sub = FullSelect();
        ExpectOp(")");
        return "EXISTS (" + sub + ")";
    }
    std::string left = Additive();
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
                std::string right = Additive();
                if (IsExactArithmetic(left) || IsExactArithmetic(right)) {
                    left = DecimalComparison(left, op, right);
                } else {
                    if (IsDecimalRef(right) && !IsDecimalRef(left)) right += " COLLATE DB2DECIMAL";
                    left = left + " " + op + " " + right;
                }
            }
            break;
        }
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

std::string TParser::Additive()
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

// A long chain of + and - as calls of db2_sum that take many operands each: nested two-operand calls
// would soon exceed what SQLite's parser can nest.
std::string TParser::FlatSum(const std::string& first, const std::vector<std::pair<std::string, std::string>>& sums)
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

TParser::TOperand TParser::Multiplicative()
{
    TOperand left = Unary();
    if (!IsOp("*") && !IsOp("/")) return left;
    TChain chain(std::move(left.Sql));
    bool int32 = left.Int32;
    while (IsOp("*") || IsOp("/")) {
        std::string op = FTokens[FPos++].Text;
        TOperand right = Unary();
        int32 = int32 && right.Int32;
        // Division by zero is an error in DB2, not NULL.
        chain.Wrap(op == "/" ? "db2_div(" : "db2_mul(", ", " + right.Sql + Int32Arg(int32) + ")");
    }
    return {chain.Text(), left.Duration, int32};
}

TParser::TOperand TParser::Unary()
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

TParser::TOperand TParser::Primary()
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

std::string TParser::ColumnRef(const std::string& first)
{
    std::vector<std::string> parts{first};
    while (IsOp(".") && IsName(1)) {
        ++FPos;
        parts.push_back(Identifier());
    }
    FColumnRefs.push_back(parts.back());
    if (parts.size() == 1) return SqlIdent(parts[0]);
    return SqlIdent(parts[parts.size() - 2]) + "." + SqlIdent(parts.back());
}

std::string TParser::FunctionCall(const std::string& name, size_t namePos)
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

TDb2Type TParser::DataType()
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

std::string TParser::Assign(const std::string& value, const TColumnInfo& column)
{
    NoteParamTarget(value, column);
    return "db2_assign(" + value + "," + KindArgs(column.Type) + "," + SqlQuote(column.Name) + ")";
}

TTableInfo TParser::RequireTable(const TName& name)
{
    auto table = FCatalog.FindTable(name.Schema, name.Name);
    if (!table) throw TDb2Error("42704", -204, "\"" + name.Text() + "\" is an undefined name.");
    NoteTable(*table);
    return *table;
}

const TColumnInfo& TParser::RequireColumn(const TTableInfo& table, const std::string& column)
{
    const TColumnInfo* c = table.Find(column);
    if (!c) throw TDb2Error("42703", -206, "\"" + column + "\" is not valid in the context where it is used.");
    return *c;
}

std::string TParser::DefaultValue(const TName& table, const TColumnInfo& column)
{
    if (column.Identity != ' ')
        return "db2_nextval(" + SqlQuote(table.Schema) + "," + SqlQuote(table.Name) + "," + SqlQuote(column.Name) + ")";
    if (column.DefaultSql.empty()) return "NULL";
    return Assign(column.DefaultSql, column);
}

[[noreturn]] void GeneratedAlways(const std::string& column)
{
    throw TDb2Error("428C9", -798, "A value cannot be specified for column \"" + column +
                                       "\" which is defined as GENERATED ALWAYS.");
}

[[noreturn]] void ValueCountMismatch()
{
    throw TDb2Error("42802", -117, "The number of values assigned is not the same as the number of specified or "
                                   "implied columns or variables.");
}

// --- data change ------------------------------------------------------------------------------

std::string TParser::TargetValue(const TName& table, const TColumnInfo& column, const std::string& value)
{
    if (value == "DEFAULT") return DefaultValue(table, column);
    if (column.Identity == 'A') GeneratedAlways(column.Name);
    return Assign(value, column);
}

// "(a, b, ...)": named target columns, each once.
std::vector<const TColumnInfo*> TParser::InsertTargets(const TTableInfo& table)
{
    std::vector<const TColumnInfo*> targets;
    ExpectOp("(");
    do {
        const TColumnInfo& c = RequireColumn(table, Identifier());
        if (std::find(targets.begin(), targets.end(), &c) != targets.end())
            throw TDb2Error("42701", -121, "The target column name \"" + c.Name + "\" is specified more than once.");
        targets.push_back(&c);
    } while (AcceptOp(","));
    ExpectOp(")");
    return targets;
}

std::vector<const TColumnInfo*> TParser::AllColumns(const TTableInfo& table)
{
    std::vector<const TColumnInfo*> all;
    for (const auto& c : table.Columns) all.push_back(&c);
    return all;
}

std::string TParser::ColumnList(const TTableInfo& table)
{
    std::string list;
    for (const auto& c : table.Columns) list += (list.empty() ? "" : ", ") + SqlIdent(c.Name);
    return list;
}

// Values for every column of the table, in table order: the given ones assigned, the others defaulted.
std::string TParser::InsertRow(const TName& name, const TTableInfo& table,
                               const std::vector<const TColumnInfo*>& targets, const std::vector<std::string>& values)
{
    std::string row;
    for (const auto& c : table.Columns) {
        auto it = std::find(targets.begin(), targets.end(), &c);
        std::string v = it == targets.end() ? DefaultValue(name, c) : TargetValue(name, c, values[it - targets.begin()]);
        row += (row.empty() ? "" : ", ") + v;
    }
    return row;
}

TTranslation TParser::Insert()
{
    TTranslation t;
    t.Kind = EStmtKind::Insert;
    ExpectKw("INTO");
    TName name = QualifiedName();
    TTableInfo table = RequireTable(name);
    std::vector<const TColumnInfo*> targets =
        IsOp("(") && !IsKw("SELECT", 1) && !IsKw("VALUES", 1) && !IsKw("WITH", 1) ? InsertTargets(table)
                                                                                    : AllColumns(table);
    std::string head = "INSERT INTO " + name.Sqlite() + " (" + ColumnList(table) + ") ";

    if (AcceptKw("VALUES")) {
        std::string rows;
        do {
            std::vector<std::string> values;
            bool parens = AcceptOp("(");
            do {
                if (AcceptKw("DEFAULT")) values.push_back("DEFAULT");
                else values.push_back(Expr());
            } while (parens && AcceptOp(","));
            if (parens) ExpectOp(")");
            if (values.size() != targets.size()) ValueCountMismatch();
            rows += (rows.empty() ? "(" : ", (") + InsertRow(name, table, targets, values) + ")";
        } while (AcceptOp(","));
        t.Statements.push_back(head + "VALUES " + rows);
        return t;
    }
    // INSERT ... fullselect: name the source's columns by position, then assign each.
    bool parens = AcceptOp("(");
    std::string source = FullSelect();
    if (parens) ExpectOp(")");
    std::string cte = SqlIdent("SRC$");
    std::string names;
    std::vector<std::string> values;
    for (size_t i = 0; i < targets.size(); ++i) {
        std::string col = "c" + std::to_string(i + 1);
        names += (i ? ", " : "") + SqlIdent(col);
        values.push_back(cte + "." + SqlIdent(col));
    }
    t.Statements.push_back("WITH " + cte + "(" + names + ") AS (" + source + ") " + head + "SELECT " +
                           InsertRow(name, table, targets, values) + " FROM " + cte);
    t.NoDataWhenNoRows = true;
    return t;
}

TTranslation TParser::Update()
{
    TTranslation t;
    t.Kind = EStmtKind::Update;
    t.NoDataWhenNoRows = true;
    TName name = QualifiedName();
    TTableInfo table = RequireTable(name);
    std::string alias = OptionalAlias(false);
    NoteDecimalColumns(table, alias.empty() ? name.Name : alias);
    std::string out = "UPDATE " + name.Sqlite() + " AS " + SqlIdent(alias.empty() ? name.Name : alias) + " SET ";
    ExpectKw("SET");
    bool first = true;
    do {
        std::vector<std::string> columns;
        if (AcceptOp("(")) {
            do columns.push_back(TargetColumn()); while (AcceptOp(","));
            ExpectOp(")");
        } else {
            columns.push_back(TargetColumn());
        }
        ExpectOp("=");
        std::vector<std::string> values;
        bool parens = columns.size() > 1 && AcceptOp("(");
        do {
            if (AcceptKw("DEFAULT")) values.push_back("DEFAULT");
            else values.push_back(Expr());
        } while (parens && AcceptOp(","));
        if (parens) ExpectOp(")");
        if (values.size() != columns.size()) ValueCountMismatch();
        for (size_t i = 0; i < columns.size(); ++i) {
            const TColumnInfo& c = RequireColumn(table, columns[i]);
            out += (first ? "" : ", ") + SqlIdent(c.Name) + " = " + TargetValue(name, c, values[i]);
            first = false;
        }
    } while (AcceptOp(","));
    if (AcceptKw("WHERE")) out += " WHERE " + Expr();
    t.Statements.push_back(out);
    return t;
}

TTranslation TParser::Delete()
{
    TTranslation t;
    t.Kind = EStmtKind::Delete;
    t.NoDataWhenNoRows = true;
    ExpectKw("FROM");
    TName name = QualifiedName();
    TTableInfo table = RequireTable(name);
    std::string alias = OptionalAlias(false);
    NoteDecimalColumns(table, alias.empty() ? name.Name : alias);
    std::string out = "DELETE FROM " + name.Sqlite() + " AS " + SqlIdent(alias.empty() ? name.Name : alias);
    if (AcceptKw("WHERE")) out += " WHERE " + Expr();
    t.Statements.push_back(out);
    return t;
}

TTranslation TParser::Merge()
{
    TTranslation t;
    t.Kind = EStmtKind::Merge;
    t.NoDataWhenNoRows = true;
    ExpectKw("INTO");
    TName name = QualifiedName();
    TTableInfo table = RequireTable(name);
    std::string alias = OptionalAlias(false);
    std::string target = name.Sqlite() + " AS " + SqlIdent(alias.empty() ? name.Name : alias);
    NoteDecimalColumns(table, alias.empty() ? name.Name : alias);
    ExpectKw("USING");
    std::string source = TablePrimary();
    ExpectKw("ON");
    std::string on = Expr();
    std::string earlierMatched;
    while (AcceptKw("WHEN")) {
        bool matched = !AcceptKw("NOT");
        ExpectKw("MATCHED");
        std::string condition = AcceptKw("AND") ? "(" + Expr() + ")" : "";
        ExpectKw("THEN");
        if (matched) {
            std::string where = "(" + on + ")";
            if (!condition.empty()) where += " AND " + condition;
            if (!earlierMatched.empty()) where += " AND NOT (" + earlierMatched + ")";
            if (AcceptKw("UPDATE")) {
                ExpectKw("SET");
                std::string sets;
                do {
                    const TColumnInfo& c = RequireColumn(table, TargetColumn());
                    ExpectOp("=");
                    std::string value = AcceptKw("DEFAULT") ? "DEFAULT" : Expr();
                    sets += (sets.empty() ? "" : ", ") + SqlIdent(c.Name) + " = " + TargetValue(name, c, value);
                } while (AcceptOp(","));
                t.Statements.push_back("UPDATE " + target + " SET " + sets + " FROM " + source + " WHERE " + where);
            } else {
                ExpectKw("DELETE");
                t.Statements.push_back("DELETE FROM " + target + " WHERE EXISTS (SELECT 1 FROM " + source +
                                       " WHERE " + where + ")");
            }
            std::string thisCondition = condition.empty() ? "1" : condition;
            earlierMatched += (earlierMatched.empty() ? "" : " OR ") + thisCondition;
        } else {
            ExpectKw("INSERT");
            std::vector<const TColumnInfo*> targets = IsOp("(") ? InsertTargets(table) : AllColumns(table);
            ExpectKw("VALUES");
            ExpectOp("(");
            std::vector<std::string> values;
            do values.push_back(AcceptKw("DEFAULT") ? "DEFAULT" : Expr()); while (AcceptOp(","));
            ExpectOp(")");
            if (values.size() != targets.size()) ValueCountMismatch();
            std::string where = "NOT EXISTS (SELECT 1 FROM " + target + " WHERE " + on + ")";
            if (!condition.empty()) where += " AND " + condition;
            t.Statements.push_back("INSERT INTO " + name.Sqlite() + " (" + ColumnList(table) + ") SELECT " +
                                   InsertRow(name, table, targets, values) + " FROM " + source + " WHERE " + where);
        }
    }
    if (AcceptKw("ELSE")) ExpectKw("IGNORE");
    if (t.Statements.empty()) Fail("WHEN");
    // A target row that more than one source row would update or delete fails the statement, first.
    if (!earlierMatched.empty()) {
        std::string targetAlias = SqlIdent(alias.empty() ? name.Name : alias);
        t.Statements.insert(t.Statements.begin(),
                            "SELECT db2_raise('21506', -788, 'The same row of target table \"" + name.Text() +
                                "\" was identified more than once for an update, delete or insert operation of "
                                "the MERGE statement.') FROM " + target + ", " + source + " WHERE (" + on + ") AND (" +
                                earlierMatched + ") GROUP BY " + targetAlias + ".rowid HAVING count(*) > 1 LIMIT 1");
    }
    return t;
}

// --- DDL --------------------------------------------------------------------------------------

TTranslation TParser::Create()
{
    TTranslation t;
    t.Kind = EStmtKind::Ddl;
    if (AcceptKw("TABLE")) return CreateTable(t);
    if (AcceptKw("UNIQUE")) {
        ExpectKw("INDEX");
        return CreateIndex(t, true);
    }
    if (AcceptKw("INDEX")) return CreateIndex(t, false);
    if (AcceptKw("OR")) {
        ExpectKw("REPLACE");
        ExpectKw("VIEW");
        return CreateView(t);
    }
    if (AcceptKw("VIEW")) return CreateView(t);
    if (AcceptKw("SCHEMA")) {
        std::string schema = IsKw("AUTHORIZATION") ? "" : Identifier();
        std::string owner = Upper(FUser);
        if (AcceptKw("AUTHORIZATION")) owner = Identifier();
        if (schema.empty()) schema = owner;
        if (FCatalog.SchemaExists(schema))
            throw TDb2Error("42710", -601, "The name of the object to be created is identical to the existing name "
                                           "\"" + schema + "\" of type \"SCHEMA\".");
        t.Statements.push_back("INSERT INTO db2_schemata VALUES (" + SqlQuote(schema) + ", " + SqlQuote(owner) +
                               ", db2_now('TIMESTAMP'))");
        return t;
    }
    Fail("TABLE");
}

std::vector<std::string> TParser::KeyColumns()
{
    std::vector<std::string> cols;
    ExpectOp("(");
    do {
        cols.push_back(Identifier());
        AcceptKw("ASC") || AcceptKw("DESC");
    } while (AcceptOp(","));
    ExpectOp(")");
    return cols;
}

void TParser::References(TTableDef& def, const std::vector<std::string>& cols)
{
    TName parent = QualifiedName();
    std::string clause = "FOREIGN KEY (";
    for (size_t i = 0; i < cols.size(); ++i) clause += (i ? ", " : "") + SqlIdent(cols[i]);
    clause += ") REFERENCES " + parent.Sqlite();
    if (IsOp("(")) {
        auto pcols = KeyColumns();
        clause += " (";
        for (size_t i = 0; i < pcols.size(); ++i) clause += (i ? ", " : "") + SqlIdent(pcols[i]);
        clause += ")";
    }
    while (AcceptKw("ON")) {
        std::string event = AcceptKw("DELETE") ? "DELETE" : (ExpectKw("UPDATE"), "UPDATE");
        std::string action;
        if (AcceptKw("CASCADE")) action = "CASCADE";
        else if (AcceptKw("RESTRICT")) action = "RESTRICT";
        else if (AcceptKw("SET")) {
            ExpectKw("NULL");
            action = "SET NULL";
        } else {
            ExpectKw("NO");
            ExpectKw("ACTION");
            action = "NO ACTION";
        }
        clause += " ON " + event + " " + action;
    }
    def.Extra.push_back(clause);
}

void TParser::TableConstraint(TTableDef& def, const std::string& constraintName)
{
    if (AcceptKw("PRIMARY")) {
        ExpectKw("KEY");
        def.Keys.push_back({constraintName, 'P', KeyColumns()});
    } else if (AcceptKw("UNIQUE")) {
        def.Keys.push_back({constraintName, 'U', KeyColumns()});
    } else if (AcceptKw("FOREIGN")) {
        ExpectKw("KEY");
        auto cols = KeyColumns();
        ExpectKw("REFERENCES");
        References(def, cols);
    } else if (AcceptKw("CHECK")) {
        ExpectOp("(");
        std::string check = Expr();
        ExpectOp(")");
        def.Extra.push_back((constraintName.empty() ? "" : "CONSTRAINT " + SqlIdent(constraintName) + " ") +
                            "CHECK (" + check + ")");
    } else {
        Fail("PRIMARY");
    }
}

TColumnInfo TParser::ColumnDefinition(TTableDef& def, const std::vector<TColumnInfo>& existing)
{
    TColumnInfo c;
    c.Name = Identifier();
    // SQLite compares column names without case, so names differing only in case cannot coexist.
    for (const auto& other : existing)
        if (Upper(other.Name) == Upper(c.Name))
            throw TDb2Error("42711", -612, "\"" + c.Name + "\" is a duplicate name.");
    c.Type = DataType();
    int64_t start = 1, increment = 1;
    while (true) {
        if (AcceptKw("NOT")) {
            if (AcceptKw("LOGGED") || AcceptKw("COMPACT")) continue;
            ExpectKw("NULL");
            c.Nullable = false;
        } else if (AcceptKw("NULL")) {
            c.Nullable = true;
        } else if (IsKw("WITH") && IsKw("DEFAULT", 1)) {
            ++FPos;
        } else if (AcceptKw("DEFAULT")) {
            bool hasValue = !(IsKw("NOT") || IsOp(",") || IsOp(")") ||
                              IsKw("PRIMARY") || IsKw("UNIQUE") || IsKw("CONSTRAINT") || IsKw("CHECK") ||
                              IsKw("REFERENCES") || IsKw("GENERATED"));
            if (hasValue) {
                size_t start = FPos;
                c.DefaultSql = Unary().Sql;
                for (size_t i = start; i < FPos; ++i)
                    c.DefaultText += (i > start ? " " : "") +
                                     (FTokens[i].Type == ETok::String ? SqlQuote(FTokens[i].Text) : FTokens[i].Raw);
                if (c.DefaultSql == "NULL") c.DefaultSql.clear();
            } else {
                // DEFAULT without a value: the type's own default.
                if (c.Type.IsNumeric() || c.Type.Kind == EDb2Kind::Boolean) c.DefaultSql = c.DefaultText = "0";
                else if (c.Type.Kind == EDb2Kind::Date) c.DefaultSql = "db2_now('DATE')", c.DefaultText = "CURRENT DATE";
                else if (c.Type.Kind == EDb2Kind::Time) c.DefaultSql = "db2_now('TIME')", c.DefaultText = "CURRENT TIME";
                else if (c.Type.Kind == EDb2Kind::Timestamp) c.DefaultSql = "db2_now('TIMESTAMP')", c.DefaultText = "CURRENT TIMESTAMP";
                else if (c.Type.IsBinary()) c.DefaultSql = "X''", c.DefaultText = "X''";
                else c.DefaultSql = c.DefaultText = "''";
            }
        } else if (AcceptKw("GENERATED")) {
            if (AcceptKw("ALWAYS")) c.Identity = 'A';
            else {
                ExpectKw("BY");
                ExpectKw("DEFAULT");
                c.Identity = 'D';
            }
            ExpectKw("AS");
            ExpectKw("IDENTITY");
            if (c.Type.Kind != EDb2Kind::SmallInt && c.Type.Kind != EDb2Kind::Integer &&
                c.Type.Kind != EDb2Kind::BigInt && !(c.Type.Kind == EDb2Kind::Decimal && c.Type.Scale == 0))
                throw TDb2Error("42815", -408, "The data type of the identity column \"" + c.Name + "\" is not valid.");
            c.Nullable = false;
            if (AcceptOp("(")) {
                do {
                    if (AcceptKw("START")) {
                        ExpectKw("WITH");
                        bool neg = AcceptOp("-");
                        start = Integer() * (neg ? -1 : 1);
                    } else if (AcceptKw("INCREMENT")) {
                        ExpectKw("BY");
                        bool neg = AcceptOp("-");
                        increment = Integer() * (neg ? -1 : 1);
                    } else if (AcceptKw("NO")) {
                        Identifier();
                    } else if (AcceptKw("CACHE") || AcceptKw("MINVALUE") || AcceptKw("MAXVALUE")) {
                        AcceptOp("-");
                        Integer();
                    } else if (AcceptKw("CYCLE") || AcceptKw("ORDER")) {
                    } else {
                        Fail("START");
                    }
                } while (AcceptOp(",") || (!IsOp(")") && Peek().Type != ETok::End));
                ExpectOp(")");
            }
            if (increment == 0) increment = 1;
            def.Identities.push_back({c.Name, start, increment});
        } else if (AcceptKw("CONSTRAINT")) {
            std::string cname = Identifier();
            if (AcceptKw("PRIMARY")) {
                ExpectKw("KEY");
                def.Keys.push_back({cname, 'P', {c.Name}});
            } else if (AcceptKw("UNIQUE")) {
                def.Keys.push_back({cname, 'U', {c.Name}});
            } else if (AcceptKw("REFERENCES")) {
                References(def, {c.Name});
            } else {
                ExpectKw("CHECK");
                ExpectOp("(");
                def.Extra.push_back("CONSTRAINT " + SqlIdent(cname) + " CHECK (" + Expr() + ")");
                ExpectOp(")");
            }
        } else if (AcceptKw("PRIMARY")) {
            ExpectKw("KEY");
            def.Keys.push_back({"", 'P', {c.Name}});
        } else if (AcceptKw("UNIQUE")) {
            def.Keys.push_back({"", 'U', {c.Name}});
        } else if (AcceptKw("REFERENCES")) {
            References(def, {c.Name});
        } else if (AcceptKw("CHECK")) {
            ExpectOp("(");
            def.Extra.push_back("CHECK (" + Expr() + ")");
            ExpectOp(")");
        } else if (AcceptKw("INLINE")) {
            ExpectKw("LENGTH");
            Integer();
        } else if (AcceptKw("LOGGED") || AcceptKw("COMPACT")) {
        } else if (AcceptKw("CCSID")) {
            Identifier();
        } else {
            break;
        }
    }
    return c;
}

// Keys must name existing NOT NULL columns; the primary key's columns get their KEYSEQ.
void TParser::CheckKeys(const TName& name, std::vector<TColumnInfo>& columns, const std::vector<TKey>& keys)
{
    for (const auto& key : keys) {
        for (size_t i = 0; i < key.Columns.size(); ++i) {
            auto it = std::find_if(columns.begin(), columns.end(),
                                   [&](const TColumnInfo& c) { return c.Name == key.Columns[i]; });
            if (it == columns.end())
                throw TDb2Error("42703", -205, "Column, attribute, or period \"" + key.Columns[i] +
                                                   "\" is not defined in table \"" + name.Text() + "\".");
            if (it->Nullable)
                throw TDb2Error("42831", -542, "\"" + it->Name + "\" cannot be a column of a primary key or unique "
                                               "key because it can contain null values.");
            if (key.Rule == 'P') it->KeySeq = static_cast<int>(i + 1);
        }
    }
}

std::string TParser::CatalogColumnRow(const TName& name, const TColumnInfo& c, size_t colno)
{
    bool bit = c.Type.IsBitData();
    return "INSERT INTO db2_columns VALUES (" + SqlQuote(name.Schema) + ", " + SqlQuote(name.Name) + ", " +
           SqlQuote(c.Name) + ", " + std::to_string(colno) + ", " + SqlQuote(c.Type.TypeName()) + ", " +
           std::to_string(c.Type.CatalogLength()) + ", " + std::to_string(c.Type.CatalogScale()) + ", " +
           (bit ? "1" : "0") + ", " + (c.Nullable ? "'Y'" : "'N'") + ", " +
           (c.DefaultText.empty() ? "NULL" : SqlQuote(c.DefaultText)) + ", " +
           (c.DefaultSql.empty() ? "NULL" : SqlQuote(c.DefaultSql)) + ", " + SqlQuote(std::string(1, c.Identity)) +
           ", " + std::to_string(c.KeySeq) + ")";
}

// Catalog rows of the indexes that carry primary keys and unique constraints; `withIndex` also creates
// the SQLite index (keys added to an existing table).
void TParser::RecordKeys(TTranslation& t, const TName& name, const std::vector<TKey>& keys, bool withIndex)
{
    for (const auto& key : keys) {
        bool generated = key.Name.empty();
        std::string indSchema = generated ? "SYSIBM" : name.Schema;
        std::string indName = generated ? GeneratedIndexPlaceholder : key.Name;
        if (!generated && FCatalog.IndexExists(indSchema, indName))
            throw TDb2Error("42710", -601, "The name of the object to be created is identical to the existing name "
                                           "\"" + indSchema + "." + indName + "\" of type \"INDEX\".");
        int nameNo = generated ? t.GeneratedNameCount++ : -1;
        auto push = [&](std::string sql) {
            // The name comes before any column name, which might hold the placeholder's text too.
            if (generated) t.GeneratedNames.push_back({t.Statements.size(), sql.find(GeneratedIndexPlaceholder), nameNo});
            t.Statements.push_back(std::move(sql));
        };
        if (withIndex) {
            std::string cols;
            for (const auto& c : key.Columns) cols += (cols.empty() ? "" : ", ") + SqlIdent(c);
            push("CREATE UNIQUE INDEX " + SqlIdent(SqliteIndexName(indSchema, indName)) + " ON " + name.Sqlite() +
                 " (" + cols + ")");
        }
        push("INSERT INTO db2_indexes VALUES (" + SqlQuote(indSchema) + ", " + SqlQuote(indName) + ", " +
             SqlQuote(name.Schema) + ", " + SqlQuote(name.Name) + ", '" + key.Rule + "', " + SqlQuote(Upper(FUser)) +
             ", db2_now('TIMESTAMP'))");
        for (size_t i = 0; i < key.Columns.size(); ++i)
            push("INSERT INTO db2_indexcols VALUES (" + SqlQuote(indSchema) + ", " + SqlQuote(indName) + ", " +
                 SqlQuote(key.Columns[i]) + ", " + std::to_string(i + 1) + ", 'A')");
    }
}

TTranslation TParser::CreateTable(TTranslation& t)
{
    TName name = QualifiedName();
    if (name.Schema.rfind("SYS", 0) == 0)
        throw TDb2Error("42939", -707, "The name \"" + name.Text() + "\" cannot be used because the specified "
                                       "identifier is reserved for system use.");
    if (FCatalog.FindTable(name.Schema, name.Name))
        throw TDb2Error("42710", -601, "The name of the object to be created is identical to the existing name \"" +
                                           name.Text() + "\" of type \"TABLE\".");
    ExpectOp("(");
    TTableDef def;
    std::vector<TColumnInfo> columns;
    do {
        if (AcceptKw("CONSTRAINT")) TableConstraint(def, Identifier());
        else if (IsKw("PRIMARY") || IsKw("UNIQUE") || IsKw("FOREIGN") || IsKw("CHECK")) TableConstraint(def, "");
        else columns.push_back(ColumnDefinition(def, columns));
    } while (AcceptOp(","));
    ExpectOp(")");
    // Storage options that have no meaning here.
    while (Peek().Type != ETok::End) {
        if (AcceptKw("IN") || AcceptKw("INDEX") || AcceptKw("LONG")) {
            AcceptKw("IN");
            Identifier();
        } else if (AcceptKw("ORGANIZE")) {
            ExpectKw("BY");
            Identifier();
        } else if (AcceptKw("COMPRESS") || AcceptKw("CCSID")) {
            Identifier();
        } else if (AcceptKw("DATA")) {
            ExpectKw("CAPTURE");
            Identifier();
        } else if (AcceptKw("NOT")) {
            ExpectKw("LOGGED");
            ExpectKw("INITIALLY");
        } else {
            Fail("END-OF-STATEMENT");
        }
    }
    if (std::count_if(def.Keys.begin(), def.Keys.end(), [](const TKey& k) { return k.Rule == 'P'; }) > 1)
        throw TDb2Error("42889", -624, "The table \"" + name.Text() + "\" already has a \"PRIMARY KEY\".");
    CheckKeys(name, columns, def.Keys);
    std::string sql = "CREATE TABLE " + name.Sqlite() + " (";
    for (size_t i = 0; i < columns.size(); ++i) {
        const auto& c = columns[i];
        sql += (i ? ", " : "") + SqlIdent(c.Name) + " " + c.Type.SqliteDecl() + (c.Nullable ? "" : " NOT NULL");
    }
    for (const auto& key : def.Keys) {
        sql += key.Rule == 'P' ? ", PRIMARY KEY (" : ", UNIQUE (";
        for (size_t i = 0; i < key.Columns.size(); ++i) sql += (i ? ", " : "") + SqlIdent(key.Columns[i]);
        sql += ")";
    }
    for (const auto& e : def.Extra) sql += ", " + e;
    sql += ")";
    t.Statements.push_back(sql);
    std::string owner = SqlQuote(Upper(FUser));
    t.Statements.push_back("INSERT OR IGNORE INTO db2_schemata VALUES (" + SqlQuote(name.Schema) + ", " + owner +
                           ", db2_now('TIMESTAMP'))");
    t.Statements.push_back("INSERT INTO db2_tables VALUES (" + SqlQuote(name.Schema) + ", " + SqlQuote(name.Name) +
                           ", 'T', " + owner + ", db2_now('TIMESTAMP'))");
    for (size_t i = 0; i < columns.size(); ++i) t.Statements.push_back(CatalogColumnRow(name, columns[i], i));
    for (const auto& id : def.Identities)
        t.Statements.push_back("INSERT INTO db2_identity VALUES (" + SqlQuote(name.Schema) + ", " +
                               SqlQuote(name.Name) + ", " + SqlQuote(id.Column) + ", " + std::to_string(id.Start) +
                               ", " + std::to_string(id.Increment) + ", " + std::to_string(id.Start) + ")");
    RecordKeys(t, name, def.Keys, false);
    return t;
}

// ALTER COLUMN c RESTART [WITH n]: the identity's next value, its start value without n.
void TParser::RestartIdentity(TTranslation& t, const TName& name, const TTableInfo& table)
{
    AcceptKw("COLUMN");
    const TColumnInfo& column = RequireColumn(table, Identifier());
    ExpectKw("RESTART");
    std::string next = "start";
    if (AcceptKw("WITH")) {
        bool negative = AcceptOp("-");
        next = std::to_string(negative ? -Integer() : Integer());
    }
    if (column.Identity == ' ')
        throw TDb2Error("42837", -190, "ALTER TABLE \"" + name.Text() + "\" specified attributes for column \"" +
                                           column.Name + "\" that are not compatible with the existing column.");
    t.Statements.push_back("UPDATE db2_identity SET nextval = " + next + " WHERE tabschema = " + SqlQuote(name.Schema) +
                           " AND tabname = " + SqlQuote(name.Name) + " AND colname = " + SqlQuote(column.Name));
}

TTranslation TParser::AlterTable(TTranslation& t)
{
    TName name = QualifiedName();
    TTableInfo table = RequireTable(name);
    if (table.Type != 'T') throw TDb2Error("42809", -159, "The statement references \"" + name.Text() +
                                                              "\" which identifies a \"VIEW\" rather than a \"TABLE\".");
    std::vector<TColumnInfo> columns = table.Columns;
    bool hasPrimary = std::any_of(columns.begin(), columns.end(), [](const TColumnInfo& c) { return c.KeySeq > 0; });
    if (AcceptKw("ALTER")) {
        RestartIdentity(t, name, table);
        return t;
    }
    ExpectKw("ADD");
    do {
        TTableDef def;
        bool constraint = AcceptKw("CONSTRAINT");
        if (constraint || IsKw("PRIMARY") || IsKw("UNIQUE") || IsKw("FOREIGN") || IsKw("CHECK")) {
            TableConstraint(def, constraint ? Identifier() : "");
            if (!def.Extra.empty())
                throw TDb2Error("42997", -270, "Function not supported (Reason code = \"ADD FOREIGN KEY or CHECK to "
                                               "an existing table\").");
            if (def.Keys[0].Rule == 'P' && hasPrimary)
                throw TDb2Error("42889", -624, "The table \"" + name.Text() + "\" already has a \"PRIMARY KEY\".");
            CheckKeys(name, columns, def.Keys);
            RecordKeys(t, name, def.Keys, true);
            if (def.Keys[0].Rule == 'P') {
                hasPrimary = true;
                for (size_t i = 0; i < def.Keys[0].Columns.size(); ++i)
                    t.Statements.push_back("UPDATE db2_columns SET keyseq = " + std::to_string(i + 1) +
                                           " WHERE tabschema = " + SqlQuote(name.Schema) + " AND tabname = " +
                                           SqlQuote(name.Name) + " AND colname = " + SqlQuote(def.Keys[0].Columns[i]));
            }
            continue;
        }
        AcceptKw("COLUMN");
        TColumnInfo c = ColumnDefinition(def, columns);
        if (!def.Keys.empty() || !def.Extra.empty() || c.Identity != ' ')
            throw TDb2Error("42997", -270, "Function not supported (Reason code = \"constraint or identity on an "
                                           "added column\").");
        if (!c.Nullable && c.DefaultSql.empty())
            throw TDb2Error("42601", -193, "In an ALTER TABLE statement, the column \"" + c.Name + "\" has been "
                                           "specified as NOT NULL and either the DEFAULT clause was not specified or "
                                           "was specified as DEFAULT NULL.");
        // SQLite takes only a constant default for an added column (and then NOT NULL); existing rows get the
        // typed default by UPDATE. A computed default leaves the added column's NOT NULL unchecked.
        const std::string& d = c.DefaultSql;
        bool constant = !d.empty() && (d.find_first_not_of("-0123456789.") == std::string::npos ||
                                       (d.size() >= 2 && d.front() == '\'' && d.back() == '\''));
        t.Statements.push_back("ALTER TABLE " + name.Sqlite() + " ADD COLUMN " + SqlIdent(c.Name) + " " +
                               c.Type.SqliteDecl() + (constant ? " DEFAULT " + d : "") +
                               (constant && !c.Nullable ? " NOT NULL" : ""));
        if (!c.DefaultSql.empty())
            t.Statements.push_back("UPDATE " + name.Sqlite() + " SET " + SqlIdent(c.Name) + " = " +
                                   Assign(c.DefaultSql, c));
        t.Statements.push_back(CatalogColumnRow(name, c, columns.size()));
        columns.push_back(c);
    } while (AcceptKw("ADD"));
    return t;
}

// A unique index of DB2 holds one key with NULLs as it holds any other (SQLite's holds any number): a second
// index over the rows that have a NULL in the key compares each column as (is null, value), so that NULL
// equals NULL there.
std::string NullKeysIndex(const TName& index, const TName& tableName, const TTableInfo& table,
                          const std::vector<std::pair<std::string, char>>& cols)
{
    std::string keys, anyNull;
    for (const auto& col : cols) {
        std::string decl = table.Find(col.first)->Type.SqliteDecl();
        auto collate = decl.find(" COLLATE ");
        std::string ref = SqlIdent(col.first);
        keys += (keys.empty() ? "" : ", ") + ref + " IS NULL, ifnull(" + ref + ", 0)" +
                (collate == std::string::npos ? "" : decl.substr(collate));
        anyNull += (anyNull.empty() ? "" : " OR ") + ref + " IS NULL";
    }
    return "CREATE UNIQUE INDEX " + SqlIdent(NullKeysIndexName(SqliteIndexName(index.Schema, index.Name))) + " ON " +
           tableName.Sqlite() + " (" + keys + ") WHERE " + anyNull;
}

TTranslation TParser::CreateIndex(TTranslation& t, bool unique)
{
    TName index = QualifiedName();
    ExpectKw("ON");
    TName tableName = QualifiedName();
    TTableInfo table = RequireTable(tableName);
    if (FCatalog.IndexExists(index.Schema, index.Name))
        throw TDb2Error("42710", -601, "The name of the object to be created is identical to the existing name \"" +
                                           index.Text() + "\" of type \"INDEX\".");
    ExpectOp("(");
    std::vector<std::pair<std::string, char>> cols;
    do {
        std::string col = RequireColumn(table, Identifier()).Name;
        char order = AcceptKw("DESC") ? 'D' : (AcceptKw("ASC"), 'A');
        cols.push_back({col, order});
    } while (AcceptOp(","));
    ExpectOp(")");
    bool excludeNullKeys = false;
    while (Peek().Type != ETok::End) {
        if (AcceptKw("EXCLUDE")) {
            ExpectKw("NULL");
            ExpectKw("KEYS");
            excludeNullKeys = true;
        } else if (AcceptKw("INCLUDE")) {
            ExpectOp("(");
            do Identifier(); while (AcceptOp(","));
            ExpectOp(")");
        } else if (AcceptKw("ALLOW") || AcceptKw("DISALLOW")) {
            ExpectKw("REVERSE");
            ExpectKw("SCANS");
        } else if (AcceptKw("CLUSTER") || AcceptKw("COMPRESS") || AcceptKw("PCTFREE") || AcceptKw("MINPCTUSED")) {
            if (Peek().Type != ETok::End) ++FPos;
        } else {
            Fail("END-OF-STATEMENT");
        }
    }
    std::string sql = std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " +
                      SqlIdent(SqliteIndexName(index.Schema, index.Name)) + " ON " +
                      tableName.Sqlite() + " (";
    for (size_t i = 0; i < cols.size(); ++i)
        sql += (i ? ", " : "") + SqlIdent(cols[i].first) + (cols[i].second == 'D' ? " DESC" : " ASC");
    t.Statements.push_back(sql + ")");
    if (unique && !excludeNullKeys) t.Statements.push_back(NullKeysIndex(index, tableName, table, cols));
    t.Statements.push_back("INSERT INTO db2_indexes VALUES (" + SqlQuote(index.Schema) + ", " + SqlQuote(index.Name) +
                           ", " + SqlQuote(tableName.Schema) + ", " + SqlQuote(tableName.Name) + ", '" +
                           (unique ? "U" : "D") + "', " + SqlQuote(Upper(FUser)) + ", db2_now('TIMESTAMP'))");
    for (size_t i = 0; i < cols.size(); ++i)
        t.Statements.push_back("INSERT INTO db2_indexcols VALUES (" + SqlQuote(index.Schema) + ", " +
                               SqlQuote(index.Name) + ", " + SqlQuote(cols[i].first) + ", " + std::to_string(i + 1) +
                               ", '" + cols[i].second + "')");
    return t;
}

TTranslation TParser::CreateView(TTranslation& t)
{
    TName name = QualifiedName();
    std::string columns;
    if (AcceptOp("(")) {
        do columns += (columns.empty() ? "" : ", ") + SqlIdent(Identifier()); while (AcceptOp(","));
        ExpectOp(")");
    }
    ExpectKw("AS");
    std::string select = FullSelect();
    t.Statements.push_back("DROP VIEW IF EXISTS " + name.Sqlite());
    t.Statements.push_back("DELETE FROM db2_tables WHERE tabschema = " + SqlQuote(name.Schema) +
                           " AND tabname = " + SqlQuote(name.Name));
    t.Statements.push_back("DELETE FROM db2_columns WHERE tabschema = " + SqlQuote(name.Schema) +
                           " AND tabname = " + SqlQuote(name.Name));
    t.Statements.push_back("CREATE VIEW " + name.Sqlite() + (columns.empty() ? "" : " (" + columns + ")") + " AS " +
                           select);
    t.Statements.push_back("INSERT OR IGNORE INTO db2_schemata VALUES (" + SqlQuote(name.Schema) + ", " +
                           SqlQuote(Upper(FUser)) + ", db2_now('TIMESTAMP'))");
    t.Statements.push_back("INSERT INTO db2_tables VALUES (" + SqlQuote(name.Schema) + ", " + SqlQuote(name.Name) +
                           ", 'V', " + SqlQuote(Upper(FUser)) + ", db2_now('TIMESTAMP'))");
    // The view's columns enter the catalog as the engine describes them once created.
    t.Statements.push_back("SELECT db2_record_view(" + SqlQuote(name.Schema) + ", " + SqlQuote(name.Name) + ")");
    return t;
}

TTranslation TParser::Drop()
{
    TTranslation t;
    t.Kind = EStmtKind::Ddl;
    auto removeTableRows = [&](const TName& name) {
        std::string where = " WHERE tabschema = " + SqlQuote(name.Schema) + " AND tabname = " + SqlQuote(name.Name);
        t.Statements.push_back("DELETE FROM db2_indexcols WHERE (indschema, indname) IN (SELECT indschema, indname "
                               "FROM db2_indexes" + where + ")");
        for (const char* table : {"db2_indexes", "db2_columns", "db2_identity", "db2_tables"})
            t.Statements.push_back(std::string("DELETE FROM ") + table + where);
    };
    if (AcceptKw("TABLE") || AcceptKw("VIEW")) {
        bool view = FTokens[FPos - 1].Text == "VIEW";
        TName name = QualifiedName();
        auto table = FCatalog.FindTable(name.Schema, name.Name);
        if (!table || (table->Type == 'V') != view)
            throw TDb2Error("42704", -204, "\"" + name.Text() + "\" is an undefined name.");
        t.Statements.push_back(std::string(view ? "DROP VIEW " : "DROP TABLE ") + name.Sqlite());
        removeTableRows(name);
        return t;
    }
    if (AcceptKw("INDEX")) {
        TName name = QualifiedName();
        char rule = 'D';
        if (!FCatalog.IndexExists(name.Schema, name.Name, &rule))
            throw TDb2Error("42704", -204, "\"" + name.Text() + "\" is an undefined name.");
        std::string sqliteName = rule == 'P' ? "" : FCatalog.StandaloneIndex(name.Schema, name.Name);
        if (sqliteName.empty())
            throw TDb2Error("42917", -669, "A system required index cannot be dropped explicitly.");
        t.Statements.push_back("DROP INDEX " + SqlIdent(sqliteName));
        t.Statements.push_back("DROP INDEX IF EXISTS " + SqlIdent(NullKeysIndexName(sqliteName)));
        std::string where = " WHERE indschema = " + SqlQuote(name.Schema) + " AND indname = " + SqlQuote(name.Name);
        t.Statements.push_back("DELETE FROM db2_indexcols" + where);
        t.Statements.push_back("DELETE FROM db2_indexes" + where);
        return t;
    }
    if (AcceptKw("SCHEMA")) {
        std::string schema = Identifier();
        AcceptKw("RESTRICT");
        if (!FCatalog.SchemaExists(schema))
            throw TDb2Error("42704", -204, "\"" + schema + "\" is an undefined name.");
        t.Statements.push_back("SELECT db2_raise('42893', -478, 'The object type \"SCHEMA\" cannot be dropped because "
                               "there is an object \"' || tabschema || '.' || tabname || '\" of type \"TABLE\" which "
                               "depends on it.') FROM db2_tables WHERE tabschema = " + SqlQuote(schema));
        t.Statements.push_back("DELETE FROM db2_schemata WHERE schemaname = " + SqlQuote(schema));
        return t;
    }
    Fail("TABLE");
}

TTranslation TParser::Truncate()
{
    TTranslation t;
    t.Kind = EStmtKind::Ddl;
    AcceptKw("TABLE");
    TName name = QualifiedName();
    auto table = RequireTable(name);
    if (table.Type != 'T') throw TDb2Error("42809", -159, "The statement references \"" + name.Text() +
                                                              "\" which identifies a \"VIEW\" rather than a \"TABLE\".");
    if (AcceptKw("DROP") || AcceptKw("REUSE")) ExpectKw("STORAGE");
    if (AcceptKw("IGNORE")) {
        ExpectKw("DELETE");
        ExpectKw("TRIGGERS");
    } else if (AcceptKw("RESTRICT")) {
        ExpectKw("WHEN");
        ExpectKw("DELETE");
        ExpectKw("TRIGGERS");
    }
    bool restart = false;
    if (AcceptKw("CONTINUE")) ExpectKw("IDENTITY");
    else if (AcceptKw("RESTART")) {
        ExpectKw("IDENTITY");
        restart = true;
    }
    ExpectKw("IMMEDIATE");
    t.Statements.push_back("DELETE FROM " + name.Sqlite());
    if (restart)
        t.Statements.push_back("UPDATE db2_identity SET nextval = start WHERE tabschema = " + SqlQuote(name.Schema) +
                               " AND tabname = " + SqlQuote(name.Name));
    return t;
}

} // namespace

TDb2Translator::TDb2Translator(TDb2Catalog& catalog, std::string currentSchema, std::string user)
    : FCatalog(catalog), FSchema(std::move(currentSchema)), FUser(std::move(user))
{
}

TTranslation TDb2Translator::Translate(const std::string& sql)
{
    TParser parser(FCatalog, FSchema, FUser, sql);
    return parser.Statement();
}

std::vector<std::string> SplitStatements(const std::string& script)
{
    std::vector<std::string> out;
    std::string current;
    for (size_t i = 0; i < script.size(); ++i) {
        char c = script[i];
        if (c == '\'' || c == '"') {
            size_t end = i + 1;
            while (end < script.size() && script[end] != c) ++end;
            current += script.substr(i, end - i + 1);
            i = end;
        } else if (c == '-' && i + 1 < script.size() && script[i + 1] == '-') {
            while (i < script.size() && script[i] != '\n') ++i;
            current += '\n';
        } else if (c == ';') {
            out.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    out.push_back(current);
    std::vector<std::string> result;
    for (auto& s : out)
        if (s.find_first_not_of(" \t\r\n") != std::string::npos) result.push_back(s);
    return result;
}
