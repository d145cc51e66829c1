/*
 * Rebuilds the SQL text of saved Access queries from the MSysObjects and MSysQueries system
 * tables. Read maps the id of each type-5 object to its name, groups the MSysQueries rows by
 * ObjectId, and builds each visible query's SQL from its kind and rows through JetSavedQuerySql.
 * Select and crosstab SQL are put together by attribute: TFromBuilder nests the tables and joins
 * for FROM, and List joins the other clauses with commas. Kinds other than select, crosstab and
 * union get empty SQL, and a failure reading the system tables leaves no queries at all.
 */
#include "platform/access/UJetSavedQueries.h"

#include <algorithm>
#include <memory>

#include "platform/access/UAccessFile.h"
#include "platform/os/UTextUtil.h"

namespace {

// Values of the Attribute column of MSysQueries rows, as this code reads them.
enum TAttribute {
    Kind = 1,
    Parameter = 2,
    Flags = 3,
    Table = 5,
    Column = 6,
    Join = 7,
    Where = 8,
    GroupBy = 9,
    Having = 10,
    OrderBy = 11
};

// Flags of the Flags row.
constexpr int AllFields = 1, Distinct = 2, DistinctRow = 8, Top = 16, Percent = 32, UnionAll = 2;
// Flags of a crosstab's Column and GroupBy rows: the cell value, the column heading, a row heading.
constexpr int CrosstabValue = 0, CrosstabPivot = 1, CrosstabRow = 2;
constexpr int AnyFlag = -1;

// Names with a space, '-', '.', '&', '/' or parentheses are bracketed, so Order Details becomes
// [Order Details]; other names are left bare.
std::string Bracket(const std::string& name) {
    return name.find_first_of(" -.&/()") == std::string::npos ? name : "[" + name + "]";
}

// FROM: tables joined as the join rows say, each join nested in parentheses as Access writes them.
class TFromBuilder {
  public:
    // A table is found by its alias when it has one, else by its name, so join rows that use the
    // alias reach it.
    void AddTable(const TJetQueryPart& p) {
        std::string name = p.Name2.empty() ? p.Name1 : p.Name2;
        Groups.push_back(
            {{name}, Bracket(p.Name1) + (p.Name2.empty() ? "" : " AS " + Bracket(p.Name2)), "", "", {}});
    }

    // Join rows naming a table not added are ignored. With tables A, B and C, joining A to B and
    // then B to C gives "((A INNER JOIN B ON x) INNER JOIN C ON y)". The larger index is erased
    // first so the smaller one stays valid; flag 2 gives LEFT, 3 RIGHT and anything else INNER.
    void AddJoin(const TJetQueryPart& p) {
        size_t a = GroupOf(p.Name1), b = GroupOf(p.Name2);
        if (a == Groups.size() || b == Groups.size()) return;
        if (a == b) {  // one more condition between tables already joined
            Groups[a].On.push_back(p.Expression);
            return;
        }
        TGroup joined;
        joined.Names = Groups[a].Names;
        joined.Names.insert(joined.Names.end(), Groups[b].Names.begin(), Groups[b].Names.end());
        joined.Left = Groups[a].Render();
        joined.Right = Groups[b].Render();
        joined.Type = p.Flag == 2 ? "LEFT" : p.Flag == 3 ? "RIGHT" : "INNER";
        joined.On = {p.Expression};
        Groups.erase(Groups.begin() + static_cast<long>(std::max(a, b)));
        Groups.erase(Groups.begin() + static_cast<long>(std::min(a, b)));
        Groups.push_back(std::move(joined));
    }

    std::string Sql() const {
        std::string sql;
        // Groups no join connects are listed with commas, as separate FROM items.
        for (size_t i = 0; i < Groups.size(); ++i) sql += (i ? ", " : "") + Groups[i].Render();
        return sql;
    }

  private:
    struct TGroup {
        std::vector<std::string> Names;
        std::string Left, Right, Type;
        std::vector<std::string> On;
        // Several ON conditions are each put in parentheses and ANDed: "(x) AND (y)".
        std::string Render() const {
            if (Type.empty()) return Left;
            std::string on;
            for (size_t i = 0; i < On.size(); ++i)
                on += (i ? " AND " : "") + std::string(On.size() > 1 ? "(" : "") + On[i] +
                      (On.size() > 1 ? ")" : "");
            return "(" + Left + " " + Type + " JOIN " + Right + " ON " + on + ")";
        }
    };

