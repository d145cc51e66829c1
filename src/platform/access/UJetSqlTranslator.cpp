/*
 * Translates a parsed Access query into one SQLite query, plus the ordered list of Access
 * parameters that follow the ? markers. TTranslator walks the tree recursively: Query, then
 * UnionOrSelect, then Select, and from there Source, Items, Cond and Value. It keeps one scope of
 * FROM sources and one alias map per SELECT being translated, and uses them to resolve names. A
 * name that no source column matches becomes a parameter. Access behaviour comes from jet_* SQL
 * functions and the jet collation, and Access's True is -1. The schema, when present, supplies
 * table columns, saved queries and crosstab values; without it, names are taken as written.
 */
#include "platform/access/UJetSqlTranslator.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/access/UJetSql.h"
#include "platform/access/UJetSqlParser.h"
#include "platform/dal/UDalTypes.h"
#include "platform/os/UTextUtil.h"

namespace {

using TKind = TJetExpr::TKind;

// Doubles any inner quote. Example: a"b becomes "a""b".
std::string Q(const std::string& name) {
    return "\"" + ReplaceAll(name, "\"", "\"\"") + "\"";
}

// Doubles any inner apostrophe. Example: it's becomes 'it''s'.
std::string Literal(const std::string& text) {
    return "'" + ReplaceAll(text, "'", "''") + "'";
}

// Functions that map onto one SQLite function: Access name, SQLite name, fewest and most arguments.
struct TFunction {
    // The SQLite function registered for the Access name.
    const char* Sqlite;
    // Inclusive bounds, checked in Call.
    int MinArgs, MaxArgs;
};

// Keys are lower case with no trailing $, as FunctionName makes them. Several Access names share
// one SQLite function; for example, csng uses jet_cdbl and cdec uses jet_ccur.
const std::map<std::string, TFunction>& Functions() {
    static const std::map<std::string, TFunction> functions = {
        {"nz", {"jet_nz", 1, 2}},
        {"len", {"jet_len", 1, 1}},
        {"left", {"jet_left", 2, 2}},
        {"right", {"jet_right", 2, 2}},
        {"mid", {"jet_mid", 2, 3}},
        {"ucase", {"jet_ucase", 1, 1}},
        {"lcase", {"jet_lcase", 1, 1}},
        {"trim", {"jet_trim", 1, 1}},
        {"ltrim", {"jet_ltrim", 1, 1}},
        {"rtrim", {"jet_rtrim", 1, 1}},
        {"instr", {"jet_instr", 2, 4}},
        {"format", {"jet_format", 1, 2}},
        {"year", {"jet_year", 1, 1}},
        {"month", {"jet_month", 1, 1}},
        {"day", {"jet_day", 1, 1}},
        {"hour", {"jet_hour", 1, 1}},
        {"minute", {"jet_minute", 1, 1}},
        {"second", {"jet_second", 1, 1}},
        {"now", {"jet_now", 0, 0}},
        {"date", {"jet_date", 0, 0}},
        {"time", {"jet_time", 0, 0}},
        {"dateserial", {"jet_dateserial", 3, 3}},
        {"timeserial", {"jet_timeserial", 3, 3}},
        {"datevalue", {"jet_datevalue", 1, 1}},
        {"timevalue", {"jet_timevalue", 1, 1}},
        {"datepart", {"jet_datepart", 2, 4}},
        {"dateadd", {"jet_dateadd", 3, 3}},
        {"datediff", {"jet_datediff", 3, 5}},
        {"weekday", {"jet_weekday", 1, 2}},
        {"weekdayname", {"jet_weekdayname", 1, 3}},
        {"monthname", {"jet_monthname", 1, 2}},
        {"cstr", {"jet_cstr", 1, 1}},
        {"str", {"jet_str", 1, 1}},
        {"strconv", {"jet_strconv", 2, 3}},
        {"clng", {"jet_clng", 1, 1}},
        {"cint", {"jet_cint", 1, 1}},
        {"cbyte", {"jet_cbyte", 1, 1}},
        {"cdbl", {"jet_cdbl", 1, 1}},
        {"csng", {"jet_cdbl", 1, 1}},
        {"ccur", {"jet_ccur", 1, 1}},
        {"cdec", {"jet_ccur", 1, 1}},
        {"cbool", {"jet_cbool", 1, 1}},
        {"cdate", {"jet_cdate", 1, 1}},
        {"cvdate", {"jet_cdate", 1, 1}},
        {"cvar", {"jet_cvar", 1, 1}},
        {"int", {"jet_int", 1, 1}},
        {"fix", {"jet_fix", 1, 1}},
        {"val", {"jet_val", 1, 1}},
        {"round", {"jet_round", 1, 2}},
        {"abs", {"jet_abs", 1, 1}},
        {"sgn", {"jet_sgn", 1, 1}},
        {"sqr", {"jet_sqr", 1, 1}},
        {"exp", {"jet_exp", 1, 1}},
        {"log", {"jet_log", 1, 1}},
        {"sin", {"jet_sin", 1, 1}},
        {"cos", {"jet_cos", 1, 1}},
        {"tan", {"jet_tan", 1, 1}},
        {"atn", {"jet_atn", 1, 1}},
        {"hex", {"jet_hex", 1, 1}},
        {"chr", {"jet_chr", 1, 1}},
        {"chrw", {"jet_chr", 1, 1}},
        {"asc", {"jet_asc", 1, 1}},
        {"ascw", {"jet_asc", 1, 1}},
        {"space", {"jet_space", 1, 1}},
        {"string", {"jet_string", 2, 2}},
        {"strcomp", {"jet_strcomp", 2, 3}},
        {"strreverse", {"jet_strreverse", 1, 1}},
        {"replace", {"jet_replace", 3, 6}},
        {"instrrev", {"jet_instrrev", 2, 4}},
        {"oct", {"jet_oct", 1, 1}},
        {"isnumeric", {"jet_isnumeric", 1, 1}},
        {"isdate", {"jet_isdate", 1, 1}},
        {"sum", {"jet_sum", 1, 1}},
        {"avg", {"avg", 1, 1}},
        {"min", {"min", 1, 1}},
        {"max", {"max", 1, 1}},
        {"first", {"jet_first", 1, 1}},
        {"last", {"jet_last", 1, 1}},
        {"stdev", {"jet_stdev", 1, 1}},
        {"stdevp", {"jet_stdevp", 1, 1}},
        {"var", {"jet_var", 1, 1}},
        {"varp", {"jet_varp", 1, 1}},
        {"count", {"count", 1, 1}},
    };
    return functions;
}

// These calls are refused in WHERE, and inside a crosstab cell they get the cell's FILTER.
bool IsAggregate(const std::string& lower) {
    static const char* const names[] = {"sum",   "avg",    "min", "max",  "first", "last",
                                        "stdev", "stdevp", "var", "varp", "count"};
    return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return lower == n; });
}

