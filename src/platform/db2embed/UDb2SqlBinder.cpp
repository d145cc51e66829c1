#include "UDb2SqlBinder.h"

#include <algorithm>
#include <functional>
#include <variant>

#include "UDb2Error.h"

namespace db2sql {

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

// Visits every expression and table reference under an expression, subqueries included.
struct TTreeWalk {
    std::function<void(const TExpr&)> OnExpr;
    std::function<void(const TTableRef&)> OnTable;

    void Expr(const TExpr& e) {
        OnExpr(e);
        for (const auto& arg : e.Args) Expr(arg);
        for (const auto& step : e.Steps) {
            if (step.Subquery) Query(*step.Subquery);
            for (const auto& arg : step.Args) Expr(arg);
        }
        if (e.Query) Query(*e.Query);
        if (e.WithinGroup) Window(*e.WithinGroup);
        if (e.Window) Window(*e.Window);
    }
    void Query(const TFullSelect& query) {
        for (const auto& cte : query.With) Query(*cte.Query);
        for (const auto& term : query.Terms) {
            if (term.Nested) Query(*term.Nested);
            for (const auto& row : term.Rows)
                for (const auto& value : row) Expr(value);
            SubSelect(term.Select);
        }
        for (const auto& key : query.OrderBy) Expr(key.Key);
    }
    void Window(const TWindow& window) {
        for (const auto& e : window.PartitionBy) Expr(e);
        for (const auto& key : window.OrderBy) Expr(key.Key);
    }
    void SubSelect(const TSubSelect& select) {
        for (const auto& item : select.Items)
            if (item.Kind == TSelectItem::EKind::Value) Expr(item.Value);
        for (const auto& tables : select.From) Joined(tables);
        if (select.Where) Expr(*select.Where);
        for (const auto& e : select.GroupBy) Expr(e);
        if (select.Having) Expr(*select.Having);
    }
    void Joined(const TJoinedTable& tables) {
        Table(tables.First);
        for (const auto& join : tables.Joins) {
            Table(join.Table);
            if (join.On) Expr(*join.On);
        }
    }
    void Table(const TTableRef& table) {
        OnTable(table);
        if (table.Query) Query(*table.Query);
        for (const auto& value : table.Values) Expr(value);
        if (table.Nested) Joined(*table.Nested);
    }
};

}  // namespace

void TDb2SqlBinder::Bind(TStatement& statement) {
    FVisibleNames = statement.DeclaredNames;
    std::visit([this](auto& node) { Bind(node); }, statement.Node);
    CheckColumnCase();
}

// --- names -------------------------------------------------------------------------------------

void TDb2SqlBinder::CheckColumnCase() const {
    for (const auto& ref : FColumnRefs) {
        if (FVisibleNames.count(ref)) continue;
        for (const auto& name : FVisibleNames)
            if (Upper(name) == Upper(ref))
                throw TDb2Error("42703", -206,
                                "\"" + ref + "\" is not valid in the context where it is used.");
    }
}

TTableInfo TDb2SqlBinder::RequireTable(const TName& name) {
    TTableInfo table = CatalogTable(FCatalog, name.Schema, name.Name);
    for (const auto& c : table.Columns) FVisibleNames.insert(c.Name);
    return table;
}

void TDb2SqlBinder::NoteColumns(const TTableInfo& table, const std::string& alias) {
    FColumnTypes.Note(table, alias);
    for (const auto& c : table.Columns) {
        std::string qualified = SqlIdent(alias) + "." + SqlIdent(c.Name), bare = SqlIdent(c.Name);
        if (IsInt32Kind(c.Type.Kind)) {
            FInt32Refs.insert(qualified);
            FInt32Refs.insert(bare);
        } else {
            FOtherThanInt32.insert(bare);
        }
        if (c.Type.Kind != EDb2Kind::Decimal) {
            FOtherColumns.insert(bare);
            continue;
        }
        FDecimalRefs[qualified] = c.Type;
        FDecimalRefs[bare] = c.Type;
    }
}

void TDb2SqlBinder::NoteTablesAhead(const std::vector<TJoinedTable>& from) {
    auto note = [this](const TTableRef& ref) {
        if (ref.Kind != TTableRef::EKind::Table) return;
        if (auto table = FCatalog.FindTable(SchemaOf(ref.Table), ref.Table.Name))
            NoteColumns(*table, ref.Alias);
    };
    for (const auto& tables : from) {
        note(tables.First);
        for (const auto& join : tables.Joins) note(join.Table);
    }
}

