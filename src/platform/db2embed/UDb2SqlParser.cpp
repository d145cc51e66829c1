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

// ---------------------------------------------------------------------------------------------
TTranslation TDb2SqlParser::Statement()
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

void TDb2SqlParser::CheckColumnCase() const
{
    for (const auto& ref : FColumnRefs) {
        if (FVisibleNames.count(ref)) continue;
        for (const auto& name : FVisibleNames)
            if (Upper(name) == Upper(ref))
                throw TDb2Error("42703", -206, "\"" + ref + "\" is not valid in the context where it is used.");
    }
}

TTranslation TDb2SqlParser::SetStatement()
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

TTranslation TDb2SqlParser::Query()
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

std::string TDb2SqlParser::WithClause()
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

std::string TDb2SqlParser::FullSelect()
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

std::string TDb2SqlParser::SelectTerm()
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

std::string TDb2SqlParser::ValuesClause(bool asSelect)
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
std::string TDb2SqlParser::OrderByList()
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
std::string TDb2SqlParser::WindowSpec()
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

std::string TDb2SqlParser::OrderFetch()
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

void TDb2SqlParser::NoteColumnsAhead()
{
    static const std::set<std::string> ends = {"WHERE", "GROUP", "HAVING", "ORDER", "FETCH", "UNION", "EXCEPT",
                                               "INTERSECT", "OFFSET", "LIMIT", "FOR", "WITH", "OPTIMIZE"};
    bool inFrom = false;
    int depth = 0;
    for (size_t i = FPos; FTokens[i].Type != ETok::End; ++i) {
        const TToken& t = FTokens[i];
        if (t.Type == ETok::Op && t.Text == "(") ++depth;
        else if (t.Type == ETok::Op && t.Text == ")" && --depth < 0) return;
        if (depth > 0) continue;
        if (!inFrom) {
            inFrom = t.Type == ETok::Ident && t.Text == "FROM";
            continue;
        }
        if (t.Type == ETok::Ident && ends.count(t.Text)) return;
        const TToken& before = FTokens[i - 1];
        bool tablePlace = (before.Type == ETok::Ident && (before.Text == "FROM" || before.Text == "JOIN")) ||
                          (before.Type == ETok::Op && before.Text == ",");
        if (!tablePlace || !IsNameTok(t)) continue;
        TName name{FSchema, t.Text};
        size_t next = i + 1;
        if (FTokens[next].Type == ETok::Op && FTokens[next].Text == "." && IsNameTok(FTokens[next + 1])) {
            name = {t.Text, FTokens[next + 1].Text};
            next += 2;
        }
        if (FTokens[next].Type == ETok::Ident && FTokens[next].Text == "AS") ++next;
        bool aliased = FTokens[next].Type == ETok::QIdent ||
                       (FTokens[next].Type == ETok::Ident && !Reserved().count(FTokens[next].Text));
        if (auto table = FCatalog.FindTable(name.Schema, name.Name))
            NoteDecimalColumns(*table, aliased ? FTokens[next].Text : name.Name);
    }
}

