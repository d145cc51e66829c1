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

namespace {

// A statement that needs no binding: it is its translation already.
TStatement Direct(TTranslation translation) {
    TStatement statement;
    statement.Kind = translation.Kind;
    statement.Direct = std::move(translation);
    return statement;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
TStatement TDb2SqlParser::Statement() {
    TStatement t;
    if (Peek().Type == ETok::End)
        throw TDb2Error("42617", -198,
                        "The statement string of the PREPARE or EXECUTE "
                        "IMMEDIATE statement is blank or empty.");
    if (IsKw("SELECT") || IsKw("WITH") || IsKw("VALUES") || IsOp("(")) {
        t.Kind = EStmtKind::Query;
        t.Node = Query();
    } else if (AcceptKw("INSERT")) {
        t.Kind = EStmtKind::Insert;
        t.Node = Insert();
    } else if (AcceptKw("UPDATE")) {
        t.Kind = EStmtKind::Update;
        t.Node = Update();
    } else if (AcceptKw("DELETE")) {
        t.Kind = EStmtKind::Delete;
        t.Node = Delete();
    } else if (AcceptKw("MERGE")) {
        t.Kind = EStmtKind::Merge;
        t.Node = Merge();
    } else if (AcceptKw("CREATE")) {
        t = Create();
    } else if (AcceptKw("DROP")) {
        t = Drop();
    } else if (AcceptKw("ALTER")) {
        t.Kind = EStmtKind::Ddl;
        if (AcceptKw("SEQUENCE")) {
            t.Node = AlterSequence();
        } else {
            ExpectKw("TABLE");
            t.Node = AlterTable();
        }
    } else if (AcceptKw("DECLARE")) {
        t.Kind = EStmtKind::Ddl;
        t.Node = DeclareTable();
    } else if (AcceptKw("RENAME")) {
        t.Kind = EStmtKind::Ddl;
        t.Node = Rename();
    } else if (AcceptKw("TRUNCATE")) {
        t = Truncate();
    } else if (AcceptKw("COMMENT")) {
        t = Direct(Comment());
    } else if (AcceptKw("SET")) {
        t = Direct(AtIsolation() ? SetIsolation() : SetStatement());
    } else if (AcceptKw("COMMIT")) {
        AcceptKw("WORK");
        t.Kind = EStmtKind::Commit;
    } else if (AcceptKw("ROLLBACK")) {
        AcceptKw("WORK");
        if (AcceptKw("TO"))
            t = Direct(RollbackToSavepoint());
        else
            t.Kind = EStmtKind::Rollback;
    } else if (AcceptKw("SAVEPOINT")) {
        t = Direct(Savepoint());
    } else if (AcceptKw("RELEASE")) {
        t = Direct(ReleaseSavepoint());
    } else {
        Fail("SELECT");
    }
    ExpectEnd();
    t.ParamCount = FParams;
    t.DeclaredNames = std::move(FDeclaredNames);
    return t;
}

// SET SCHEMA or SET CURRENT LOCK TIMEOUT.
TTranslation TDb2SqlParser::SetStatement() {
    TTranslation t;
    t.Kind = EStmtKind::SetSchema;
    AcceptKw("CURRENT");
    if (AcceptKw("LOCK")) return SetLockTimeout();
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

// SET CURRENT LOCK TIMEOUT: WAIT (-1), NOT WAIT (0), [WAIT] seconds, or NULL for the database's.
TTranslation TDb2SqlParser::SetLockTimeout() {
    TTranslation t;
    t.Kind = EStmtKind::SetLockTimeout;
    ExpectKw("TIMEOUT");
    AcceptOp("=");
    if (AcceptKw("NULL")) return t;
    if (AcceptKw("NOT")) {
        ExpectKw("WAIT");
        t.NewLockTimeout = 0;
        return t;
    }
    bool wait = AcceptKw("WAIT");
    if (wait && Peek().Type == ETok::End) {
        t.NewLockTimeout = -1;
        return t;
    }
    int64_t seconds = SignedInteger();
    if (seconds < -1 || seconds > 32767)
        throw TDb2Error("428B7", -490,
                        "Number \"" + std::to_string(seconds) +
                            "\" directly specified in an SQL statement or command is outside the range of "
                            "allowable values in this context (\"-1\",\"32767\").");
    t.NewLockTimeout = static_cast<int>(seconds);
    return t;
}

// --- queries -----------------------------------------------------------------------------------

TFullSelect TDb2SqlParser::Query() {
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
            IsolationClause();
        } else if (AcceptKw("OPTIMIZE")) {
            ExpectKw("FOR");
            Integer();
            if (!AcceptKw("ROWS")) ExpectKw("ROW");
        } else {
            break;
        }
    }
    return query;
}

std::vector<TCommonTable> TDb2SqlParser::WithClause() {
    std::vector<TCommonTable> with;
    do {
        TCommonTable& cte = with.emplace_back();
        cte.Name = DeclaredName();
        if (AcceptOp("(")) {
            do cte.Columns.push_back(DeclaredName());
            while (AcceptOp(","));
            ExpectOp(")");
        }
        ExpectKw("AS");
        ExpectOp("(");
        cte.Query = std::make_unique<TFullSelect>(FullSelect());
        ExpectOp(")");
    } while (AcceptOp(","));
    return with;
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

TSelectItem TDb2SqlParser::SelectItem(int position) {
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
    if (AcceptKw("AS") || AtAlias()) {
        item.Name = DeclaredName();
        item.Named = true;
    }
    return item;
}

TSubSelect TDb2SqlParser::SubSelect() {
    ExpectKw("SELECT");
    TSubSelect select;
    select.Distinct = AcceptKw("DISTINCT");
    if (!select.Distinct) AcceptKw("ALL");
    do select.Items.push_back(SelectItem(int(select.Items.size()) + 1));
    while (AcceptOp(","));
    if (AcceptKw("FROM")) select.From = FromClause();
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
    FDeclaredNames.insert(alias);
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
    row.Constants = constants;
    row.Alias = OptionalAlias(true, &row.Columns);
    row.Aliased = !row.Alias.empty();
    bool named = row.Columns.size() == row.Values.size();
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
            ref.Aliased = !ref.Alias.empty();
            if (ref.Alias.empty()) ref.Alias = "SQL_T" + std::to_string(++FAliasSeq);
            if (!ref.Columns.empty()) ref.Cte = ref.Alias + "$" + std::to_string(++FAliasSeq);
            return ref;
        }
        ref.Kind = TTableRef::EKind::Nested;
        ref.Nested = std::make_unique<TJoinedTable>(TableRef());
        ExpectOp(")");
        return ref;
    }
    ref.Table = WrittenName();
    ref.Alias = OptionalAlias(false);
    ref.Aliased = !ref.Alias.empty();
    if (!ref.Aliased) ref.Alias = ref.Table.Name;
    return ref;
}