    size_t GroupOf(const std::string& name) const {
        for (size_t i = 0; i < Groups.size(); ++i)
            for (const auto& n : Groups[i].Names)
                if (SameText(n, name)) return i;
        // Groups.size() stands for not found; the match ignores case.
        return Groups.size();
    }

    std::vector<TGroup> Groups;
};

// Keeps rows of one attribute, and of one flag unless AnyFlag. Two ORDER BY rows "a" with Name1
// "D" and "b" give "a DESC, b"; with aliases, Name1 is appended as an AS name.
std::string List(const std::vector<TJetQueryPart>& parts, int attribute, bool aliases, bool order,
                 int flag = AnyFlag) {
    std::string sql;
    for (const auto& p : parts) {
        if (p.Attribute != attribute || (flag != AnyFlag && p.Flag != flag)) continue;
        sql += (sql.empty() ? "" : ", ") + p.Expression;
        if (aliases && !p.Name1.empty()) sql += " AS " + Bracket(p.Name1);
        if (order && SameText(p.Name1, "D")) sql += " DESC";
    }
    return sql;
}

// The declared type of a parameter row: its Flag is a DAO data type.
std::string ParameterType(int daoType) {
    // Unlisted DAO types fall back to "Value".
    switch (daoType) {
        case 1:
            return "Bit";
        case 2:
            return "Byte";
        case 3:
            return "Short";
        case 4:
            return "Long";
        case 5:
            return "Currency";
        case 6:
            return "IEEESingle";
        case 7:
            return "IEEEDouble";
        case 8:
            return "DateTime";
        case 10:
            return "Text";
        case 12:
            return "Memo";
        default:
            return "Value";
    }
}

// "PARAMETERS [a] Text, [b] Long; " or "".
std::string ParametersSql(const std::vector<TJetQueryPart>& parts) {
    std::string sql;
    for (const auto& p : parts)
        if (p.Attribute == Parameter)
            sql += (sql.empty() ? "PARAMETERS [" : ", [") + p.Name1 + "] " + ParameterType(p.Flag);
    return sql.empty() ? "" : sql + "; ";
}

// A select query, or the SELECT of a crosstab (its row headings), without its parameters.
std::string SelectSql(const std::vector<TJetQueryPart>& parts, bool crosstab) {
    int flags = 0;
    std::string top;
    TFromBuilder from;
    for (const auto& p : parts) {
        // When several Flags rows exist the last one wins; Name1 holds the TOP value.
        if (p.Attribute == Flags) flags = p.Flag, top = p.Name1;
        if (p.Attribute == Table) from.AddTable(p);
    }
    for (const auto& p : parts)
        if (p.Attribute == Join) from.AddJoin(p);
    std::string sql = "SELECT ";
    // DISTINCTROW takes precedence when both bits are set.
    if (flags & DistinctRow)
        sql += "DISTINCTROW ";
    else if (flags & Distinct)
        sql += "DISTINCT ";
    // Flags Top|Percent with Name1 "10" give "TOP 10 PERCENT "; the Top bit without a value adds
    // nothing.
    if ((flags & Top) && !top.empty()) sql += "TOP " + top + ((flags & Percent) ? " PERCENT " : " ");
    // In a crosstab only the row-heading rows (flag 2) go into the SELECT list and GROUP BY; value
    // and pivot rows are placed by CrosstabSql.
    int heading = crosstab ? CrosstabRow : AnyFlag;
    std::string columns = List(parts, Column, true, false, heading);
    // With AllFields the list starts with "*", or is just "*" when no columns are listed.
    if (flags & AllFields) columns = columns.empty() ? "*" : "*, " + columns;
    sql += columns + " FROM " + from.Sql();
    if (std::string w = List(parts, Where, false, false); !w.empty()) sql += " WHERE " + w;
    if (std::string g = List(parts, GroupBy, false, false, heading); !g.empty()) sql += " GROUP BY " + g;
    if (std::string h = List(parts, Having, false, false); !h.empty()) sql += " HAVING " + h;
    if (std::string o = List(parts, OrderBy, false, true); !o.empty()) sql += " ORDER BY " + o;
    return sql;
}

// The parameters come first, then TRANSFORM with the value column, the row-heading SELECT, and
// PIVOT with the column-heading expression.
std::string CrosstabSql(const std::vector<TJetQueryPart>& parts) {
    return ParametersSql(parts) + "TRANSFORM " + List(parts, Column, false, false, CrosstabValue) + " " +
           SelectSql(parts, true) + " PIVOT " + List(parts, Column, false, false, CrosstabPivot);
}

// A union keeps the text of its two sides; the ORDER BY, when there is one, is the union's.
std::string UnionSql(const std::vector<TJetQueryPart>& parts) {
    std::vector<std::string> sides;
    int flags = 0;
    for (const auto& p : parts) {
        // The sides are Table rows with text, in row order; the Flags row decides UNION or UNION
        // ALL.
        if (p.Attribute == Table && !p.Expression.empty()) sides.push_back(p.Expression);
        if (p.Attribute == Flags) flags = p.Flag;
    }
    std::string sql;
    for (size_t i = 0; i < sides.size(); ++i)
        sql += (i ? ((flags & UnionAll) ? " UNION ALL " : " UNION ") : "") + sides[i];
    if (std::string o = List(parts, OrderBy, false, true); !o.empty()) sql += " ORDER BY " + o;
    return sql;
}

}  // namespace