void TDb2SqlBinder::CheckRecursion(const TFullSelect& query) const {
    bool distinct = std::any_of(query.Terms.begin(), query.Terms.end(), [](const TSelectTerm& term) {
        return term.Op == "UNION" || (term.Kind == TSelectTerm::EKind::Select && term.Select.Distinct);
    });
    if (distinct)
        throw TDb2Error(
            "42925", -342,
            "The common table expression \"" + FDefiningCte +
                "\" must not use SELECT DISTINCT and must use UNION ALL because it is recursive.");
}

// --- queries -----------------------------------------------------------------------------------

void TDb2SqlBinder::FullSelect(TFullSelect& query) {
    for (auto& cte : query.With) CommonTable(cte);
    for (auto& term : query.Terms) Term(term);
    for (auto& key : query.OrderBy) Expr(key.Key);
}

void TDb2SqlBinder::CommonTable(TCommonTable& cte) {
    FCteNames.insert(cte.Name);
    std::string outer = std::exchange(FDefiningCte, cte.Name);
    bool outerRecursive = std::exchange(FCteRecursive, false);
    FullSelect(*cte.Query);
    if (FCteRecursive) CheckRecursion(*cte.Query);
    FDefiningCte = outer;
    FCteRecursive = outerRecursive;
}

void TDb2SqlBinder::Term(TSelectTerm& term) {
    switch (term.Kind) {
        case TSelectTerm::EKind::Nested:
            FullSelect(*term.Nested);
            break;
        case TSelectTerm::EKind::Values:
            Values(term.Rows);
            break;
        case TSelectTerm::EKind::Select:
            SubSelect(term.Select);
            break;
    }
}

void TDb2SqlBinder::Values(std::vector<std::vector<TExpr>>& rows) {
    for (auto& row : rows)
        for (auto& value : row) Expr(value);
    // A VALUES statement describes its columns as the first row's values.
    if (FSelectDepth == 0 && !FTopSelectDone) {
        for (size_t i = 0; i < rows[0].size(); ++i) NoteResultType(static_cast<int>(i), rows[0][i]);
        FTopSelectDone = true;
    }
}

void TDb2SqlBinder::SubSelect(TSubSelect& select) {
    NoteTablesAhead(select.From);
    ++FSelectDepth;
    bool describes = FSelectDepth == 1 && !FTopSelectDone;
    for (size_t i = 0; i < select.Items.size(); ++i) {
        TSelectItem& item = select.Items[i];
        if (item.Kind != TSelectItem::EKind::Value) continue;
        Expr(item.Value);
        if (describes) NoteResultType(static_cast<int>(i), item.Value);
    }
    --FSelectDepth;
    if (describes) FTopSelectDone = true;
    for (auto& tables : select.From) JoinedTable(tables);
    if (describes) TypeAggregateColumns();
    if (select.Where) Expr(*select.Where);
    GroupBy(select);
    if (select.Having) Expr(*select.Having);
}

void TDb2SqlBinder::GroupBy(TSubSelect& select) {
    std::vector<TExpr> distinct;
    std::vector<size_t> place;  // of each expression as written, among the distinct ones
    for (auto& e : select.GroupBy) {
        Expr(e);
        std::string text = FTranslator.Sql(e);
        size_t i = 0;
        while (i < distinct.size() && FTranslator.Sql(distinct[i]) != text) ++i;
        place.push_back(i);
        if (i == distinct.size()) distinct.push_back(std::move(e));
    }
    select.GroupBy = std::move(distinct);
    for (auto& set : select.GroupingSets) {
        std::vector<size_t> bound;
        for (size_t written : set)
            if (std::find(bound.begin(), bound.end(), place[written]) == bound.end())
                bound.push_back(place[written]);
        set = std::move(bound);
    }
}

void TDb2SqlBinder::JoinedTable(TJoinedTable& tables) {
    TableRef(tables.First);
    for (auto& join : tables.Joins) {
        TableRef(join.Table);
        if (join.On) Expr(*join.On);
    }
}