std::string FunctionName(const std::string& written) {
    std::string lower = LowerCase(written);
    if (!lower.empty() && lower.back() == '$') lower.pop_back();  // Left$ and the like
    return lower;
}

// Searches every nested argument, so Nz(Sum(x), 0) counts as an aggregate.
bool HasAggregate(const TJetExpr& e) {
    if (e.Kind == TKind::Call && IsAggregate(FunctionName(e.Text))) return true;
    return std::any_of(e.Args.begin(), e.Args.end(), [](const auto& a) { return HasAggregate(*a); });
}

// The conversion a PARAMETERS type asks of a value, as CBool, CLng, CDec and the like convert.
std::string ParameterConversion(const std::string& typeWords) {
    // Only the first word of the type is looked up. An unknown type gives no conversion, so the
    // value is bound unchanged.
    TJetType type;
    bool counter;
    if (!JetTypeOfName(typeWords.substr(0, typeWords.find(' ')), type, counter)) return "";
    switch (type) {
        case TJetType::Boolean:
            return "jet_cbool";
        case TJetType::Byte:
            return "jet_cbyte";
        case TJetType::Short:
            return "jet_cint";
        case TJetType::Long:
            return "jet_clng";
        case TJetType::Currency:
        case TJetType::Decimal:
            return "jet_ccur";
        case TJetType::Single:
        case TJetType::Double:
            return "jet_cdbl";
        case TJetType::DateTime:
            return "jet_cdate";
        case TJetType::Text:
        case TJetType::Memo:
            return "jet_cstr";
        default:
            return "";
    }
}

// A constant of PIVOT ... IN (...) and the name of its column.
bool PivotConstant(const TJetExpr& e, std::string& name) {
    // The column heading is the literal's text. A negative number is parsed as unary minus on a
    // number, so -5 gets the heading "-5".
    switch (e.Kind) {
        case TKind::Number:
        case TKind::Text:
        case TKind::Date:
        case TKind::Bool:
            name = e.Text;
            return true;
        case TKind::Unary:
            if (e.Text != "-" || e.Args[0]->Kind != TKind::Number) return false;
            name = "-" + e.Args[0]->Text;
            return true;
        default:
            return false;
    }
}

// Access's limit of columns in a query.
constexpr size_t MaxColumns = 255;

// Compares without regard to case.
bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, name); });
}

// A source of FROM as names see it.
struct TSourceInfo {
    std::string Name;
    bool Known = false;  // false: its columns are not known, any name may be one of them
    bool Table = false;  // a table of the file (it has rowids)
    // Holds "*" when a subquery passes through a * it could not expand.
    std::vector<std::string> Columns;
    std::vector<bool> Exact;  // per column of a table: Decimal or Currency
};

// One result column, as SQL with the name it carries in the result.
struct TItem {
    std::string Sql;
    std::string Name;
    // True only when the item translated to a quoted column reference, not to a parameter or to
    // another item's expression.
    bool IsColumn = false;
    std::string Qualifier;
    bool Aliased = false;
    bool Clashes = false;  // a column whose name another column of the result has too: Table.Column
};

// A new translator is made for each translation. Params, Conversions and Saved persist across
// every nested query it translates.
class TTranslator {
  public:
    TTranslator(const TJetSchema* schema, const std::string& fileName) : Schema(schema), File(fileName) {}

    // Markers is set first, because Param numbers the Access parameters after the ? markers.
    TJetTranslation Run(const TJetQuery& q) {
        Markers = q.Markers;
        TJetTranslation t;
        t.Sql = Query(q, &t.Columns);
        t.Parameters = Params;
        t.Markers = Markers;
        return t;
    }

  private:
    // Every translation error is thrown from here.
    [[noreturn]] void Fail(const std::string& message) const { throw EUniError(message); }

    // ---- queries

    std::string Query(const TJetQuery& q, std::vector<std::string>* names) {
        // The aggregates of a subquery are its own, not those of a crosstab cell around it.
        std::string filter = std::exchange(PivotFilter, "");
        std::string sql = UnionOrSelect(q, names);
        PivotFilter = filter;
        return sql;
    }