std::string TDb2SqlParser::SubSelect()
{
    ExpectKw("SELECT");
    NoteColumnsAhead();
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
        TExpr tree = ParseExpr();
        std::string expr = FTranslator.Sql(tree);
        std::string name = std::to_string(position);
        // A bare column keeps its name.
        size_t used = FPos - start;
        if ((used == 1 && IsNameTok(FTokens[start])) ||
            (used == 3 && IsNameTok(FTokens[start + 2]) && FTokens[start + 1].Text == ".") ||
            (used == 5 && IsNameTok(FTokens[start + 4]) && FTokens[start + 3].Text == "."))
            name = FTokens[FPos - 1].Text;
        // A result column that is a conversion has that conversion's type.
        if (auto type = describes ? FTranslator.ConversionType(tree) : std::nullopt) FResultTypes[position - 1] = *type;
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

std::string TDb2SqlParser::FromClause()
{
    std::string out = TableRef();
    while (AcceptOp(",")) out += ", " + TableRef();
    return out;
}

std::string TDb2SqlParser::TableRef()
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

std::string TDb2SqlParser::OptionalAlias(bool allowColumns, std::vector<std::string>* columnsOut)
{
    std::string alias;
    if (AcceptKw("AS")) alias = Identifier();
    else if (AtAlias()) alias = Identifier();
    if (!alias.empty()) CheckNotInlinedName(alias);
    FVisibleNames.insert(alias);
    if (!alias.empty() && allowColumns && IsOp("(")) {
        ++FPos;
        std::vector<std::string> cols;
        do cols.push_back(DeclaredName()); while (AcceptOp(","));
        ExpectOp(")");
        if (columnsOut) *columnsOut = cols;
    }
    return alias;
}

namespace {

std::string JoinedNames(const std::vector<std::string>& names)
{
    std::string out;
    for (const auto& name : names) out += (out.empty() ? "" : ", ") + SqlIdent(name);
    return out;
}

} // namespace

bool TDb2SqlParser::AtSingleValuesRow() const
{
    if (!IsKw("VALUES") || !IsOp("(", 1)) return false;
    int depth = 0;
    for (size_t i = FPos + 1; FTokens[i].Type != ETok::End; ++i) {
        const TToken& t = FTokens[i];
        if (t.Type != ETok::Op) continue;
        if (t.Text == "(") ++depth;
        else if (t.Text == ")" && --depth == 0) return FTokens[i + 1].Type == ETok::Op && FTokens[i + 1].Text == ")";
    }
    return false;
}

std::string TDb2SqlParser::SingleValuesRow()
{
    TNesting nesting(*this);
    ExpectKw("VALUES");
    ExpectOp("(");
    std::vector<std::string> values;
    bool constants = true; // parameter markers and literals only, which may be repeated where referred to
    do {
        size_t start = FPos;
        values.push_back(Expr());
        ETok type = FTokens[start].Type;
        constants = constants && FPos == start + 1 && (type == ETok::Param || type == ETok::Number || type == ETok::String);
    } while (AcceptOp(","));
    ExpectOp(")");
    ExpectOp(")");
    std::vector<std::string> columns;
    std::string alias = OptionalAlias(true, &columns);
    if (FInlineMergeRow && FParsingMergeSource && constants && !alias.empty() && columns.size() == values.size()) {
        FInlineAlias = alias;
        for (size_t i = 0; i < values.size(); ++i) FInlineSource[columns[i]] = values[i];
    }
    if (alias.empty()) alias = "SQL_T" + std::to_string(++FAliasSeq);
    std::string select;
    for (size_t i = 0; i < values.size(); ++i) {
        std::string name = columns.size() == values.size() ? columns[i] : std::to_string(i + 1);
        select += (i ? ", " : "") + values[i] + " AS " + SqlIdent(name);
    }
    if (!columns.empty() && columns.size() != values.size()) {
        // Left to SQLite, which refuses a column list of another length.
        std::string cte = SqlIdent(alias + "$" + std::to_string(++FAliasSeq));
        select = "WITH " + cte + "(" + JoinedNames(columns) + ") AS (SELECT " + select + ") SELECT * FROM " + cte;
        return "(" + select + ") AS " + SqlIdent(alias);
    }
    FSingleRowSource = true;
    return "(SELECT " + select + ") AS " + SqlIdent(alias);
}

std::string TDb2SqlParser::TablePrimary()
{
    if (AcceptOp("(")) {
        if (AtSingleValuesRow()) return SingleValuesRow();
        if (IsKw("SELECT") || IsKw("WITH") || IsKw("VALUES") || IsOp("(")) {
            std::string inner = FullSelect();
            ExpectOp(")");
            std::vector<std::string> columns;
            std::string alias = OptionalAlias(true, &columns);
            if (alias.empty()) alias = "SQL_T" + std::to_string(++FAliasSeq);
            // A column list renames the derived table's columns by position.
            if (!columns.empty()) {
                std::string cte = SqlIdent(alias + "$" + std::to_string(++FAliasSeq));
                inner = "WITH " + cte + "(" + JoinedNames(columns) + ") AS (" + inner + ") SELECT * FROM " + cte;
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
    if (alias.empty()) CheckNotInlinedName(name.Name);
    if (table) NoteDecimalColumns(*table, alias.empty() ? name.Name : alias);
    return (cte ? SqlIdent(name.Name) : name.Sqlite()) + " AS " + SqlIdent(alias.empty() ? name.Name : alias);
}

// --- data change ------------------------------------------------------------------------------

std::string TDb2SqlParser::TargetValue(const TName& table, const TColumnInfo& column, const std::string& value)
{
    if (value == "DEFAULT") return DefaultValue(table, column);
    if (column.Identity == 'A') GeneratedAlways(column.Name);
    return Assign(value, column);
}

// "(a, b, ...)": named target columns, each once.
std::vector<const TColumnInfo*> TDb2SqlParser::InsertTargets(const TTableInfo& table)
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

std::vector<const TColumnInfo*> TDb2SqlParser::AllColumns(const TTableInfo& table)
{
    std::vector<const TColumnInfo*> all;
    for (const auto& c : table.Columns) all.push_back(&c);
    return all;
}

std::string TDb2SqlParser::ColumnList(const TTableInfo& table)
{
    std::string list;
    for (const auto& c : table.Columns) list += (list.empty() ? "" : ", ") + SqlIdent(c.Name);
    return list;
}

// Values for every column of the table, in table order: the given ones assigned, the others defaulted.
std::string TDb2SqlParser::InsertRow(const TName& name, const TTableInfo& table,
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

TTranslation TDb2SqlParser::Insert()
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

TTranslation TDb2SqlParser::Update()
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

TTranslation TDb2SqlParser::Delete()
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

TTranslation TDb2SqlParser::Merge()
{
    TTranslation t;
    t.Kind = EStmtKind::Merge;
    t.NoDataWhenNoRows = true;
    ExpectKw("INTO");
    TName name = QualifiedName();
    TTableInfo table = RequireTable(name);
    std::string alias = OptionalAlias(false);
    std::string targetAlias = SqlIdent(alias.empty() ? name.Name : alias);
    std::string target = name.Sqlite() + " AS " + targetAlias;
    NoteDecimalColumns(table, alias.empty() ? name.Name : alias);
    ExpectKw("USING");
    FSingleRowSource = false;
    FParsingMergeSource = true;
    std::string source = TablePrimary();
    FParsingMergeSource = false;
    bool singleRowSource = FSingleRowSource, inlined = !FInlineSource.empty();
    std::string fromSource = inlined ? "" : " FROM " + source;
    ExpectKw("ON");
    std::string on = Expr();
    std::string earlierMatched, takes;
    // The joined form changes rows only after all of them are decided: not-matched rows are inserted
    // first, then each matched clause changes the target rows noted for it beforehand.
    std::vector<std::string> matchedChanges, inserts;
    int clause = 0;
    bool insertSeen = false;
    while (AcceptKw("WHEN")) {
        bool matched = !AcceptKw("NOT");
        ExpectKw("MATCHED");
        std::string condition = AcceptKw("AND") ? "(" + Expr() + ")" : "";
        ExpectKw("THEN");
        // The inlined row runs its clauses one after another, each seeing what the one before changed: only
        // shapes where that cannot change a decision stay inlined.
        bool decidedBefore = matched ? clause == 0 && !insertSeen
                                     : earlierMatched.empty() || (condition.empty() && earlierMatched == "1");
        if (inlined && !decidedBefore) throw TNotInlinable();
        insertSeen = insertSeen || !matched;
        if (matched) {
            std::string where = "(" + on + ")";
            if (!condition.empty()) where += " AND " + condition;
            if (!earlierMatched.empty()) where += " AND NOT (" + earlierMatched + ")";
            std::string thisCondition = condition.empty() ? "1" : condition;
            takes += " WHEN " + thisCondition + " THEN " + std::to_string(++clause);
            std::string noted = inlined ? "" : " AND " + targetAlias + ".rowid IN (SELECT rid FROM temp.db2_merge_rows "
                                                                       "WHERE clause = " + std::to_string(clause) + ")";
            if (AcceptKw("UPDATE")) {
                ExpectKw("SET");
                std::string sets;
                do {
                    const TColumnInfo& c = RequireColumn(table, TargetColumn());
                    ExpectOp("=");
                    std::string value = AcceptKw("DEFAULT") ? "DEFAULT" : Expr();
                    sets += (sets.empty() ? "" : ", ") + SqlIdent(c.Name) + " = " + TargetValue(name, c, value);
                } while (AcceptOp(","));
                matchedChanges.push_back("UPDATE " + target + " SET " + sets + fromSource + " WHERE " + where + noted);
            } else {
                ExpectKw("DELETE");
                matchedChanges.push_back("DELETE FROM " + target + " WHERE EXISTS (SELECT 1" + fromSource + " WHERE " +
                                         where + ")" + noted);
            }
            if (inlined) t.Statements.push_back(matchedChanges.back());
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
            std::string insert = "INSERT INTO " + name.Sqlite() + " (" + ColumnList(table) + ") SELECT " +
                                 InsertRow(name, table, targets, values);
            if (inlined && condition.empty() && earlierMatched == "1") {
                // The one matched clause before takes every matched row: when it changed none, the row is new.
                // Deciding so also holds when that clause changed the columns the ON condition reads.
                t.SkipWhenChanged.insert(t.Statements.size());
                t.Statements.push_back(insert);
            } else if (inlined) {
                // An INSERT whose SELECT reads its own table copies the rows to a temporary table first: a
                // separate probe keeps the row path free of it.
                t.Probes.insert(t.Statements.size());
                t.Statements.push_back("SELECT " + where);
                t.Statements.push_back(insert);
            } else {
                inserts.push_back(insert + fromSource + " WHERE " + where);
            }
        }
    }
    if (AcceptKw("ELSE")) ExpectKw("IGNORE");
    if (matchedChanges.empty() && inserts.empty() && t.Statements.empty()) Fail("WHEN");
    if (inlined) return t;
    // A target row that more than one source row would update or delete fails the statement, first.
    if (!earlierMatched.empty() && !singleRowSource)
        t.Statements.push_back("SELECT db2_raise('21506', -788, 'The same row of target table \"" + name.Text() +
                               "\" was identified more than once for an update, delete or insert operation of "
                               "the MERGE statement.') FROM " + target + ", " + source + " WHERE (" + on + ") AND (" +
                               earlierMatched + ") GROUP BY " + targetAlias + ".rowid HAVING count(*) > 1 LIMIT 1");
    if (!matchedChanges.empty()) {
        t.Notes = {t.Statements.size(), t.Statements.size() + 1};
        t.Statements.push_back("DELETE FROM temp.db2_merge_rows");
        t.Statements.push_back("INSERT OR IGNORE INTO temp.db2_merge_rows (rid, clause) SELECT " + targetAlias +
                               ".rowid, CASE" + takes + " END FROM " + target + ", " + source + " WHERE (" + on +
                               ") AND (" + earlierMatched + ")");
    }
    t.Statements.insert(t.Statements.end(), inserts.begin(), inserts.end());
    t.Statements.insert(t.Statements.end(), matchedChanges.begin(), matchedChanges.end());
    return t;
}

} // namespace db2sql