void TDb2SqlBinder::TableRef(TTableRef& ref) {
    switch (ref.Kind) {
        case TTableRef::EKind::Table:
            NamedTable(ref);
            break;
        case TTableRef::EKind::Derived:
            FullSelect(*ref.Query);
            break;
        case TTableRef::EKind::ValuesRow:
            for (auto& value : ref.Values) Expr(value);
            break;
        case TTableRef::EKind::Nested:
            JoinedTable(*ref.Nested);
            break;
    }
}

void TDb2SqlBinder::NamedTable(TTableRef& ref) {
    const std::string& written = ref.Table.Name;
    bool cte = ref.Table.Schema.empty() && FCteNames.count(written);
    if (cte && written == FDefiningCte) FCteRecursive = true;
    TName name{SchemaOf(ref.Table), written};
    // The catalog views are SQLite views of their own; user tables and views must be in the catalog.
    if (!cte && name.Schema != "SYSCAT" && name.Schema != "SYSIBM")
        NoteColumns(RequireTable(name), ref.Alias);
    ref.Name = cte ? SqlIdent(written) : name.Sqlite();
}

void TDb2SqlBinder::NoteResultType(int column, const TExpr& value) {
    if (auto type = FTranslator.DescribedType(value)) FResultTypes[column] = *type;
    bool aggregate = value.Kind == EExpr::Function && !value.Window &&
                     (value.Name == "SUM" || value.Name == "MIN" || value.Name == "MAX");
    if (!aggregate) return;
    std::string expr = FTranslator.Sql(value);
    if (expr.rfind(value.Name + "(", 0) == 0 && expr.back() == ')')
        FAggregateColumns.emplace_back(column, expr);
}