    // Declared PARAMETERS are registered first, so they take the first numbers in declaration
    // order and their conversions apply wherever the name is used. A crosstab applies only to a
    // single SELECT. The result names come from the first part only.
    std::string UnionOrSelect(const TJetQuery& q, std::vector<std::string>* names) {
        for (const auto& p : q.Parameters) {
            if (std::string conversion = ParameterConversion(p.Type); !conversion.empty())
                Conversions[LowerCase(p.Name)] = conversion;
            Param(p.Name);
        }
        if (q.Parts.size() == 1) return Select(q.Parts[0], names, q.Crosstab.get());
        std::vector<std::string> first;
        std::string sql;
        for (size_t i = 0; i < q.Parts.size(); ++i) {
            const TJetSelect& part = q.Parts[i];
            std::string s = Select(part, i == 0 ? &first : nullptr);
            // A part with its own TOP or ORDER BY keeps them inside the union.
            if (part.Top >= 0 || !part.OrderBy.empty()) s = "SELECT * FROM (" + s + ")";
            if (i) sql += q.UnionAll[i - 1] ? " UNION ALL " : " UNION ";
            sql += s;
        }
        if (!q.OrderBy.empty()) {
            sql += " ORDER BY ";
            for (size_t i = 0; i < q.OrderBy.size(); ++i) {
                const TJetExpr& key = *q.OrderBy[i].Expr;
                // Each key must be a plain column. When the first part has names, the key must be
                // one of them.
                if (key.Kind != TKind::Column || (!first.empty() && !Contains(first, key.Text)))
                    Fail("The ORDER BY of a UNION query must name a column of its first SELECT");
                // COLLATE jet sorts text the way Access sorts it.
                sql += (i ? ", " : "") + Q(key.Text) + " COLLATE jet" + (q.OrderBy[i].Desc ? " DESC" : "");
            }
        }
        if (names) *names = first;
        return sql;
    }

    // FROM is translated first, so that Star, Column and IsExact can see its sources. At the
    // crosstab step, rest holds only FROM and WHERE, and these become the rows the pivot values
    // are read from. The scope and alias map pushed here are popped at the end.
    std::string Select(const TJetSelect& s, std::vector<std::string>* names,
                       const TJetCrosstab* crosstab = nullptr) {
        Scopes.emplace_back();
        Aliases.emplace_back();
        std::string from;
        for (size_t i = 0; i < s.From.size(); ++i) from += (i ? ", " : "") + Source(s.From[i]);
        std::vector<TItem> items = Items(s);
        std::string rest = from.empty() ? "" : " FROM " + from;
        if (s.Where && HasAggregate(*s.Where)) Fail("Cannot have aggregate function in WHERE clause");
        if (s.Where) rest += " WHERE " + Cond(*s.Where);
        if (crosstab) PivotColumns(*crosstab, rest, items);
        bool distinct = s.Distinct;
        std::string groupBy;
        for (size_t i = 0; i < s.GroupBy.size(); ++i) groupBy += (i ? ", " : "") + Key(*s.GroupBy[i]);
        bool aggregated = std::any_of(s.Items.begin(), s.Items.end(),
                                      [](const TJetItem& i) { return HasAggregate(*i.Expr); });
        // DISTINCTROW applies only without grouping or aggregates. When every shown source is a
        // table, rows are grouped by the rowids of the shown tables and DISTINCT is dropped. When
        // a shown source is not a table, DistinctRows returns false and plain DISTINCT is used.
        if (s.DistinctRow && groupBy.empty() && !aggregated) distinct = !DistinctRows(s, groupBy);
        // Ties are kept for TOP with PERCENT or ORDER BY. They are not kept when a * stayed
        // unexpanded, because TopWithTies must rename each column.
        bool ties = s.Top >= 0 && (s.Percent || !s.OrderBy.empty()) && !Contains(ItemNames(items), "*");
        if (ties && distinct) {
            // Window functions run before DISTINCT but after GROUP BY: group by every column instead.
            ties = s.GroupBy.empty() && !aggregated;
            if (ties) {
                distinct = false;
                for (size_t i = 0; i < items.size(); ++i) groupBy += (i ? ", " : "") + items[i].Sql;
            }
        }
        if (!groupBy.empty()) rest += " GROUP BY " + groupBy;
        if (s.Having) rest += " HAVING " + Cond(*s.Having);
        std::string order;
        for (size_t i = 0; i < s.OrderBy.size(); ++i)
            order += (i ? ", " : "") + Key(*s.OrderBy[i].Expr) + (s.OrderBy[i].Desc ? " DESC" : "");
        if (crosstab && order.empty())
            order = groupBy;  // a crosstab's rows come in the order of their headings
        std::string head = distinct ? "SELECT DISTINCT " : "SELECT ";
        std::string sql;
        if (ties)
            sql = TopWithTies(s, items, rest, order);
        else {
            sql = head + ItemList(items, "") + rest + (order.empty() ? "" : " ORDER BY " + order);
            // Reached for a plain TOP n, or when GROUP BY or an aggregate stopped ties from being
            // kept together with DISTINCT.
            if (s.Top >= 0) sql += " LIMIT " + std::to_string(s.Top);
        }
        if (names) *names = ItemNames(items);
        Aliases.pop_back();
        Scopes.pop_back();
        return sql;
    }

