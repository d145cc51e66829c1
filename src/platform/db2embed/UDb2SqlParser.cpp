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
#include <utility>

#include "UDb2Error.h"

namespace db2sql {

// ---------------------------------------------------------------------------------------------
TTranslation TDb2SqlParser::Statement() {
    TTranslation t;
    if (Peek().Type == ETok::End)
        throw TDb2Error("42617", -198,
                        "The statement string of the PREPARE or EXECUTE "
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
        t.Kind = EStmtKind::Ddl;
        if (AcceptKw("SEQUENCE")) {
            FDdl.Translate(AlterSequence(), t);
        } else {
            ExpectKw("TABLE");
            FDdl.Translate(AlterTable(), t);
        }
    } else if (AcceptKw("DECLARE")) {
        t = DeclareTable();
    } else if (AcceptKw("RENAME")) {
        t = Rename();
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

void TDb2SqlParser::CheckColumnCase() const {
    for (const auto& ref : FColumnRefs) {
        if (FVisibleNames.count(ref)) continue;
        for (const auto& name : FVisibleNames)
            if (Upper(name) == Upper(ref))
                throw TDb2Error("42703", -206,
                                "\"" + ref + "\" is not valid in the context where it is used.");
    }
}

TTranslation TDb2SqlParser::SetStatement() {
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

TTranslation TDb2SqlParser::Query() {
    TTranslation t;
    t.Kind = EStmtKind::Query;
    TFullSelect query = FullSelect();
    // Clauses that only steer locking or optimisation.
    while (true) {
        if (AcceptKw("FOR")) {
            if (AcceptKw("READ") || AcceptKw("FETCH")) {
                ExpectKw("ONLY");
            } else {
                ExpectKw("UPDATE");
                if (AcceptKw("OF")) do
                        Identifier();
                    while (AcceptOp(","));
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
    t.Statements.push_back(FTranslator.Sql(query));
    return t;
}

std::vector<TCommonTable> TDb2SqlParser::WithClause() {
    std::vector<TCommonTable> with;
    do {
        TCommonTable& cte = with.emplace_back();
        cte.Name = DeclaredName();
        FCteNames.insert(cte.Name);
        if (AcceptOp("(")) {
            do cte.Columns.push_back(DeclaredName());
            while (AcceptOp(","));
            ExpectOp(")");
        }
        ExpectKw("AS");
        ExpectOp("(");
        std::string outer = std::exchange(FDefiningCte, cte.Name);
        bool outerRecursive = std::exchange(FCteRecursive, false);
        cte.Query = std::make_unique<TFullSelect>(FullSelect());
        if (FCteRecursive) CheckRecursion(*cte.Query);
        FDefiningCte = outer;
        FCteRecursive = outerRecursive;
        ExpectOp(")");
    } while (AcceptOp(","));
    return with;
}

void TDb2SqlParser::CheckRecursion(const TFullSelect& query) const {
    bool distinct = std::any_of(query.Terms.begin(), query.Terms.end(), [](const TSelectTerm& term) {
        return term.Op == "UNION" || (term.Kind == TSelectTerm::EKind::Select && term.Select.Distinct);
    });
    if (distinct)
        throw TDb2Error(
            "42925", -342,
            "The common table expression \"" + FDefiningCte +
                "\" must not use SELECT DISTINCT and must use UNION ALL because it is recursive.");
}

TFullSelect TDb2SqlParser::FullSelect() {
    TNesting nesting(*this);
    TFullSelect query;
    if (AcceptKw("WITH")) query.With = WithClause();
    query.Terms.push_back(SelectTerm());
    while (true) {
        std::string op;
        if (AcceptKw("UNION"))
            op = "UNION";
        else if (AcceptKw("EXCEPT"))
            op = "EXCEPT";
        else if (AcceptKw("INTERSECT"))
            op = "INTERSECT";
        else
            break;
        if (AcceptKw("ALL")) {
            op += " ALL";
        } else {
            AcceptKw("DISTINCT");
        }
        query.Terms.push_back(SelectTerm());
        query.Terms.back().Op = op;
    }
    OrderFetch(query);
    return query;
}

TSelectTerm TDb2SqlParser::SelectTerm() {
    TSelectTerm term;
    if (AcceptOp("(")) {
        term.Kind = TSelectTerm::EKind::Nested;
        term.Nested = std::make_unique<TFullSelect>(FullSelect());
        ExpectOp(")");
    } else if (IsKw("VALUES")) {
        term.Kind = TSelectTerm::EKind::Values;
        term.Rows = ValuesClause();
    } else {
        term.Select = SubSelect();
    }
    return term;
}

std::vector<std::vector<TExpr>> TDb2SqlParser::ValuesClause() {
    ExpectKw("VALUES");
    std::vector<std::vector<TExpr>> rows;
    do {
        std::vector<TExpr>& values = rows.emplace_back();
        if (AcceptOp("(")) {
            do values.push_back(ParseExpr());
            while (AcceptOp(","));
            ExpectOp(")");
        } else {
            values.push_back(ParseExpr());
        }
        if (values.size() != rows[0].size())
            throw TDb2Error("42826", -340,
                            "The rows of a VALUES clause must have the same number of columns.");
    } while (AcceptOp(","));
    // A VALUES statement describes its columns as the first row's values.
    if (FSelectDepth == 0 && !FTopSelectDone) {
        for (size_t i = 0; i < rows[0].size(); ++i) NoteResultType(static_cast<int>(i), rows[0][i]);
        FTopSelectDone = true;
    }
    return rows;
}

// The sort keys after ORDER BY.
std::vector<TOrderKey> TDb2SqlParser::OrderByList() {
    ExpectKw("BY");
    std::vector<TOrderKey> keys;
    do {
        TOrderKey& key = keys.emplace_back();
        key.Key = ParseExpr();
        if (AcceptKw("DESC"))
            key.Desc = true;
        else
            AcceptKw("ASC");
        // DB2 sorts NULL as the highest value.
        key.NullsFirst = key.Desc;
        if (AcceptKw("NULLS")) {
            key.NullsFirst = AcceptKw("FIRST");
            if (!key.NullsFirst) ExpectKw("LAST");
        }
    } while (AcceptOp(","));
    return keys;
}

// OVER (PARTITION BY ... ORDER BY ...)
std::unique_ptr<TWindow> TDb2SqlParser::WindowSpec() {
    ExpectOp("(");
    auto window = std::make_unique<TWindow>();
    if (AcceptKw("PARTITION")) {
        ExpectKw("BY");
        window->PartitionBy = ExprList();
    }
    if (AcceptKw("ORDER")) window->OrderBy = OrderByList();
    ExpectOp(")");
    return window;
}

void TDb2SqlParser::OrderFetch(TFullSelect& query) {
    if (AcceptKw("ORDER")) query.OrderBy = OrderByList();
    if (AcceptKw("OFFSET")) {
        query.Offset = std::to_string(Integer());
        if (!AcceptKw("ROWS")) ExpectKw("ROW");
    }
    if (AcceptKw("FETCH")) {
        if (!AcceptKw("FIRST")) ExpectKw("NEXT");
        query.Limit = Peek().Type == ETok::Number ? std::to_string(Integer()) : "1";
        if (!AcceptKw("ROWS")) ExpectKw("ROW");
        ExpectKw("ONLY");
    } else if (AcceptKw("LIMIT")) {
        query.Limit = std::to_string(Integer());
        if (AcceptKw("OFFSET")) query.Offset = std::to_string(Integer());
    }
}

void TDb2SqlParser::NoteColumnsAhead() {
    static const std::set<std::string> ends = {"WHERE", "GROUP",  "HAVING",    "ORDER",  "FETCH",
                                               "UNION", "EXCEPT", "INTERSECT", "OFFSET", "LIMIT",
                                               "FOR",   "WITH",   "OPTIMIZE"};
    bool inFrom = false;
    int depth = 0;
    for (size_t i = FPos; FTokens[i].Type != ETok::End; ++i) {
        const TToken& t = FTokens[i];
        if (t.Type == ETok::Op && t.Text == "(")
            ++depth;
        else if (t.Type == ETok::Op && t.Text == ")" && --depth < 0)
            return;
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

TSelectItem TDb2SqlParser::SelectItem(int position, bool describes) {
    TSelectItem item;
    if (AcceptOp("*")) {
        item.Kind = TSelectItem::EKind::All;
        return item;
    }
    if (IsName() && IsOp(".", 1) && IsOp("*", 2)) {
        item.Kind = TSelectItem::EKind::TableAll;
        item.Table = FTokens[FPos].Text;
        FPos += 3;
        return item;
    }
    if (IsName() && IsOp(".", 1) && IsName(2) && IsOp(".", 3) && IsOp("*", 4)) {
        item.Kind = TSelectItem::EKind::TableAll;
        item.Table = FTokens[FPos + 2].Text;
        FPos += 5;
        return item;
    }
    size_t start = FPos;
    item.Value = ParseExpr();
    item.Name = std::to_string(position);
    // A bare column keeps its name.
    size_t used = FPos - start;
    item.Named = (used == 1 && IsNameTok(FTokens[start])) ||
                 (used == 3 && IsNameTok(FTokens[start + 2]) && FTokens[start + 1].Text == ".") ||
                 (used == 5 && IsNameTok(FTokens[start + 4]) && FTokens[start + 3].Text == ".");
    if (item.Named) item.Name = FTokens[FPos - 1].Text;
    if (describes) NoteResultType(position - 1, item.Value);
    if (AcceptKw("AS") || AtAlias()) {
        item.Name = DeclaredName();
        item.Named = true;
    }
    return item;
}

// A result column that is a conversion has that conversion's type; an aggregate's is known after FROM.
void TDb2SqlParser::NoteResultType(int column, const TExpr& value) {
    if (auto type = FTranslator.DescribedType(value)) FResultTypes[column] = *type;
    bool aggregate = value.Kind == EExpr::Function && !value.Window &&
                     (value.Name == "SUM" || value.Name == "MIN" || value.Name == "MAX");
    if (!aggregate) return;
    std::string expr = FTranslator.Sql(value);
    if (expr.rfind(value.Name + "(", 0) == 0 && expr.back() == ')')
        FAggregateColumns.emplace_back(column, expr);
}

TSubSelect TDb2SqlParser::SubSelect() {
    ExpectKw("SELECT");
    NoteColumnsAhead();
    TSubSelect select;
    select.Distinct = AcceptKw("DISTINCT");
    if (!select.Distinct) AcceptKw("ALL");
    ++FSelectDepth;
    bool describes = FSelectDepth == 1 && !FTopSelectDone;
    do select.Items.push_back(SelectItem(int(select.Items.size()) + 1, describes));
    while (AcceptOp(","));
    --FSelectDepth;
    if (describes) FTopSelectDone = true;
    if (AcceptKw("FROM")) select.From = FromClause();
    if (describes) TypeAggregateColumns();
    if (AcceptKw("WHERE")) select.Where = ParseExpr();
    if (AcceptKw("GROUP")) {
        ExpectKw("BY");
        GroupByClause(select);
    }
    if (AcceptKw("HAVING")) select.Having = ParseExpr();
    return select;
}

namespace {

using TGroupingSets = std::vector<std::vector<size_t>>;

// Every set of a with every set of b, joined.
TGroupingSets CrossProduct(const TGroupingSets& a, const TGroupingSets& b) {
    TGroupingSets out;
    for (const auto& x : a)
        for (const auto& y : b) {
            std::vector<size_t>& set = out.emplace_back(x);
            for (size_t i : y)
                if (std::find(set.begin(), set.end(), i) == set.end()) set.push_back(i);
        }
    return out;
}

}  // namespace

void TDb2SqlParser::GroupByClause(TSubSelect& select) {
    TGroupingSets sets{{}};
    bool superGroups = false;
    do {
        superGroups = superGroups || ((IsKw("ROLLUP") || IsKw("CUBE")) && IsOp("(", 1)) ||
                      (IsKw("GROUPING") && IsKw("SETS", 1)) || (IsOp("(") && IsOp(")", 1));
        sets = CrossProduct(sets, GroupingElement(select.GroupBy));
    } while (AcceptOp(","));
    if (superGroups) select.GroupingSets = std::move(sets);
}

TGroupingSets TDb2SqlParser::GroupingElement(std::vector<TExpr>& exprs) {
    if (AcceptOp("(")) {
        if (AcceptOp(")")) return {{}};
        --FPos;
    }
    bool rollup = IsKw("ROLLUP") && IsOp("(", 1), cube = IsKw("CUBE") && IsOp("(", 1);
    if (rollup || cube) {
        FPos += 2;
        std::vector<std::vector<size_t>> items;
        do items.push_back(GroupingList(exprs));
        while (AcceptOp(","));
        ExpectOp(")");
        if (cube && items.size() > MaxCubeItems) throw StatementTooComplex();
        TGroupingSets sets;
        // ROLLUP: all items, then one fewer, down to none; CUBE: every subset, the largest first.
        size_t count = rollup ? items.size() + 1 : size_t{1} << items.size();
        for (size_t k = 0; k < count; ++k) {
            std::vector<size_t>& set = sets.emplace_back();
            for (size_t i = 0; i < items.size(); ++i) {
                bool chosen = rollup ? i < items.size() - k : !((k >> (items.size() - 1 - i)) & 1);
                for (size_t x : chosen ? items[i] : std::vector<size_t>())
                    if (std::find(set.begin(), set.end(), x) == set.end()) set.push_back(x);
            }
        }
        return sets;
    }
    if (IsKw("GROUPING") && IsKw("SETS", 1)) {
        FPos += 2;
        ExpectOp("(");
        TGroupingSets sets;
        do {
            bool list = IsOp("(") && !IsOp(")", 1);
            auto element = list ? TGroupingSets{GroupingList(exprs)} : GroupingElement(exprs);
            sets.insert(sets.end(), element.begin(), element.end());
        } while (AcceptOp(","));
        ExpectOp(")");
        return sets;
    }
    return {{GroupingExpression(exprs, ParseExpr())}};
}

std::vector<size_t> TDb2SqlParser::GroupingList(std::vector<TExpr>& exprs) {
    std::vector<size_t> set;
    if (!AcceptOp("(")) return {GroupingExpression(exprs, ParseExpr())};
    do set.push_back(GroupingExpression(exprs, ParseExpr()));
    while (AcceptOp(","));
    ExpectOp(")");
    return set;
}

size_t TDb2SqlParser::GroupingExpression(std::vector<TExpr>& exprs, TExpr e) {
    std::string text = FTranslator.Sql(e);
    for (size_t i = 0; i < exprs.size(); ++i)
        if (FTranslator.Sql(exprs[i]) == text) return i;
    exprs.push_back(std::move(e));
    return exprs.size() - 1;
}

std::vector<TJoinedTable> TDb2SqlParser::FromClause() {
    std::vector<TJoinedTable> from;
    do from.push_back(TableRef());
    while (AcceptOp(","));
    return from;
}

TJoinedTable TDb2SqlParser::TableRef() {
    TNesting nesting(*this);
    TJoinedTable tables;
    tables.First = TablePrimary();
    while (true) {
        std::string join;
        if (AcceptKw("CROSS")) {
            ExpectKw("JOIN");
            tables.Joins.push_back({"CROSS JOIN", TablePrimary(), std::nullopt});
            continue;
        }
        if (AcceptKw("INNER"))
            join = "INNER JOIN";
        else if (AcceptKw("LEFT"))
            join = "LEFT JOIN";
        else if (AcceptKw("RIGHT"))
            join = "RIGHT JOIN";
        else if (AcceptKw("FULL"))
            join = "FULL JOIN";
        else if (IsKw("JOIN"))
            join = "JOIN";
        else
            break;
        if (join != "JOIN" && join != "INNER JOIN") AcceptKw("OUTER");
        ExpectKw("JOIN");
        TJoin& next = tables.Joins.emplace_back();
        next.Type = join;
        next.Table = TablePrimary();
        ExpectKw("ON");
        next.On = ParseExpr();
    }
    return tables;
}

std::string TDb2SqlParser::OptionalAlias(bool allowColumns, std::vector<std::string>* columnsOut) {
    std::string alias;
    if (AcceptKw("AS"))
        alias = Identifier();
    else if (AtAlias())
        alias = Identifier();
    if (!alias.empty()) CheckNotInlinedName(alias);
    FVisibleNames.insert(alias);
    if (!alias.empty() && allowColumns && IsOp("(")) {
        ++FPos;
        std::vector<std::string> cols;
        do cols.push_back(DeclaredName());
        while (AcceptOp(","));
        ExpectOp(")");
        if (columnsOut) *columnsOut = cols;
    }
    return alias;
}

bool TDb2SqlParser::AtSingleValuesRow() const {
    if (!IsKw("VALUES") || !IsOp("(", 1)) return false;
    int depth = 0;
    for (size_t i = FPos + 1; FTokens[i].Type != ETok::End; ++i) {
        const TToken& t = FTokens[i];
        if (t.Type != ETok::Op) continue;
        if (t.Text == "(")
            ++depth;
        else if (t.Text == ")" && --depth == 0)
            return FTokens[i + 1].Type == ETok::Op && FTokens[i + 1].Text == ")";
    }
    return false;
}

TTableRef TDb2SqlParser::SingleValuesRow() {
    TNesting nesting(*this);
    ExpectKw("VALUES");
    ExpectOp("(");
    TTableRef row;
    row.Kind = TTableRef::EKind::ValuesRow;
    bool constants = true;  // parameter markers and literals only, which may be repeated where referred to
    do {
        size_t start = FPos;
        row.Values.push_back(ParseExpr());
        ETok type = FTokens[start].Type;
        constants = constants && FPos == start + 1 &&
                    (type == ETok::Param || type == ETok::Number || type == ETok::String);
    } while (AcceptOp(","));
    ExpectOp(")");
    ExpectOp(")");
    row.Alias = OptionalAlias(true, &row.Columns);
    bool named = row.Columns.size() == row.Values.size();
    if (FInlineMergeRow && FParsingMergeSource && constants && !row.Alias.empty() && named) {
        FInlineAlias = row.Alias;
        for (size_t i = 0; i < row.Values.size(); ++i)
            FInlineSource[row.Columns[i]] = FTranslator.Sql(row.Values[i]);
    }
    if (row.Alias.empty()) row.Alias = "SQL_T" + std::to_string(++FAliasSeq);
    for (size_t i = 0; i < row.Values.size(); ++i)
        row.Names.push_back(named ? row.Columns[i] : std::to_string(i + 1));
    // A column list of another length is left to SQLite, which refuses it.
    if (!row.Columns.empty() && !named)
        row.Cte = row.Alias + "$" + std::to_string(++FAliasSeq);
    else
        FSingleRowSource = true;
    return row;
}

TTableRef TDb2SqlParser::TablePrimary() {
    TTableRef ref;
    if (AcceptOp("(")) {
        if (AtSingleValuesRow()) return SingleValuesRow();
        if (IsKw("SELECT") || IsKw("WITH") || IsKw("VALUES") || IsOp("(")) {
            ref.Kind = TTableRef::EKind::Derived;
            ref.Query = std::make_unique<TFullSelect>(FullSelect());
            ExpectOp(")");
            ref.Alias = OptionalAlias(true, &ref.Columns);
            if (ref.Alias.empty()) ref.Alias = "SQL_T" + std::to_string(++FAliasSeq);
            if (!ref.Columns.empty()) ref.Cte = ref.Alias + "$" + std::to_string(++FAliasSeq);
            return ref;
        }
        ref.Kind = TTableRef::EKind::Nested;
        ref.Nested = std::make_unique<TJoinedTable>(TableRef());
        ExpectOp(")");
        return ref;
    }
    bool cte = IsName() && !IsOp(".", 1) && FCteNames.count(Peek().Text);
    if (cte && Peek().Text == FDefiningCte) FCteRecursive = true;
    TName name = QualifiedName();
    // The catalog views are SQLite views of their own; user tables and views must be in the catalog.
    std::optional<TTableInfo> table;
    if (!cte && name.Schema != "SYSCAT" && name.Schema != "SYSIBM") table = RequireTable(name);
    ref.Alias = OptionalAlias(false);
    if (ref.Alias.empty()) CheckNotInlinedName(name.Name);
    if (ref.Alias.empty()) ref.Alias = name.Name;
    if (table) NoteDecimalColumns(*table, ref.Alias);
    ref.Name = cte ? SqlIdent(name.Name) : name.Sqlite();
    return ref;
}

// --- data change ------------------------------------------------------------------------------

std::optional<TExpr> TDb2SqlParser::ValueOrDefault() {
    if (AcceptKw("DEFAULT")) return std::nullopt;
    return ParseExpr();
}

namespace {

// The text of a value that is one parameter marker, with any parentheses around it dropped.
const std::string& MarkerText(const TExpr& value) {
    static const std::string none;
    const TExpr* e = &value;
    while (e->Kind == EExpr::List && e->Args.size() == 1) e = &e->Args[0];
    return e->Kind == EExpr::Leaf ? e->Sql : none;
}

[[noreturn]] void TargetNamedTwice(const std::string& column) {
    throw TDb2Error("42701", -121, "The target column name \"" + column + "\" is specified more than once.");
}

}  // namespace

// One assignment of SET, to a column not assigned before.
void TDb2SqlParser::SetValue(std::vector<TAssignment>& set, const TColumnInfo& column,
                             std::optional<TExpr> value) {
    for (const auto& a : set)
        if (a.Column.Name == column.Name) TargetNamedTwice(column.Name);
    set.push_back(TargetValue(column, std::move(value)));
}

TAssignment TDb2SqlParser::TargetValue(const TColumnInfo& column, std::optional<TExpr> value) {
    if (value) {
        if (column.Identity == 'A') GeneratedAlways(column.Name);
        NoteParamTarget(MarkerText(*value), column);
    }
    return {column, std::move(value)};
}

// "(a, b, ...)": named target columns, each once.
std::vector<const TColumnInfo*> TDb2SqlParser::InsertTargets(const TTableInfo& table) {
    std::vector<const TColumnInfo*> targets;
    ExpectOp("(");
    do {
        const TColumnInfo& c = RequireColumn(table, Identifier());
        if (std::find(targets.begin(), targets.end(), &c) != targets.end()) TargetNamedTwice(c.Name);
        targets.push_back(&c);
    } while (AcceptOp(","));
    ExpectOp(")");
    return targets;
}

std::vector<const TColumnInfo*> TDb2SqlParser::AllColumns(const TTableInfo& table) {
    std::vector<const TColumnInfo*> all;
    for (const auto& c : table.Columns) all.push_back(&c);
    return all;
}

std::vector<std::string> TDb2SqlParser::ColumnNames(const TTableInfo& table) {
    std::vector<std::string> names;
    for (const auto& c : table.Columns) names.push_back(c.Name);
    return names;
}

// Values for every column of the table, in table order: the given ones assigned, the others defaulted.
std::vector<TAssignment> TDb2SqlParser::InsertRow(const TTableInfo& table,
                                                  const std::vector<const TColumnInfo*>& targets,
                                                  std::vector<std::optional<TExpr>> values) {
    std::vector<TAssignment> row;
    for (const auto& c : table.Columns) {
        auto it = std::find(targets.begin(), targets.end(), &c);
        row.push_back(it == targets.end() ? TAssignment{c, std::nullopt}
                                          : TargetValue(c, std::move(values[it - targets.begin()])));
    }
    return row;
}

TTranslation TDb2SqlParser::Insert() {
    TTranslation t;
    t.Kind = EStmtKind::Insert;
    ExpectKw("INTO");
    TInsert insert;
    insert.Table = QualifiedName();
    TTableInfo table = RequireTable(insert.Table);
    std::vector<const TColumnInfo*> targets =
        IsOp("(") && !IsKw("SELECT", 1) && !IsKw("VALUES", 1) && !IsKw("WITH", 1) ? InsertTargets(table)
                                                                                  : AllColumns(table);
    insert.Columns = ColumnNames(table);
    if (AcceptKw("VALUES")) {
        do {
            std::vector<std::optional<TExpr>> values;
            bool parens = AcceptOp("(");
            do values.push_back(ValueOrDefault());
            while (parens && AcceptOp(","));
            if (parens) ExpectOp(")");
            if (values.size() != targets.size()) ValueCountMismatch();
            insert.Rows.push_back(InsertRow(table, targets, std::move(values)));
        } while (AcceptOp(","));
        t.Statements.push_back(FTranslator.Sql(insert));
        return t;
    }
    // INSERT ... fullselect: name the source's columns by position, then assign each.
    bool parens = AcceptOp("(");
    insert.Source = std::make_unique<TFullSelect>(FullSelect());
    if (parens) ExpectOp(")");
    insert.SourceCte = SqlIdent("SRC$");
    std::vector<std::optional<TExpr>> values;
    for (size_t i = 0; i < targets.size(); ++i) {
        insert.SourceColumns.push_back("c" + std::to_string(i + 1));
        TExpr column;
        column.Sql = insert.SourceCte + "." + SqlIdent(insert.SourceColumns.back());
        values.push_back(std::move(column));
    }
    insert.Rows.push_back(InsertRow(table, targets, std::move(values)));
    t.Statements.push_back(FTranslator.Sql(insert));
    t.NoDataWhenNoRows = true;
    return t;
}

// The table an UPDATE or DELETE changes, and its correlation name.
TTableInfo TDb2SqlParser::ChangedTable(TName& name, std::string& alias) {
    name = QualifiedName();
    TTableInfo table = RequireTable(name);
    alias = OptionalAlias(false);
    if (alias.empty()) alias = name.Name;
    NoteDecimalColumns(table, alias);
    return table;
}

TTranslation TDb2SqlParser::Update() {
    TTranslation t;
    t.Kind = EStmtKind::Update;
    t.NoDataWhenNoRows = true;
    TUpdate update;
    TTableInfo table = ChangedTable(update.Table, update.Alias);
    ExpectKw("SET");
    update.Set = SetList(table);
    if (AcceptKw("WHERE")) update.Where = ParseExpr();
    t.Statements.push_back(FTranslator.Sql(update));
    return t;
}

// The assignments after SET, "c = x" or "(c, d) = (x, y)", each column once.
std::vector<TAssignment> TDb2SqlParser::SetList(const TTableInfo& table) {
    std::vector<TAssignment> set;
    do {
        std::vector<std::string> columns;
        if (AcceptOp("(")) {
            do columns.push_back(TargetColumn());
            while (AcceptOp(","));
            ExpectOp(")");
        } else {
            columns.push_back(TargetColumn());
        }
        ExpectOp("=");
        std::vector<std::optional<TExpr>> values;
        bool parens = columns.size() > 1 && AcceptOp("(");
        do values.push_back(ValueOrDefault());
        while (parens && AcceptOp(","));
        if (parens) ExpectOp(")");
        if (values.size() != columns.size()) ValueCountMismatch();
        for (size_t i = 0; i < columns.size(); ++i)
            SetValue(set, RequireColumn(table, columns[i]), std::move(values[i]));
    } while (AcceptOp(","));
    return set;
}

TTranslation TDb2SqlParser::Delete() {
    TTranslation t;
    t.Kind = EStmtKind::Delete;
    t.NoDataWhenNoRows = true;
    ExpectKw("FROM");
    TDelete del;
    ChangedTable(del.Table, del.Alias);
    if (AcceptKw("WHERE")) del.Where = ParseExpr();
    t.Statements.push_back(FTranslator.Sql(del));
    return t;
}

TTranslation TDb2SqlParser::Merge() {
    TTranslation t;
    t.Kind = EStmtKind::Merge;
    t.NoDataWhenNoRows = true;
    ExpectKw("INTO");
    TMerge merge;
    merge.Table = QualifiedName();
    TTableInfo table = RequireTable(merge.Table);
    merge.Alias = OptionalAlias(false);
    if (merge.Alias.empty()) merge.Alias = merge.Table.Name;
    NoteDecimalColumns(table, merge.Alias);
    ExpectKw("USING");
    FSingleRowSource = false;
    FParsingMergeSource = true;
    merge.Source = TablePrimary();
    FParsingMergeSource = false;
    merge.SingleRowSource = FSingleRowSource;
    merge.Inlined = !FInlineSource.empty();
    ExpectKw("ON");
    merge.On = ParseExpr();
    while (AcceptKw("WHEN")) {
        TMergeClause& clause = merge.Clauses.emplace_back();
        clause.Matched = !AcceptKw("NOT");
        ExpectKw("MATCHED");
        if (AcceptKw("AND")) clause.Condition = ParseExpr();
        ExpectKw("THEN");
        if (merge.Inlined && !DecidedBeforeChanges(merge.Clauses)) throw TNotInlinable();
        if (!clause.Matched) {
            ExpectKw("INSERT");
            clause.Action = TMergeClause::EAction::Insert;
            std::vector<const TColumnInfo*> targets = IsOp("(") ? InsertTargets(table) : AllColumns(table);
            ExpectKw("VALUES");
            ExpectOp("(");
            std::vector<std::optional<TExpr>> values;
            do values.push_back(ValueOrDefault());
            while (AcceptOp(","));
            ExpectOp(")");
            if (values.size() != targets.size()) ValueCountMismatch();
            clause.Values = InsertRow(table, targets, std::move(values));
        } else if (AcceptKw("UPDATE")) {
            ExpectKw("SET");
            clause.Values = SetList(table);
        } else {
            ExpectKw("DELETE");
            clause.Action = TMergeClause::EAction::Delete;
        }
    }
    if (AcceptKw("ELSE")) ExpectKw("IGNORE");
    if (merge.Clauses.empty()) Fail("WHEN");
    FTranslator.Merge(merge, t);
    return t;
}

// The inlined row runs its clauses one after another, each seeing what the one before changed: only shapes
// where that cannot change the last clause's decision stay inlined.
bool TDb2SqlParser::DecidedBeforeChanges(const std::vector<TMergeClause>& clauses) {
    size_t last = clauses.size() - 1;
    bool earlierMatched =
        std::any_of(clauses.begin(), clauses.begin() + last, [](const TMergeClause& c) { return c.Matched; });
    if (clauses[last].Matched) return last == 0;
    return !earlierMatched ||
           (!clauses[last].Condition && TDb2SqlTranslator::OneMatchedClauseBefore(clauses, last));
}

}  // namespace db2sql