void TDb2SqlBinder::TypeAggregateColumns() {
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

// --- expressions -------------------------------------------------------------------------------

void TDb2SqlBinder::Expr(TExpr& e) {
    if (e.Leaf == TExpr::ELeaf::Column) return ColumnRef(e);
    if (e.Leaf == TExpr::ELeaf::Sequence) return Sequence(e);
    for (auto& arg : e.Args) Expr(arg);
    for (auto& step : e.Steps) {
        if (step.Subquery) FullSelect(*step.Subquery);
        for (auto& arg : step.Args) Expr(arg);
    }
    if (e.Query) FullSelect(*e.Query);
    if (e.WithinGroup) Window(*e.WithinGroup);
    if (e.Window) Window(*e.Window);
    if (e.Kind == EExpr::Cast) {
        TColumnInfo target;
        target.Type = e.Type;
        NoteParamTarget(e.Args[0].Sql, target);
    }
}

void TDb2SqlBinder::Window(TWindow& window) {
    for (auto& e : window.PartitionBy) Expr(e);
    for (auto& key : window.OrderBy) Expr(key.Key);
}

void TDb2SqlBinder::ColumnRef(TExpr& e) {
    const std::vector<std::string>& parts = e.Names;
    FColumnRefs.push_back(parts.back());
    if (parts.size() == 2 && parts[0] == FInlineAlias) {
        auto value = FInlineSource.find(parts[1]);
        if (value != FInlineSource.end()) {
            e.Sql = "(" + value->second + ")";
            return;
        }
    }
    e.Sql = parts.size() == 1 ? SqlIdent(parts[0])
                              : SqlIdent(parts[parts.size() - 2]) + "." + SqlIdent(parts.back());
    e.Int32 = IsInt32Ref(e.Sql);
    e.Decimal = IsDecimalRef(e.Sql);
    if (auto type = FColumnTypes.Find(e.Sql)) {
        e.Type = *type;
        e.Typed = true;
    } else if (e.Decimal) {
        e.Type = FDecimalRefs.at(e.Sql);
    }
}

void TDb2SqlBinder::Sequence(TExpr& e) {
    const std::string &schema = e.Names[0], &name = e.Names[1];
    auto sequence = FCatalog.FindSequence(schema, name);
    if (!sequence) UndefinedName(schema + "." + name);
    e.Sql = std::string(e.Name == "NEXT" ? "db2_sequence_next(" : "db2_sequence_previous(") +
            SqlQuote(schema) + ", " + SqlQuote(name) + ")";
    e.Type = sequence->Type;
    e.Typed = true;
    e.Int32 = IsInt32Kind(sequence->Type.Kind);
}

void TDb2SqlBinder::NoteParamTarget(const std::string& value, const TColumnInfo& target) {
    if (value.size() > 1 && value[0] == '?' && value.find_first_not_of("0123456789", 1) == std::string::npos)
        FParamTargets[std::stoi(value.substr(1))] = target;
}

// --- data change -------------------------------------------------------------------------------

TTableInfo TDb2SqlBinder::ChangedTable(const TName& name, std::string& alias) {
    TTableInfo table = RequireTable(name);
    if (alias.empty()) alias = name.Name;
    NoteColumns(table, alias);
    return table;
}

std::vector<const TColumnInfo*> TDb2SqlBinder::Targets(const TTableInfo& table,
                                                       const std::vector<std::string>& names) {
    std::vector<const TColumnInfo*> targets;
    if (names.empty()) {
        for (const auto& c : table.Columns) targets.push_back(&c);
        return targets;
    }
    for (const auto& name : names) {
        const TColumnInfo& c = TableColumn(table, name);
        if (std::find(targets.begin(), targets.end(), &c) != targets.end()) TargetNamedTwice(c.Name);
        targets.push_back(&c);
    }
    return targets;
}

std::vector<TAssignment> TDb2SqlBinder::InsertRow(const TTableInfo& table,
                                                  const std::vector<const TColumnInfo*>& targets,
                                                  std::vector<TAssignment> written, bool overridingUser) {
    for (auto& a : written)
        if (a.Value) Expr(*a.Value);
    if (written.size() != targets.size()) ValueCountMismatch();
    std::vector<TAssignment> row;
    for (const auto& c : table.Columns) {
        auto it = std::find(targets.begin(), targets.end(), &c);
        if (it == targets.end()) {
            row.push_back({c, std::nullopt});
            continue;
        }
        std::optional<TExpr>& value = written[it - targets.begin()].Value;
        if (overridingUser && c.Identity != ' ' && value) {
            // The given value is ignored; a marker there still takes the column's type.
            NoteParamTarget(MarkerText(*value), c);
            value.reset();
        }
        row.push_back(TargetValue(c, std::move(value)));
    }
    return row;
}

std::vector<TAssignment> TDb2SqlBinder::SetList(const TTableInfo& table, std::vector<TAssignment> written) {
    std::vector<TAssignment> set;
    for (auto& a : written) {
        if (a.Value) Expr(*a.Value);
        const TColumnInfo& column = TableColumn(table, a.Column.Name);
        for (const auto& earlier : set)
            if (earlier.Column.Name == column.Name) TargetNamedTwice(column.Name);
        set.push_back(TargetValue(column, std::move(a.Value)));
    }
    return set;
}

TAssignment TDb2SqlBinder::TargetValue(const TColumnInfo& column, std::optional<TExpr> value) {
    if (value) {
        if (column.Identity == 'A') GeneratedAlways(column.Name);
        NoteParamTarget(MarkerText(*value), column);
    }
    return {column, std::move(value)};
}

void TDb2SqlBinder::Bind(TInsert& insert) {
    TTableInfo table = RequireTable(insert.Table);
    std::vector<const TColumnInfo*> targets = Targets(table, insert.Targets);
    for (const auto& c : table.Columns) insert.Columns.push_back(c.Name);
    if (!insert.Source) {
        for (auto& row : insert.Rows)
            row = InsertRow(table, targets, std::move(row), insert.OverridingUserValue);
        return;
    }
    // From a fullselect: name the source's columns by position, then assign each.
    FullSelect(*insert.Source);
    insert.SourceCte = SqlIdent("SRC$");
    std::vector<TAssignment> values;
    for (size_t i = 0; i < targets.size(); ++i) {
        insert.SourceColumns.push_back("c" + std::to_string(i + 1));
        TExpr column;
        column.Sql = insert.SourceCte + "." + SqlIdent(insert.SourceColumns.back());
        values.push_back({{}, std::move(column)});
    }
    insert.Rows.push_back(InsertRow(table, targets, std::move(values), insert.OverridingUserValue));
}

void TDb2SqlBinder::Bind(TUpdate& update) {
    TTableInfo table = ChangedTable(update.Table, update.Alias);
    update.Set = SetList(table, std::move(update.Set));
    if (update.Where) Expr(*update.Where);
}

void TDb2SqlBinder::Bind(TDelete& del) {
    ChangedTable(del.Table, del.Alias);
    if (del.Where) Expr(*del.Where);
}

void TDb2SqlBinder::Bind(TMerge& merge) {
    TTableInfo table = ChangedTable(merge.Table, merge.Alias);
    TableRef(merge.Source);
    merge.Inlined = Inlinable(merge);
    if (merge.Inlined) {
        const TTableRef& source = merge.Source;
        FInlineAlias = source.Alias;
        for (size_t i = 0; i < source.Values.size(); ++i)
            FInlineSource[source.Columns[i]] = FTranslator.Sql(source.Values[i]);
    }
    Expr(merge.On);
    for (auto& clause : merge.Clauses) {
        if (clause.Condition) Expr(*clause.Condition);
        if (clause.Action == TMergeClause::EAction::Insert)
            clause.Values = InsertRow(table, Targets(table, clause.Targets), std::move(clause.Values), false);
        else if (clause.Action == TMergeClause::EAction::Update)
            clause.Values = SetList(table, std::move(clause.Values));
    }
}

bool TDb2SqlBinder::Inlinable(const TMerge& merge) {
    const TTableRef& source = merge.Source;
    if (source.Kind != TTableRef::EKind::ValuesRow || !source.Constants || !source.Aliased ||
        source.Columns.size() != source.Values.size())
        return false;
    for (size_t i = 0; i < merge.Clauses.size(); ++i)
        if (!DecidedBeforeChanges(merge.Clauses, i)) return false;
    std::set<std::string> columns(source.Columns.begin(), source.Columns.end());
    std::string alias = Upper(source.Alias);
    bool joined = false;
    TTreeWalk walk;
    // A table of a subquery under the source's name would hide the source there.
    walk.OnTable = [&](const TTableRef& table) {
        bool named = table.Kind == TTableRef::EKind::Table || table.Aliased;
        joined = joined || (named && Upper(table.Alias) == alias);
    };
    // Anything but "source.column" that may name the source (unqualified, or in another case) needs the
    // joined form.
    walk.OnExpr = [&](const TExpr& e) {
        if (e.Leaf != TExpr::ELeaf::Column) return;
        const std::vector<std::string>& parts = e.Names;
        if (parts.size() == 2 && parts[0] == source.Alias && columns.count(parts[1])) return;
        joined = joined ||
                 (parts.size() == 1 ? columns.count(parts[0]) > 0 : Upper(parts[parts.size() - 2]) == alias);
    };
    walk.Expr(merge.On);
    for (const auto& clause : merge.Clauses) {
        if (clause.Condition) walk.Expr(*clause.Condition);
        for (const auto& a : clause.Values)
            if (a.Value) walk.Expr(*a.Value);
    }
    return !joined;
}

// The inlined row runs its clauses one after another, each seeing what the one before changed: only shapes
// where that cannot change a clause's decision stay inlined.
bool TDb2SqlBinder::DecidedBeforeChanges(const std::vector<TMergeClause>& clauses, size_t last) {
    bool earlierMatched =
        std::any_of(clauses.begin(), clauses.begin() + last, [](const TMergeClause& c) { return c.Matched; });
    if (clauses[last].Matched) return last == 0;
    return !earlierMatched ||
           (!clauses[last].Condition && TDb2SqlTranslator::OneMatchedClauseBefore(clauses, last));
}

// --- DDL ---------------------------------------------------------------------------------------

void TDb2SqlBinder::Bind(TCreateTable& create) {
    for (auto& def : create.Columns)
        if (def.Default) Expr(*def.Default);
    for (auto& constraint : create.Constraints)
        if (constraint.Check) Expr(*constraint.Check);
}

void TDb2SqlBinder::Bind(TAlterTable& alter) {
    RequireTable(alter.Table);
    for (auto& addition : alter.Additions) {
        if (addition.Column && addition.Column->Default) Expr(*addition.Column->Default);
        if (addition.ForeignKey && addition.ForeignKey->Check) Expr(*addition.ForeignKey->Check);
    }
}

void TDb2SqlBinder::Bind(TDeclareTable& declare) {
    for (auto& def : declare.Columns)
        if (def.Default) Expr(*def.Default);
}

}  // namespace db2sql