    // DISTINCTROW: one row per combination of rows of the tables whose columns the SELECT shows, as
    // the keys to group by; nothing when it shows columns of every table. False when a source shown
    // is no table: whole rows of it cannot be told apart, so the shown values must be.
    bool DistinctRows(const TJetSelect& s, std::string& keys) const {
        const std::vector<TSourceInfo>& sources = Scopes.back();
        std::vector<bool> shown(sources.size());
        for (const auto& item : s.Items) MarkShown(*item.Expr, sources, shown);
        if (std::all_of(shown.begin(), shown.end(), [](bool b) { return b; })) return true;
        for (size_t i = 0; i < sources.size(); ++i) {
            if (!shown[i]) continue;
            if (!sources[i].Table) return false;
            keys += (keys.empty() ? "" : ", ") + Q(sources[i].Name) + ".rowid";
        }
        return true;
    }

    // A qualified name marks the source it names. An unqualified column marks the first source
    // that is unknown or has that column. An unqualified * marks every source.
    static void MarkShown(const TJetExpr& e, const std::vector<TSourceInfo>& sources,
                          std::vector<bool>& shown) {
        if (e.Kind == TKind::Column || e.Kind == TKind::Star) {
            for (size_t i = 0; i < sources.size(); ++i) {
                const TSourceInfo& src = sources[i];
                bool qualified = !e.Qualifier.empty();
                if (qualified ? !SameText(src.Name, e.Qualifier)
                              : e.Kind == TKind::Column && src.Known && !Contains(src.Columns, e.Text))
                    continue;
                shown[i] = true;
                if (qualified || e.Kind == TKind::Column) break;
            }
        }
        for (const auto& a : e.Args) MarkShown(*a, sources, shown);
    }

    // TOP n keeps the rows tied with the last one; TOP n PERCENT counts the rows first.
    std::string TopWithTies(const TJetSelect& s, const std::vector<TItem>& items, const std::string& rest,
                            const std::string& order) {
        // RANK gives tied rows the same rank, so every row tied with the last one passes the
        // limit. Without an ORDER BY, only PERCENT leads here, and ROW_NUMBER has no ties.
        std::string rank = order.empty() ? "ROW_NUMBER() OVER ()" : "RANK() OVER (ORDER BY " + order + ")";
        // The inner columns are renamed jet_c1, jet_c2 and so on, so they cannot clash with
        // jet_rank or jet_total, and the outer SELECT restores the Access names.
        std::string inner = "SELECT " + ItemList(items, "jet_c") + ", " + rank +
                            " AS jet_rank, COUNT(*) OVER () AS jet_total" + rest;
        std::string outer = "SELECT ";
        for (size_t i = 0; i < items.size(); ++i)
            outer += (i ? ", " : "") + Q("jet_c" + std::to_string(i + 1)) + " AS " + Q(items[i].Name);
        // Rounds up, with at most 100 percent. Example: 7 rows with TOP 30 PERCENT gives (7 * 30 +
        // 99) / 100 = 309 / 100 = 3 rows.
        std::string limit = s.Percent
                                ? "(jet_total * " + std::to_string(std::min(s.Top, 100LL)) + " + 99) / 100"
                                : std::to_string(s.Top);
        return outer + " FROM (" + inner + ") WHERE jet_rank <= " + limit + " ORDER BY jet_rank";
    }

    // ---- crosstab

    // One column per pivot value, after the row headings; rows: the FROM and WHERE of the query.
    void PivotColumns(const TJetCrosstab& c, const std::string& rows, std::vector<TItem>& items) {
        // When there is no IN list, the pivot values come from the data. The row headings plus the
        // pivot columns may not exceed 255 columns.
        if (!HasAggregate(*c.Value))
            Fail("The TRANSFORM expression of a crosstab query must use an aggregate function");
        std::string pivot = "(" + Value(*c.Pivot) + ")";
        std::vector<TJetPivotValue> values =
            c.In.empty() ? FoundPivotValues(pivot, rows) : FixedPivotValues(c.In);
        if (items.size() + values.size() > MaxColumns) Fail("Too many crosstab column headers");
        for (const auto& v : values) {
            // Each cell aggregates the rows of its pivot value only.
            PivotFilter = v.Sql == "NULL" ? pivot + " IS NULL" : pivot + " COLLATE jet = " + v.Sql;
            TItem cell;
            // The value expression is translated again for each column while PivotFilter is set,
            // so every aggregate in it gets that column's FILTER.
            cell.Sql = "(" + Value(*c.Value) + ") COLLATE jet";
            cell.Name = v.Name;
            PivotFilter.clear();
            items.push_back(std::move(cell));
        }
    }

    // The distinct pivot values of the rows, in Access's order: ascending, Null first (column "<>").
    std::vector<TJetPivotValue> FoundPivotValues(const std::string& pivot, const std::string& rows) {
        if (!Schema) Fail("Crosstab queries cannot run here");
        TJetTranslation values;
        values.Sql = "SELECT " + pivot + " COLLATE jet, jet_concat(" + pivot + ", '')" + rows +
                     " GROUP BY 1 ORDER BY 1 LIMIT " + std::to_string(MaxColumns + 1);
        values.Parameters = Params;
        values.Markers = Markers;
        return Schema->PivotValues(values);
    }