// --- data change ------------------------------------------------------------------------------

std::optional<TExpr> TDb2SqlParser::ValueOrDefault() {
    if (AcceptKw("DEFAULT")) return std::nullopt;
    return ParseExpr();
}

std::vector<std::string> TDb2SqlParser::TargetList() {
    std::vector<std::string> targets;
    ExpectOp("(");
    do targets.push_back(Identifier());
    while (AcceptOp(","));
    ExpectOp(")");
    return targets;
}

std::vector<TAssignment> TDb2SqlParser::InsertValues() {
    std::vector<TAssignment> values;
    bool parens = AcceptOp("(");
    do values.push_back({{}, ValueOrDefault()});
    while (parens && AcceptOp(","));
    if (parens) ExpectOp(")");
    return values;
}

TInsert TDb2SqlParser::Insert() {
    ExpectKw("INTO");
    TInsert insert;
    insert.Table = QualifiedName();
    if (IsOp("(") && !IsKw("SELECT", 1) && !IsKw("VALUES", 1) && !IsKw("WITH", 1))
        insert.Targets = TargetList();
    if (AcceptKw("OVERRIDING")) {
        ExpectKw("USER");
        ExpectKw("VALUE");
        insert.OverridingUserValue = true;
    }
    if (AcceptKw("VALUES")) {
        do insert.Rows.push_back(InsertValues());
        while (AcceptOp(","));
        return insert;
    }
    bool parens = AcceptOp("(");
    insert.Source = std::make_unique<TFullSelect>(FullSelect());
    if (parens) ExpectOp(")");
    return insert;
}

void TDb2SqlParser::ChangedTable(TName& name, std::string& alias) {
    name = QualifiedName();
    alias = OptionalAlias(false);
}

TUpdate TDb2SqlParser::Update() {
    TUpdate update;
    ChangedTable(update.Table, update.Alias);
    ExpectKw("SET");
    update.Set = SetList();
    if (AcceptKw("WHERE")) update.Where = ParseExpr();
    return update;
}

std::vector<TAssignment> TDb2SqlParser::SetList() {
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
        for (size_t i = 0; i < columns.size(); ++i) {
            TAssignment& a = set.emplace_back();
            a.Column.Name = columns[i];
            a.Value = std::move(values[i]);
        }
    } while (AcceptOp(","));
    return set;
}

TDelete TDb2SqlParser::Delete() {
    ExpectKw("FROM");
    TDelete del;
    ChangedTable(del.Table, del.Alias);
    if (AcceptKw("WHERE")) del.Where = ParseExpr();
    return del;
}

TMerge TDb2SqlParser::Merge() {
    ExpectKw("INTO");
    TMerge merge;
    ChangedTable(merge.Table, merge.Alias);
    ExpectKw("USING");
    FSingleRowSource = false;
    merge.Source = TablePrimary();
    merge.SingleRowSource = FSingleRowSource;
    ExpectKw("ON");
    merge.On = ParseExpr();
    while (AcceptKw("WHEN")) {
        TMergeClause& clause = merge.Clauses.emplace_back();
        clause.Matched = !AcceptKw("NOT");
        ExpectKw("MATCHED");
        if (AcceptKw("AND")) clause.Condition = ParseExpr();
        ExpectKw("THEN");
        if (!clause.Matched) {
            ExpectKw("INSERT");
            clause.Action = TMergeClause::EAction::Insert;
            if (IsOp("(")) clause.Targets = TargetList();
            ExpectKw("VALUES");
            if (!IsOp("(")) Fail("(");
            clause.Values = InsertValues();
        } else if (AcceptKw("UPDATE")) {
            ExpectKw("SET");
            clause.Values = SetList();
        } else {
            ExpectKw("DELETE");
            clause.Action = TMergeClause::EAction::Delete;
        }
    }
    if (AcceptKw("ELSE")) ExpectKw("IGNORE");
    if (merge.Clauses.empty()) Fail("WHEN");
    return merge;
}

}  // namespace db2sql