// Kind numbers follow JetQueryKindName: 1 select, 6 crosstab, 9 union.
std::string JetSavedQuerySql(int kind, const std::vector<TJetQueryPart>& parts) {
    switch (kind) {
        case 1:
            return ParametersSql(parts) + SelectSql(parts, false);
        case 6:
            return CrosstabSql(parts);
        case 9:
            return UnionSql(parts);
        default:
            return "";
    }
}

std::string JetQueryKindName(int kind) {
    static const char* const names[] = {"select",   "make-table",      "append",       "update", "delete",
                                        "crosstab", "data-definition", "pass-through", "union"};
    // Kinds count from 1, so the index is kind - 1; anything outside 1 to 9 is "unknown".
    return kind >= 1 && kind <= 9 ? names[kind - 1] : "unknown";
}

TJetSavedQueries::TJetSavedQueries(TAccessFile& file) {
    try {
        // Read fills FQueries only after both tables have been read, and the catch clears it in
        // every case.
        Read(file);
    } catch (const EUniError&) {
        FQueries.clear();  // no system tables to read: no saved queries
    }
}

void TJetSavedQueries::Read(TAccessFile& file) {
    std::map<std::string, std::string> names;  // object id -> query name
    auto objects = file.OpenTable("MSysObjects");
    while (objects->Next())
        if (objects->Text("Type") == "5") names[objects->Text("Id")] = objects->Text("Name");
    if (names.empty()) return;
    std::map<std::string, std::vector<TJetQueryPart>> parts;
    auto queries = file.OpenTable("MSysQueries");
    while (queries->Next()) {
        TJetQueryPart p;
        p.Attribute = StrToIntDef(queries->Text("Attribute"), 0);
        p.Name1 = queries->Text("Name1");
        p.Name2 = queries->Text("Name2");
        p.Expression = queries->Text("Expression");
        p.Flag = StrToIntDef(queries->Text("Flag"), 0);
        parts[queries->Text("ObjectId")].push_back(std::move(p));
    }
    for (const auto& [id, name] : names) {
        if (name.empty() || name[0] == '~') continue;  // hidden queries behind forms and controls
        TJetSavedQuery q;
        q.Name = name;
        // A query with no rows gets an empty list, so its kind is 0 and its SQL empty.
        const auto& own = parts[id];
        auto kind =
            std::find_if(own.begin(), own.end(), [](const TJetQueryPart& p) { return p.Attribute == Kind; });
        q.Kind = kind == own.end() ? 0 : kind->Flag;
        q.Sql = JetSavedQuerySql(q.Kind, own);
        // A later duplicate name would overwrite the earlier entry; Find looks up by the name as
        // stored here.
        FQueries[name] = std::move(q);
    }
}

const TJetSavedQuery* TJetSavedQueries::Find(const std::string& name) const {
    auto it = FQueries.find(name);
    return it == FQueries.end() ? nullptr : &it->second;
}