    // Each entry must be a constant, and its literal text becomes the column heading.
    std::vector<TJetPivotValue> FixedPivotValues(const std::vector<TJetExprPtr>& in) {
        std::vector<TJetPivotValue> values;
        for (const auto& e : in) {
            TJetPivotValue v;
            if (!PivotConstant(*e, v.Name)) Fail("The IN list of PIVOT takes constants only");
            v.Sql = Value(*e);
            values.push_back(std::move(v));
        }
        return values;
    }

    // An aggregate of a crosstab cell: over the cell's rows, Null when it has none.
    std::string Filtered(const std::string& aggregate) const {
        if (PivotFilter.empty()) return aggregate;
        std::string filter = " FILTER (WHERE " + PivotFilter + ")";
        return "CASE WHEN count(*)" + filter + " > 0 THEN " + aggregate + filter + " END";
    }

    static std::vector<std::string> ItemNames(const std::vector<TItem>& items) {
        std::vector<std::string> names;
        for (const auto& i : items) names.push_back(i.Name);
        return names;
    }

    // prefix: names of the form prefix1, prefix2... instead of the Access names.
    static std::string ItemList(const std::vector<TItem>& items, const std::string& prefix) {
        std::string sql;
        for (size_t i = 0; i < items.size(); ++i) {
            sql += i ? ", " : "";
            if (items[i].Name == "*")
                sql += items[i].Sql;
            else
                sql += items[i].Sql + " AS " +
                       Q(prefix.empty() ? items[i].Name : prefix + std::to_string(i + 1));
        }
        return sql;
    }

    // Expressions without an alias are named Expr1000, Expr1001 and so on, in order. An alias is
    // recorded only after its own item is translated, so later items, WHERE, GROUP BY and ORDER BY
    // can use it but the item itself cannot.
    std::vector<TItem> Items(const TJetSelect& s) {
        std::vector<TItem> items;
        int expressions = 0;
        for (const auto& item : s.Items) {
            const TJetExpr& e = *item.Expr;
            if (e.Kind == TKind::Star) {
                Star(e.Qualifier, items);
                continue;
            }
            TItem out;
            out.Sql = Value(e);
            out.IsColumn = e.Kind == TKind::Column && out.Sql.front() == '"';
            out.Aliased = !item.Alias.empty();
            out.Qualifier = e.Qualifier;
            // Every item that is not a column is wrapped and given the jet collation.
            if (!out.IsColumn) out.Sql = "(" + out.Sql + ") COLLATE jet";
            out.Name = !item.Alias.empty() ? item.Alias
                       : out.IsColumn      ? e.Text
                                           : "Expr" + std::to_string(1000 + expressions++);
            if (!item.Alias.empty()) Aliases.back()[LowerCase(item.Alias)] = out.Sql;
            items.push_back(std::move(out));
        }
        // Two columns of one name are told apart by their tables: Orders.ID, Customers.ID.
        for (auto& i : items) {
            // Only qualified columns without an alias are renamed. Example: Orders.ID and
            // Customers.ID become "Orders.ID" and "Customers.ID", while an unqualified ID next to
            // them keeps its name.
            auto same = [&](const TItem& o) { return o.IsColumn && !o.Aliased && SameText(o.Name, i.Name); };
            i.Clashes = i.IsColumn && !i.Aliased && !i.Qualifier.empty() &&
                        std::count_if(items.begin(), items.end(), same) > 1;
        }
        for (auto& i : items)
            if (i.Clashes) i.Name = i.Qualifier + "." + i.Name;
        return items;
    }

    // The columns are expanded only when a schema exists and every source chosen knows its
    // columns. Otherwise the * passes through with the name "*", which leaves the result's columns
    // unknown to queries around it.
    void Star(const std::string& qualifier, std::vector<TItem>& items) {
        std::vector<const TSourceInfo*> sources;
        for (const auto& src : Scopes.back())
            if (qualifier.empty() || SameText(src.Name, qualifier)) sources.push_back(&src);
        if (!qualifier.empty() && sources.empty())
            Fail("Cannot find the table or query '" + qualifier + "' of " + qualifier + ".*");
        bool known =
            std::all_of(sources.begin(), sources.end(), [](const TSourceInfo* s) { return s->Known; });
        if (!known || !Schema) {
            items.push_back({qualifier.empty() ? "*" : Q(qualifier) + ".*", "*"});
            return;
        }
        for (const TSourceInfo* src : sources)
            for (const auto& c : src->Columns)
                items.push_back({Q(src->Name) + "." + Q(c), c, true, src->Name});
    }

    // ---- sources

    std::string Source(const TJetSource& s) {
        // A right side that is itself a join is parenthesised, as Access nests its joins. A join
        // type other than left or right becomes an inner JOIN.
        switch (s.Kind) {
            case TJetSource::TKind::Join: {
                std::string left = Source(*s.Left);
                bool nested = s.Right->Kind == TJetSource::TKind::Join;
                std::string right = Source(*s.Right);
                std::string type = s.JoinType == "left"    ? " LEFT JOIN "
                                   : s.JoinType == "right" ? " RIGHT JOIN "
                                                           : " JOIN ";
                return left + type + (nested ? "(" + right + ")" : right) + " ON " + Cond(*s.On);
            }
            case TJetSource::TKind::Query: {
                // A subquery source knows its columns from the names of its result, unless that
                // result passed a * through.
                TSourceInfo info{s.Alias, true, {}};
                std::string sql = "(" + Query(*s.Query, &info.Columns) + ")";
                info.Known = !Contains(info.Columns, "*");
                Scopes.back().push_back(info);
                return sql + (s.Alias.empty() ? "" : " AS " + Q(s.Alias));
            }
            case TJetSource::TKind::Table:
                break;
        }
        // Names see the alias when there is one. A name the schema does not know as a table is
        // tried as a saved query. Without a schema the source stays unknown, so any name may be
        // one of its columns.
        std::string name = s.Alias.empty() ? s.Name : s.Alias;
        TSourceInfo info{name, false, {}};
        std::string sql = Q(s.Name);
        if (Schema && !Schema->TableColumns(s.Name, info.Columns))
            sql = SavedQuery(s.Name, info.Columns);
        else if (Schema)
            info.Exact = Schema->ExactColumns(s.Name), info.Table = true;
        info.Known = Schema && !Contains(info.Columns, "*");
        Scopes.back().push_back(info);
        // A saved query's SQL starts with a parenthesis, so it always gets AS with its name. A
        // table gets AS only when it has an alias.
        return s.Alias.empty() && sql.front() == '"' ? sql : sql + " AS " + Q(name);
    }

    // A saved query runs as a subquery under its own name; it sees none of the names around it.
    std::string SavedQuery(const std::string& name, std::vector<std::string>& columns) {
        std::string text = Schema->SavedQuery(name);
        if (text.empty())
            Fail("The Access database engine cannot find the input table or query '" + name + "' in " + File);
        if (Contains(Saved, name) || Saved.size() >= 16)
            Fail("The saved query '" + name + "' refers to itself");
        TJetQuery q = ParseJetQuery(text, File);
        if (q.Markers) Fail("The saved query '" + name + "' has ? markers");
        Saved.push_back(name);
        auto scopes = std::move(Scopes);
        auto aliases = std::move(Aliases);
        std::string sql = "(" + Query(q, &columns) + ")";
        Scopes = std::move(scopes);
        Aliases = std::move(aliases);
        Saved.pop_back();
        return sql;
    }

    // ---- names

    std::string Column(const TJetExpr& e) {
        std::string plain = (e.Qualifier.empty() ? "" : Q(e.Qualifier) + ".") + Q(e.Text);
        if (!Schema) return plain;
        for (auto scope = Scopes.rbegin(); scope != Scopes.rend(); ++scope)
            for (const auto& src : *scope) {
                if (!e.Qualifier.empty()) {
                    if (SameText(src.Name, e.Qualifier)) return plain;
                } else if (!src.Known || Contains(src.Columns, e.Text)) {
                    return plain;
                }
            }
        if (e.Qualifier.empty() && !Aliases.empty()) {
            auto it = Aliases.back().find(LowerCase(e.Text));
            if (it != Aliases.back().end()) return it->second;
        }
        // Access takes a name that is no column for a parameter.
        return Param(e.Qualifier.empty() ? e.Text : e.Qualifier + "." + e.Text);
    }

    // A declared type converts the value; Null stays Null.
    std::string Param(const std::string& name) {
        auto it = std::find_if(Params.begin(), Params.end(),
                               [&](const std::string& p) { return SameText(p, name); });
        size_t index = static_cast<size_t>(it - Params.begin());
        if (it == Params.end()) Params.push_back(name);
        std::string marker = "?" + std::to_string(static_cast<size_t>(Markers) + index + 1);
        auto conversion = Conversions.find(LowerCase(name));
        if (conversion == Conversions.end()) return marker;
        return "CASE WHEN " + marker + " IS NULL THEN NULL ELSE " + conversion->second + "(" + marker +
               ") END";
    }

    // ---- expressions

    // Whether a value is a Decimal or Currency one, kept exact by + - *: a column of such a table (not
    // yet through a subquery), and what arithmetic and aggregates make of one.
    bool IsExact(const TJetExpr& e) const {
        switch (e.Kind) {
            case TKind::Column:
                return IsExactColumn(e);
            case TKind::Unary:
                return e.Text != "not" && IsExact(*e.Args[0]);
            case TKind::Binary:
                return (e.Text == "+" || e.Text == "-" || e.Text == "*") &&
                       (IsExact(*e.Args[0]) || IsExact(*e.Args[1]));
            case TKind::Call: {
                std::string name = FunctionName(e.Text);
                if (name == "ccur" || name == "cdec") return true;
                bool keeps = name == "sum" || name == "min" || name == "max" || name == "first" ||
                             name == "last" || name == "nz";
                return keeps && !e.Args.empty() && IsExact(*e.Args[0]);
            }
            default:
                return false;
        }
    }

    // Only table sources fill Exact, so a column read through a subquery is never exact. An
    // unqualified name stops at the first source that could hold it, just as Column does.
    bool IsExactColumn(const TJetExpr& e) const {
        for (auto scope = Scopes.rbegin(); scope != Scopes.rend(); ++scope)
            for (const auto& src : *scope) {
                if (!e.Qualifier.empty() && !SameText(src.Name, e.Qualifier)) continue;
                for (size_t i = 0; i < src.Columns.size() && i < src.Exact.size(); ++i)
                    if (SameText(src.Columns[i], e.Text)) return src.Exact[i];
                if (!e.Qualifier.empty() || !src.Known || Contains(src.Columns, e.Text)) return false;
            }
        return false;
    }

    // A sort or group key: text compares as Access compares it.
    std::string Key(const TJetExpr& e) {
        std::string sql = Value(e);
        return e.Kind == TKind::Column && sql.front() == '"' ? sql : "(" + sql + ") COLLATE jet";
    }

    // A condition: comparisons stay plain SQLite predicates, so that joins and filters can use them.
    std::string Cond(const TJetExpr& e) {
        switch (e.Kind) {
            case TKind::Unary:
                if (e.Text == "not") return "NOT (" + Cond(*e.Args[0]) + ")";
                break;
            case TKind::Binary: {
                const std::string& op = e.Text;
                if (op == "and" || op == "or")
                    return "(" + Cond(*e.Args[0]) + ") " + UpperCase(op) + " (" + Cond(*e.Args[1]) + ")";
                if (op == "xor") return "((" + Cond(*e.Args[0]) + ") <> (" + Cond(*e.Args[1]) + "))";
                if (op == "eqv") return "((" + Cond(*e.Args[0]) + ") = (" + Cond(*e.Args[1]) + "))";
                if (op == "imp") return "(NOT (" + Cond(*e.Args[0]) + ") OR (" + Cond(*e.Args[1]) + "))";
                // The left side is made a Key, so its jet collation governs the comparison.
                if (op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=")
                    return IsQuantified(*e.Args[1]) ? Quantified(e)
                                                    : Key(*e.Args[0]) + " " + op + " " + Value(*e.Args[1]);
                break;
            }
            case TKind::Like:
                return (e.Negated ? "NOT " : "") + std::string("(jet_like(") + Value(*e.Args[0]) + ", " +
                       Value(*e.Args[1]) + ") <> 0)";
            case TKind::Between: {
                // Access takes the bounds in either order.
                std::string a = Value(*e.Args[1]), b = Value(*e.Args[2]);
                std::string inOrder = "(" + a + ") COLLATE jet <= (" + b + ")";
                return Key(*e.Args[0]) + (e.Negated ? " NOT" : "") + " BETWEEN CASE WHEN " + inOrder +
                       " THEN " + a + " ELSE " + b + " END AND CASE WHEN " + inOrder + " THEN " + b +
                       " ELSE " + a + " END";
            }
            // Args[0] is the value tested, and the list comes either from the subquery or from
            // Args[1] onward.
            case TKind::In: {
                std::string list;
                if (e.Query) list = Query(*e.Query, nullptr);
                for (size_t i = 1; i < e.Args.size(); ++i) list += (i > 1 ? ", " : "") + Value(*e.Args[i]);
                return Key(*e.Args[0]) + (e.Negated ? " NOT IN (" : " IN (") + list + ")";
            }
            case TKind::IsNull:
                return "(" + Value(*e.Args[0]) + (e.Negated ? ") IS NOT NULL" : ") IS NULL");
            case TKind::Exists:
                return "EXISTS (" + Query(*e.Query, nullptr) + ")";
            default:
                break;
        }
        return Value(e);
    }

    // A subquery whose Text holds its quantifier.
    static bool IsQuantified(const TJetExpr& e) { return e.Kind == TKind::Subquery && !e.Text.empty(); }

    // x op ANY (q): some row of q compares so; x op ALL (q): none fails to.
    std::string Quantified(const TJetExpr& e) {
        std::vector<std::string> names;
        std::string rows = Query(*e.Args[1]->Query, &names);
        if (names.size() != 1 || names[0] == "*")
            Fail("The subquery of ANY, SOME or ALL must give one column");
        // The subquery's column is renamed so that the names of the left side still find their tables.
        std::string test = Key(*e.Args[0]) + " " + e.Text + " jet_q.jet_v";
        bool all = e.Args[1]->Text == "all";
        // Under ALL a comparison with Null fails too.
        return std::string(all ? "NOT EXISTS" : "EXISTS") + " (SELECT 1 FROM (SELECT " + Q(names[0]) +
               " AS jet_v FROM (" + rows + ")) AS jet_q WHERE " + (all ? "(" + test + ") IS NOT 1" : test) +
               ")";
    }

    // These are translated by Cond. As values they pass through Value, which turns them into -1 or
    // 0.
    static bool IsPredicate(const TJetExpr& e) {
        switch (e.Kind) {
            case TKind::Like:
            case TKind::Between:
            case TKind::In:
            case TKind::IsNull:
            case TKind::Exists:
                return true;
            case TKind::Binary: {
                static const char* const ops[] = {"and", "or", "xor", "eqv", "imp", "=",
                                                  "<>",  "<",  ">",   "<=",  ">="};
                return std::any_of(std::begin(ops), std::end(ops),
                                   [&](const char* op) { return e.Text == op; });
            }
            default:
                return false;
        }
    }

    // A value: Access's True is -1.
    std::string Value(const TJetExpr& e) {
        // SQLite's 1 for true becomes -1, 0 stays 0, and Null stays Null.
        if (IsPredicate(e)) return "-(" + Cond(e) + ")";
        switch (e.Kind) {
            case TKind::Number:
                return e.Text;
            case TKind::Text:
                return Literal(e.Text);
            case TKind::Date:
                return Literal(e.Text);
            case TKind::Null:
                return "NULL";
            case TKind::Bool:
                return e.Text;
            case TKind::Param:
                // The parser gives the marker's number in Text.
                return "?" + e.Text;
            case TKind::Column:
                return Column(e);
            case TKind::Star:
                Fail("* cannot stand in an expression");
            case TKind::Subquery:
                return "(" + Query(*e.Query, nullptr) + ")";
            case TKind::Unary:
                // A bitwise complement, so NOT -1 is 0 and NOT 0 is -1.
                if (e.Text == "not") return "(~(" + Value(*e.Args[0]) + "))";
                // Unary + returns its operand unchanged.
                if (e.Text != "-") return Value(*e.Args[0]);
                return IsExact(e) ? "jet_exact_sub(0, " + Value(*e.Args[0]) + ")"
                                  : "(-(" + Value(*e.Args[0]) + "))";
            case TKind::Binary:
                return Operator(e);
            case TKind::Call:
                return Call(e);
            default:
                break;
        }
        Fail("Unsupported expression");
    }

    // Each arithmetic operator becomes a jet_ function. +, - and * use the exact form when IsExact
    // holds for the expression. Any other operator fails.
    std::string Operator(const TJetExpr& e) {
        static const std::map<std::string, std::string> functions = {
            {"&", "jet_concat"}, {"+", "jet_add"},   {"-", "jet_sub"}, {"/", "jet_div"},
            {"\\", "jet_idiv"},  {"mod", "jet_mod"}, {"^", "jet_pow"}, {"*", "jet_mul"}};
        static const std::map<std::string, std::string> exact = {
            {"+", "jet_exact_add"}, {"-", "jet_exact_sub"}, {"*", "jet_exact_mul"}};
        auto it = functions.find(e.Text);
        if (it == functions.end()) Fail("Unsupported operator " + e.Text);
        auto kept = exact.find(e.Text);
        const std::string& function = kept != exact.end() && IsExact(e) ? kept->second : it->second;
        return function + "(" + Value(*e.Args[0]) + ", " + Value(*e.Args[1]) + ")";
    }

    std::string Args(const TJetExpr& e, size_t from = 0) {
        std::string sql;
        for (size_t i = from; i < e.Args.size(); ++i) sql += (i > from ? ", " : "") + Value(*e.Args[i]);
        return sql;
    }

    [[noreturn]] void WrongArgs(const TJetExpr& e) const {
        Fail("Wrong number of arguments used with function in query expression '" + e.Text + "'");
    }

    // IIf, Switch, Choose and IsNull are built as SQL expressions. Example: Choose(2, 'a', 'b')
    // gives 'b'; an index outside 1..n gives Null, because the CASE has no ELSE. All other
    // functions come from the table, with their argument counts checked, and aggregates get the
    // crosstab cell's FILTER.
    std::string Call(const TJetExpr& e) {
        std::string name = FunctionName(e.Text);
        size_t n = e.Args.size();
        if (name == "iif") {
            if (n != 3) WrongArgs(e);
            return "CASE WHEN " + Cond(*e.Args[0]) + " THEN " + Value(*e.Args[1]) + " ELSE " +
                   Value(*e.Args[2]) + " END";
        }
        if (name == "switch") {
            if (n < 2 || n % 2) WrongArgs(e);
            std::string sql = "CASE";
            for (size_t i = 0; i < n; i += 2)
                sql += " WHEN " + Cond(*e.Args[i]) + " THEN " + Value(*e.Args[i + 1]);
            return sql + " END";
        }
        if (name == "choose") {
            if (n < 2) WrongArgs(e);
            std::string sql = "CASE jet_fix(" + Value(*e.Args[0]) + ")";
            for (size_t i = 1; i < n; ++i) sql += " WHEN " + std::to_string(i) + " THEN " + Value(*e.Args[i]);
            return sql + " END";
        }
        if (name == "isnull") {
            if (n != 1) WrongArgs(e);
            return "-((" + Value(*e.Args[0]) + ") IS NULL)";
        }
        auto it = Functions().find(name);
        if (it == Functions().end()) Fail("Undefined function '" + e.Text + "' in expression.");
        if (static_cast<int>(n) < it->second.MinArgs || static_cast<int>(n) > it->second.MaxArgs)
            WrongArgs(e);
        if (name == "count" && e.Args[0]->Kind == TKind::Star) return Filtered("count(*)");
        // Apart from Count(*), a * argument is refused.
        if (e.Args.size() == 1 && e.Args[0]->Kind == TKind::Star) Fail("* cannot stand in " + e.Text + "()");
        std::string sql =
            std::string(it->second.Sqlite) + "(" + (e.Distinct ? "DISTINCT " : "") + Args(e) + ")";
        return IsAggregate(name) ? Filtered(sql) : sql;
    }

    const TJetSchema* Schema;
    // Refers to the caller's string, so the translator must not outlive it.
    const std::string& File;
    // One list of sources per SELECT being translated, innermost last.
    std::vector<std::vector<TSourceInfo>> Scopes;
    std::vector<std::map<std::string, std::string>> Aliases;  // per SELECT: alias (lower case) -> its SQL
    // Access parameter names in order of first use. A name's index plus Markers plus 1 is its
    // marker number.
    std::vector<std::string> Params;
    std::vector<std::string> Saved;                  // saved queries being translated, innermost last
    std::map<std::string, std::string> Conversions;  // declared parameter (lower case) -> its conversion
    std::string PivotFilter;  // while translating a crosstab cell: the condition of its rows
    int Markers = 0;
};

}  // namespace

// A schema that does not override this cannot read pivot values, so a crosstab without an IN list
// fails.
std::vector<TJetPivotValue> TJetSchema::PivotValues(const TJetTranslation&) const {
    throw EUniError("Crosstab queries cannot run here");
}

// Makes a new translator for each call. The schema may be null; names are then taken as written,
// and crosstab values cannot be read.
TJetTranslation TranslateJetQuery(const TJetQuery& query, const TJetSchema* schema,
                                  const std::string& fileName) {
    return TTranslator(schema, fileName).Run(query);
}
