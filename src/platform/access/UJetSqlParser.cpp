/*
 * Parses Access (Jet) SQL text into a TJetQuery for a read, or a TJetStatement that also covers
 * CREATE, DROP, INSERT, UPDATE, DELETE and SELECT ... INTO. A TParser takes the whole token vector
 * from JetTokens up front and walks it by recursive descent, with the cursor P shared by every
 * method. Statements flow through Write or Query, then QueryBody, then Union or Crosstab, then
 * Select, Source and Expr. Expressions descend a precedence ladder from Logical down to Primary.
 * TDepth limits recursion, AddArg limits the height of the trees that loops build, and Markers
 * records the highest parameter number so it can be copied onto the result; every error is thrown
 * as an EUniError.
 */
#include "platform/access/UJetSqlParser.h"

#include <algorithm>
#include <set>
#include <utility>

#include "platform/access/UJetSql.h"
#include "platform/access/UJetSqlLexer.h"
#include "platform/dal/UDalTypes.h"
#include "platform/os/UTextUtil.h"

namespace {

using TKind = TJetExpr::TKind;
using enum TJetTokenKind;

// Words that end a source or an expression where an alias without AS could stand.
const std::set<std::string>& Reserved() {
    // Entries are lowercase, and every lookup lowers the token text first. A word missing from
    // this set, such as percent or values, can still be taken as an unquoted alias or table name.
    static const std::set<std::string> words = {
        "select", "from",  "where", "group",    "having",      "order",      "union",  "inner",
        "left",   "right", "outer", "join",     "on",          "and",        "or",     "not",
        "xor",    "eqv",   "imp",   "like",     "in",          "between",    "is",     "as",
        "into",   "by",    "all",   "distinct", "distinctrow", "top",        "mod",    "null",
        "asc",    "desc",  "with",  "pivot",    "transform",   "parameters", "exists", "set"};
    return words;
}

// Long operator chains (1+1+1...) are built without recursion; their height is bounded here so that
// translating and freeing the tree stays within the stack.
constexpr int MaxHeight = 1000;

// A node's height is one more than its tallest child, so a left-deep chain like 1+1+1 gains one
// level per operator. The check runs before the push, so the chain fails as soon as it passes
// MaxHeight, and the rejected child is destroyed while the exception unwinds.
void AddArg(TJetExpr& e, TJetExprPtr arg) {
    e.Height = std::max(e.Height, arg->Height + 1);
    if (e.Height > MaxHeight) throw EUniError("Query expression is too complex");
    e.Args.push_back(std::move(arg));
}

// The left operand is pushed before the right; translation reads Args in that order.
TJetExprPtr Binary(std::string op, TJetExprPtr a, TJetExprPtr b) {
    auto e = JetNode(TKind::Binary, std::move(op));
    AddArg(*e, std::move(a));
    AddArg(*e, std::move(b));
    return e;
}

// A single parser handles one statement. It holds references to the SQL and the file name, so both
// must outlive it; the two entry functions at the end keep them alive for the whole call.
class TParser {
  public:
    TParser(const std::string& sql, const std::string& fileName)
        : Sql(sql), File(fileName), T(JetTokens(sql)) {}

    // A PARAMETERS block may come before the query. If no SELECT, TRANSFORM, TABLE or "(" follows,
    // a leading word such as ALTER is reported as an unsupported statement, and any other token as
    // a syntax error. Markers is copied only after the whole body is parsed, so it includes
    // parameters found in subqueries.
    TJetQuery Query() {
        TJetQuery q;
        if (IsWord("parameters")) Parameters(q);
        if (!AtQuery() && !IsSymbol("(")) {
            if (Peek().Kind != Word) Fail("expected SELECT");
            Unsupported(Peek().Text);
        }
        QueryBody(q);
        q.Markers = Markers;
        ExpectEnd();
        return q;
    }

    // The five writer keywords go to Write. Anything else is read as a query, with INTO allowed in
    // its first SELECT only. A SELECT ... INTO becomes a MakeTable write that wraps the query.
    // Into is cleared on the wrapped query so that it reads as a plain SELECT. Parts[0] always
    // exists, because both Union and Crosstab push at least one part.
    TJetStatement Statement() {
        static const char* const writers[] = {"create", "drop", "insert", "update", "delete"};
        for (const char* w : writers)
            if (IsWord(w)) return Write();
        IntoAllowed = true;
        TJetQuery q = Query();
        if (q.Parts[0].Into.empty()) return q;
        TJetWrite w;
        w.Kind = TJetWrite::TKind::MakeTable;
        w.Table = std::exchange(q.Parts[0].Into, "");
        w.Markers = q.Markers;
        w.Select = std::make_shared<TJetQuery>(std::move(q));
        return w;
    }

  private:
    // Keeps recursion bounded: hostile nesting fails instead of exhausting the stack.
    struct TDepth {
        // Each guarded call adds one level, and the destructor removes it again, including while
        // an exception unwinds.
        explicit TDepth(TParser& p) : P(p) {
            if (++P.Depth > JetSqlMaxDepth) P.Fail("expression nested too deeply");
        }
        ~TDepth() { --P.Depth; }
        TParser& P;
    };

    // Pos is a zero-based offset into the SQL, and the message shows it one-based: a token at
    // offset 7 is reported at position 8.
    [[noreturn]] void Fail(const std::string& what) const {
        throw EUniError("Syntax error (" + what + ") at position " + std::to_string(Peek().Pos + 1) +
                        " in query expression: " + Sql);
    }
    [[noreturn]] void Unsupported(const std::string& keyword) const {
        throw EUniError("Cannot run " + UpperCase(keyword) + " on Access database " + File +
                        ": the statement is not supported");
    }

    static std::string Describe(const TJetToken& t) {
        return t.Kind == End ? "end of statement" : "'" + t.Text + "'";
    }

    // Peek clamps to the last token, and Take stays on it. Reading past the end therefore keeps
    // returning that token, and the parser cannot run off the vector.
    const TJetToken& Peek(size_t ahead = 0) const { return T[std::min(P + ahead, T.size() - 1)]; }
    const TJetToken& Take() { return T[P < T.size() - 1 ? P++ : P]; }

    bool IsWord(const char* w, size_t ahead = 0) const {
        return Peek(ahead).Kind == Word && SameText(Peek(ahead).Text, w);
    }
    bool IsSymbol(const char* s, size_t ahead = 0) const {
        return Peek(ahead).Kind == Symbol && Peek(ahead).Text == s;
    }

    // A keyword or a symbol.
    bool Accept(const char* s) {
        // Words match without regard to case and symbols match exactly, so Accept("on") consumes
        // ON or On but not a symbol.
        if (!IsWord(s) && !IsSymbol(s)) return false;
        ++P;
        return true;
    }
    void Expect(const char* s) {
        if (!Accept(s)) Fail(std::string("expected ") + s + " instead of " + Describe(Peek()));
    }

    std::string NameToken(const char* what) {
        const TJetToken& t = Peek();
        // Bracketed or quoted names are always accepted, and bare words only when they are not
        // reserved. Fail never returns, so no return is needed after it.
        if (t.Kind == Name || (t.Kind == Word && !Reserved().count(LowerCase(t.Text)))) return Take().Text;
        Fail(std::string("expected ") + what + " instead of " + Describe(t));
    }

    // Each declaration is a name followed by type words. The words are joined with spaces and any
    // parenthesised size is skipped: "p Long Integer" gives Type "Long Integer", and "Text(255)"
    // gives "Text". The list must end with ";".
    void Parameters(TJetQuery& q) {
        Take();
        do {
            TJetParamDecl d;
            d.Name = NameToken("a parameter name");
            while (Peek().Kind == Word || IsSymbol("(")) {
                if (IsSymbol("(")) {  // Text(255)
                    while (!IsSymbol(")") && Peek().Kind != End) Take();
                    Expect(")");
                } else {
                    d.Type += (d.Type.empty() ? "" : " ") + Take().Text;
                }
            }
            q.Parameters.push_back(std::move(d));
        } while (Accept(","));
        Expect(";");
    }

    // Any number of trailing semicolons are allowed before the end of the statement.
    void ExpectEnd() {
        while (Accept(";")) {
        }
        if (Peek().Kind != End) Fail("unexpected " + Describe(Peek()));
    }

    bool AtQuery() const { return IsWord("select") || IsWord("transform") || IsWord("table"); }

    // ---- statements that write

    TJetWrite Write() {
        TJetWrite w;
        // Statement only calls Write on one of its five keywords, so the final else is always
        // DELETE.
        std::string first = LowerCase(Take().Text);
        if (first == "create") {
            if (Accept("table"))
                CreateTable(w);
            else
                CreateIndex(w);
        } else if (first == "drop") {
            Expect("table");
            w.Kind = TJetWrite::TKind::DropTable;
            w.Table = AnyName("a table name");
        } else if (first == "insert") {
            Insert(w);
        } else if (first == "update") {
            Update(w);
        } else {
            Delete(w);
        }
        // Parameter numbering is shared with a nested INSERT ... SELECT, so both carry the same
        // count.
        w.Markers = Markers;
        if (w.Select) w.Select->Markers = Markers;
        ExpectEnd();
        return w;
    }

    // Names of tables, columns and indexes where no alias can stand: reserved words too.
    std::string AnyName(const char* what) {
        // Any word is taken here, reserved or not, because no alias can follow at these positions.
        if (Peek().Kind == Name || Peek().Kind == Word) return Take().Text;
        Fail(std::string("expected ") + what + " instead of " + Describe(Peek()));
    }

    int WholeNumber() {
        // At most nine digits, so stoi cannot overflow. Text such as "10.5" or "1e3" is rejected.
        if (Peek().Kind != Number || Peek().Text.size() > 9 ||
            Peek().Text.find_first_not_of("0123456789") != std::string::npos)
            Fail("expected a whole number instead of " + Describe(Peek()));
        return std::stoi(Take().Text);
    }

    void CreateTable(TJetWrite& w) {
        w.Kind = TJetWrite::TKind::CreateTable;
        // The table name is stored on the write and on its definition alike.
        w.Table = w.TableDef.Name = AnyName("a table name");
        Expect("(");
        do {
            if (AtConstraint())
                TableConstraint(w.TableDef);
            else
                ColumnDef(w.TableDef);
        } while (Accept(","));
        Expect(")");
    }

    bool AtConstraint() const { return IsWord("constraint") || IsWord("primary") || IsWord("unique"); }

    // [CONSTRAINT name] PRIMARY KEY | UNIQUE; the columns follow.
    TJetIndexDef ConstraintHead() {
        // Only an unnamed PRIMARY KEY gets a default name, "PrimaryKey". An unnamed UNIQUE is left
        // empty for the caller to name.
        TJetIndexDef index;
        if (Accept("constraint")) index.Name = AnyName("a constraint name");
        if (Accept("primary")) {
            Expect("key");
            index.Primary = true;
            if (index.Name.empty()) index.Name = "PrimaryKey";
        } else {
            Expect("unique");
            index.Unique = true;
        }
        return index;
    }

    void TableConstraint(TJetTableDef& table) {
        TJetIndexDef index = ConstraintHead();
        index.Columns = IndexColumns();
        // IndexColumns always returns at least one column, so an unnamed UNIQUE (a, b) is named
        // "a".
        if (index.Name.empty()) index.Name = index.Columns[0].Name;
        table.Indexes.push_back(std::move(index));
    }

    void ColumnDef(TJetTableDef& table) {
        TJetColumnDef c;
        c.Name = AnyName("a column name");
        std::string typeName = AnyName("a column type");
        // JetTypeOfName also reports whether the type is an auto-increment counter.
        if (!JetTypeOfName(typeName, c.Type, c.AutoIncrement))
            throw EUniError("Unknown column type " + LowerCase(typeName) + " of column " + c.Name +
                            " in: " + Sql);
        if (Accept("(")) {
            // DECIMAL(10,2) gives precision 10 and scale 2. DECIMAL(10) leaves b at -1, which
            // becomes scale 0. TEXT(50) gives size 50.
            int a = WholeNumber(), b = Accept(",") ? WholeNumber() : -1;
            Expect(")");
            if (c.Type == TJetType::Decimal)
                c.Precision = a, c.Scale = std::max(b, 0);
            else if (c.Type == TJetType::Text || c.Type == TJetType::Binary)
                c.Size = a;
            // COUNTER(seed, step) and sizes of other types are accepted and left to their defaults.
        }
        // NOT NULL, NULL, DEFAULT and inline constraints may appear in any order, and more than
        // once; the first other token ends the column.
        while (true) {
            if (Accept("not")) {
                Expect("null");
                c.NotNull = true;
            } else if (Accept("null")) {
            } else if (Accept("default")) {
                // Kept as written: the file stores the expression's text.
                size_t from = P;
                Expr();
                // The slice runs from the start of the first token to the end of the last one
                // consumed, so DEFAULT "a" & "b" stores exactly "a" & "b". Expr fails unless it
                // consumes a token, so P-1 is never before from.
                c.DefaultValue = Sql.substr(T[from].Pos, T[P - 1].End - T[from].Pos);
            } else if (AtConstraint()) {
                TJetIndexDef index = ConstraintHead();
                // An inline constraint covers only its own column, ascending, and is named after
                // that column unless CONSTRAINT gave it a name.
                if (index.Name.empty()) index.Name = c.Name;
                index.Columns = {{c.Name, true}};
                table.Indexes.push_back(std::move(index));
            } else {
                break;
            }
        }
        table.Columns.push_back(std::move(c));
    }

    std::vector<TJetIndexColumn> IndexColumns() {
        std::vector<TJetIndexColumn> columns;
        Expect("(");
        do {
            TJetIndexColumn c;
            c.Name = AnyName("a column name");
            // Each column is ascending unless DESC follows; ASC is accepted and changes nothing.
            if (Accept("desc"))
                c.Ascending = false;
            else
                Accept("asc");
            columns.push_back(std::move(c));
        } while (Accept(","));
        Expect(")");
        return columns;
    }

    void CreateIndex(TJetWrite& w) {
        w.Kind = TJetWrite::TKind::CreateIndex;
        // The options after WITH are not separated by commas. They repeat until the end of the
        // statement or a ";", so WITH PRIMARY DISALLOW NULL sets both flags.
        w.Index.Unique = Accept("unique");
        Expect("index");
        w.Index.Name = AnyName("an index name");
        Expect("on");
        w.Table = AnyName("a table name");
        w.Index.Columns = IndexColumns();
        if (!Accept("with")) return;
        do {
            if (Accept("primary"))
                w.Index.Primary = true;
            else if (Accept("disallow"))
                Expect("null"), w.Index.Required = true;
            else if (Accept("ignore"))
                Expect("null"), w.Index.IgnoreNulls = true;
            else
                Fail("expected PRIMARY, DISALLOW NULL or IGNORE NULL instead of " + Describe(Peek()));
        } while (Peek().Kind != End && !IsSymbol(";"));
    }

    void Insert(TJetWrite& w) {
        w.Kind = TJetWrite::TKind::Insert;
        Expect("into");
        w.Table = AnyName("a table name");
        if (Accept("(")) {
            do w.Columns.push_back(AnyName("a column name"));
            while (Accept(","));
            Expect(")");
        }
        // INSERT INTO t [(columns)] is followed either by a query, stored in Select, or by a
        // VALUES list.
        if (AtQuery()) {
            w.Select = std::make_shared<TJetQuery>();
            QueryBody(*w.Select);
            return;
        }
        Expect("values");
        Expect("(");
        do w.Values.push_back(Expr());
        while (Accept(","));
        Expect(")");
        // The count check applies only when a column list was given; without one, each value fills
        // the table's columns in order.
        if (!w.Columns.empty() && w.Columns.size() != w.Values.size())
            throw EUniError("Number of query values and destination fields are not the same: " + Sql);
    }

    // UPDATE sources SET [T.]column = value, ... [WHERE ...]
    void Update(TJetWrite& w) {
        w.Kind = TJetWrite::TKind::Update;
        Sources(w.From);
        Expect("set");
        do {
            std::string column = AnyName("a column name");
            if (Accept(".")) {
                // Every qualified column must name the same table, so SET a.x = 1, b.y = 2 fails.
                // An unqualified column leaves Target unchanged.
                if (!w.Target.empty() && !SameText(w.Target, column))
                    throw EUniError("An UPDATE can change the columns of one table only: " + Sql);
                w.Target = column;
                column = AnyName("a column name");
            }
            w.Columns.push_back(column);
            Expect("=");
            w.Values.push_back(Expr());
        } while (Accept(","));
        // SingleTable then checks Target against the sources and decides whether From is kept.
        if (Accept("where")) w.Where = Expr();
        SingleTable(w);
    }

    // DELETE [DISTINCTROW] [*|T.*] FROM sources [WHERE ...]
    void Delete(TJetWrite& w) {
        w.Kind = TJetWrite::TKind::Delete;
        // DISTINCTROW is accepted and ignored. A bare *, or FROM directly, leaves Target empty for
        // SingleTable to fill from a lone table.
        Accept("distinctrow");
        if (!Accept("*") && !IsWord("from")) {
            w.Target = AnyName("a table name");
            Expect(".");
            Expect("*");
        }
        Expect("from");
        Sources(w.From);
        if (Accept("where")) w.Where = Expr();
        SingleTable(w);
    }

    void Sources(std::vector<TJetSource>& from) {
        do from.push_back(Source());
        while (Accept(","));
    }

    // A table alone, without subqueries, changes row by row on its own; others keep their sources.
    void SingleTable(TJetWrite& w) {
        // The reference name is the alias if one was given, and otherwise the table name. A Target
        // may match either of them.
        bool alone = w.From.size() == 1 && w.From[0].Kind == TJetSource::TKind::Table;
        const std::string& name = alone ? (w.From[0].Alias.empty() ? w.From[0].Name : w.From[0].Alias) : "";
        if (alone && !w.Target.empty() && !SameText(w.Target, name) && !SameText(w.Target, w.From[0].Name))
            throw EUniError("Cannot find the table '" + w.Target + "' in: " + Sql);
        if (alone) {
            w.Table = w.From[0].Name;
            w.Target = name;
        }
        // From is cleared only for a lone table with no subquery in WHERE or in the values. In
        // every other case the source list stays with the write.
        bool subqueries = (w.Where && HasSubquery(*w.Where)) ||
                          std::any_of(w.Values.begin(), w.Values.end(),
                                      [](const TJetExprPtr& v) { return HasSubquery(*v); });
        if (alone && !subqueries) w.From.clear();
        // With several sources or a join, Target must come from T.* or from a qualified SET
        // column. For example, DELETE FROM a, b with no T.* fails here.
        if (w.Target.empty())
            throw EUniError(std::string(w.Kind == TJetWrite::TKind::Delete
                                            ? "Specify the table containing the records you want to delete"
                                            : "Name the table of the columns to update") +
                            ": " + Sql);
    }

    // Only Exists, In and Subquery nodes set Query. The recursion depth is bounded by MaxHeight.
    static bool HasSubquery(const TJetExpr& e) {
        if (e.Query) return true;
        return std::any_of(e.Args.begin(), e.Args.end(),
                           [](const TJetExprPtr& a) { return HasSubquery(*a); });
    }

    void QueryBody(TJetQuery& q) {
        if (IsWord("transform"))
            Crosstab(q);
        else
            Union(q);
    }

    // TRANSFORM value [AS name] SELECT ... PIVOT expr [IN (list)]. The value is parsed before the
    // SELECT it aggregates.
    void Crosstab(TJetQuery& q) {
        Take();
        q.Crosstab = std::make_shared<TJetCrosstab>();
        q.Crosstab->Value = Expr();
        if (Accept("as")) NameToken("a name");  // names the value in Access's designer only
        q.Parts.push_back(Select());
        Expect("pivot");
        // Below comparisons: the IN that follows lists the columns.
        q.Crosstab->Pivot = Concat();
        if (Accept("in")) {
            Expect("(");
            do q.Crosstab->In.push_back(Expr());
            while (Accept(","));
            Expect(")");
        }
    }

    // UnionAll gets one flag for each part after the first: true for UNION ALL, false for a plain
    // UNION.
    void Union(TJetQuery& q) {
        bool lastParenthesised = false;
        do {
            if (!q.Parts.empty()) q.UnionAll.push_back(Accept("all"));
            lastParenthesised = IsSymbol("(");
            q.Parts.push_back(lastParenthesised ? ParenthesisedPart()
                              : IsWord("table") ? WholeTable()
                                                : Select());
        } while (Accept("union"));
        // The ORDER BY after the last part orders the whole union.
        if (q.Parts.size() > 1 && !lastParenthesised) q.OrderBy = std::move(q.Parts.back().OrderBy);
        // The last part may be parenthesised, or a TABLE part, which reads no ORDER BY of its own;
        // in either case a following ORDER BY is read here for the whole union. With a single
        // part, the ORDER BY stays with that SELECT.
        if (q.Parts.size() > 1 && (IsWord("order"))) {
            Take();
            Expect("by");
            OrderList(q.OrderBy);
        }
    }

    // A parenthesised part may hold only one SELECT; a UNION inside parentheses is rejected.
    TJetSelect ParenthesisedPart() {
        TDepth depth(*this);
        Expect("(");
        TJetQuery inner;
        Union(inner);
        Expect(")");
        if (inner.Parts.size() != 1) Fail("nested UNION");
        if (!inner.OrderBy.empty()) inner.Parts[0].OrderBy = std::move(inner.OrderBy);
        return std::move(inner.Parts[0]);
    }

    // TABLE name: every row and column of a table, as SELECT * FROM name.
    TJetSelect WholeTable() {
        Take();
        TJetSelect s;
        // The star item has no qualifier and no alias, which gives the same tree as SELECT * FROM
        // name.
        s.Items.push_back({JetNode(TKind::Star), ""});
        s.From.emplace_back().Name = NameToken("a table name");
        return s;
    }

    TJetSelect Select() {
        Expect("select");
        // The permission is used up by the first SELECT, so later union parts and subqueries
        // cannot use INTO.
        bool mayInto = std::exchange(IntoAllowed, false);
        TJetSelect s;
        if (Accept("distinct"))
            s.Distinct = true;
        else if (Accept("distinctrow"))
            s.DistinctRow = true;
        else
            Accept("all");
        if (Accept("top")) {
            // TOP needs digits only. More than 15 digits are clamped to 999999999999999 instead of
            // overflowing stoll, and PERCENT may follow.
            if (Peek().Kind != Number || Peek().Text.find_first_not_of("0123456789") != std::string::npos)
                Fail("TOP needs a whole number");
            std::string n = Take().Text;
            s.Top = n.size() > 15 ? 999999999999999LL : std::stoll(n);
            s.Percent = Accept("percent");
        }
        do s.Items.push_back(Item());
        while (Accept(","));
        if (IsWord("into")) {
            if (!mayInto) Unsupported("select into");
            Take();
            s.Into = AnyName("a table name");
            if (IsWord("in")) Unsupported("select into ... in");
        }
        // The clauses are read in a fixed order: items, INTO, FROM, WHERE, GROUP BY, HAVING, ORDER
        // BY. A clause out of that order is left for ExpectEnd to reject.
        if (Accept("from")) {
            do s.From.push_back(Source());
            while (Accept(","));
        }
        if (Accept("where")) s.Where = Expr();
        if (Accept("group")) {
            Expect("by");
            do s.GroupBy.push_back(Expr());
            while (Accept(","));
        }
        if (Accept("having")) s.Having = Expr();
        if (Accept("order")) {
            Expect("by");
            OrderList(s.OrderBy);
        }
        return s;
    }

    void OrderList(std::vector<TJetOrder>& out) {
        do {
            TJetOrder o;
            o.Expr = Expr();
            // Each key is ascending unless DESC follows.
            if (Accept("desc"))
                o.Desc = true;
            else
                Accept("asc");
            out.push_back(std::move(o));
        } while (Accept(","));
    }

    TJetItem Item() {
        TJetItem item;
        if (Accept("*")) {
            item.Expr = JetNode(TKind::Star);
            return item;
        }
        item.Expr = Expr();
        // An item alias may be a quoted text as well as a name.
        if (Accept("as")) item.Alias = Peek().Kind == Text ? Take().Text : NameToken("a column name");
        return item;
    }

    std::string OptionalAlias() {
        if (Accept("as")) return Peek().Kind == Text ? Take().Text : NameToken("an alias");
        // Without AS, an alias must be an unreserved word, so in FROM t WHERE the WHERE is not
        // taken as an alias. The result is empty when no alias follows.
        if (Peek().Kind == Name || (Peek().Kind == Word && !Reserved().count(LowerCase(Peek().Text))))
            return Take().Text;
        return "";
    }

    // Joins nest to the left: a INNER JOIN b ON x LEFT JOIN c ON y becomes Join(Join(a, b), c). A
    // bare JOIN is inner, OUTER is optional after LEFT or RIGHT, and every join needs ON.
    TJetSource Source() {
        TJetSource left = SourcePrimary();
        while (true) {
            std::string type;
            if (IsWord("inner"))
                type = "inner";
            else if (IsWord("left"))
                type = "left";
            else if (IsWord("right"))
                type = "right";
            else if (IsWord("join"))
                type = "inner";
            else
                break;
            if (!IsWord("join")) {
                Take();
                Accept("outer");
            }
            Expect("join");
            auto join = TJetSource{};
            join.Kind = TJetSource::TKind::Join;
            join.JoinType = type;
            join.Left = std::make_unique<TJetSource>(std::move(left));
            join.Right = std::make_unique<TJetSource>(SourcePrimary());
            Expect("on");
            join.On = Expr();
            left = std::move(join);
        }
        return left;
    }

    TJetSource SourcePrimary() {
        TDepth depth(*this);
        TJetSource s;
        // After "(" comes either a subquery, which may take an alias, or a bracketed source such
        // as (a INNER JOIN b ON x), which is returned without an alias.
        if (Accept("(")) {
            if (AtQuery()) {
                s.Kind = TJetSource::TKind::Query;
                s.Query = std::make_shared<TJetQuery>();
                QueryBody(*s.Query);
                Expect(")");
                s.Alias = OptionalAlias();
                return s;
            }
            s = Source();
            Expect(")");
            return s;
        }
        s.Name = NameToken("a table name");
        while (Accept(".")) s.Name = NameToken("a table name");  // an owner or database part is not used
        s.Alias = OptionalAlias();
        return s;
    }

    // ---- expressions, loosest first

    TJetExprPtr Expr() {
        // Every expression, including the nested ones in parentheses, lists and calls, adds a
        // depth level here.
        TDepth depth(*this);
        return Logical(0);
    }

    // Levels 0 to 4 go from loosest to tightest: IMP, EQV, XOR, OR, AND. Level 5 continues at Not.
    // Each level folds to the left, so a OR b OR c becomes or(or(a, b), c).
    TJetExprPtr Logical(int level) {
        static const char* const ops[] = {"imp", "eqv", "xor", "or", "and"};
        if (level == 5) return Not();
        TJetExprPtr left = Logical(level + 1);
        while (IsWord(ops[level])) {
            Take();
            left = Binary(ops[level], std::move(left), Logical(level + 1));
        }
        return left;
    }

    // NOT NOT x nests one unary node for each NOT, and each one counts toward the depth limit.
    TJetExprPtr Not() {
        if (!IsWord("not")) return Comparison();
        TDepth depth(*this);
        Take();
        auto e = JetNode(TKind::Unary, "not");
        AddArg(*e, Not());
        return e;
    }

    // Comparisons fold to the left, so a = b = c becomes =(=(a, b), c), and != is stored as <>.
    // NOT is consumed here only when LIKE, IN or BETWEEN follows it: a NOT LIKE 'x*' becomes a
    // Like node with Negated set. Otherwise NOT is left for the caller.
    TJetExprPtr Comparison() {
        TJetExprPtr left = Concat();
        while (true) {
            static const char* const ops[] = {"=", "<>", "<", ">", "<=", ">=", "!="};
            bool matched = false;
            for (const char* op : ops)
                if (IsSymbol(op)) {
                    Take();
                    left = Binary(std::string(op) == "!=" ? "<>" : op, std::move(left), ComparedValue());
                    matched = true;
                    break;
                }
            if (matched) continue;
            bool negated = IsWord("not") && (IsWord("like", 1) || IsWord("in", 1) || IsWord("between", 1));
            if (negated) Take();
            if (Accept("like"))
                left = Postfix(TKind::Like, negated, std::move(left), Concat());
            else if (Accept("between")) {
                // The bounds of BETWEEN are read with Concat, so the AND between them is not taken
                // as a logical AND.
                auto e = Postfix(TKind::Between, negated, std::move(left), Concat());
                Expect("and");
                AddArg(*e, Concat());
                left = std::move(e);
            } else if (Accept("in"))
                left = InList(negated, std::move(left));
            else if (Accept("is")) {
                bool isNot = Accept("not");
                Expect("null");
                left = Postfix(TKind::IsNull, isNot, std::move(left), nullptr);
            } else
                break;
        }
        return left;
    }

    // The right side of a comparison: a value, or ANY, SOME or ALL (subquery): a Subquery node whose
    // Text is "any" or "all".
    TJetExprPtr ComparedValue() {
        // ANY, SOME and ALL count only when "(" follows; otherwise the right side is an ordinary
        // value. SOME is stored as "any".
        bool any = IsWord("any") || IsWord("some");
        if ((!any && !IsWord("all")) || !IsSymbol("(", 1)) return Concat();
        TDepth depth(*this);
        Take();
        Expect("(");
        auto e = JetNode(TKind::Subquery, any ? "any" : "all");
        e->Query = std::make_shared<TJetQuery>();
        Union(*e->Query);
        Expect(")");
        return e;
    }

    // b is null for IS NULL and for IN, whose list is added afterwards.
    static TJetExprPtr Postfix(TKind kind, bool negated, TJetExprPtr a, TJetExprPtr b) {
        auto e = JetNode(kind);
        e->Negated = negated;
        AddArg(*e, std::move(a));
        if (b) AddArg(*e, std::move(b));
        return e;
    }

    TJetExprPtr InList(bool negated, TJetExprPtr left) {
        TDepth depth(*this);
        auto e = Postfix(TKind::In, negated, std::move(left), nullptr);
        Expect("(");
        // A list opening with SELECT becomes a subquery. Any other list is added as extra
        // arguments after the tested value.
        if (IsWord("select")) {
            e->Query = std::make_shared<TJetQuery>();
            Union(*e->Query);
        } else {
            do AddArg(*e, Expr());
            while (Accept(","));
        }
        Expect(")");
        return e;
    }

    // & binds looser than + and -: 1 + 2 & 3 is "33".
    TJetExprPtr Concat() {
        TJetExprPtr left = Additive();
        while (Accept("&")) left = Binary("&", std::move(left), Additive());
        return left;
    }

    // MOD binds tighter than + and -, so 10 - 7 mod 4 is 10 - 3, which is 7.
    TJetExprPtr Additive() {
        TJetExprPtr left = Modulo();
        while (IsSymbol("+") || IsSymbol("-")) {
            std::string op = Take().Text;
            left = Binary(op, std::move(left), Modulo());
        }
        return left;
    }

    TJetExprPtr Modulo() {
        TJetExprPtr left = IntDivide();
        while (Accept("mod")) left = Binary("mod", std::move(left), IntDivide());
        return left;
    }

    TJetExprPtr IntDivide() {
        TJetExprPtr left = Multiplicative();
        while (Accept("\\")) left = Binary("\\", std::move(left), Multiplicative());
        return left;
    }

    TJetExprPtr Multiplicative() {
        TJetExprPtr left = Negation();
        while (IsSymbol("*") || IsSymbol("/")) {
            std::string op = Take().Text;
            left = Binary(op, std::move(left), Negation());
        }
        return left;
    }

    // Negation binds looser than ^: -2^2 is -4.
    TJetExprPtr Negation() {
        if (!IsSymbol("-") && !IsSymbol("+")) return Power();
        TDepth depth(*this);
        // The node's text is the sign itself, "-" or "+". Repeated signs nest one unary node each.
        auto e = JetNode(TKind::Unary, Take().Text);
        AddArg(*e, Negation());
        return e;
    }

    // ^ folds to the left, so 2^3^2 is (2^3)^2, which is 64. Its right side may carry its own
    // sign: 2^-1 becomes ^(2, -(1)).
    TJetExprPtr Power() {
        TJetExprPtr left = Primary();
        while (Accept("^")) {
            TDepth depth(*this);
            TJetExprPtr right = IsSymbol("-") || IsSymbol("+") ? Negation() : Primary();
            left = Binary("^", std::move(left), std::move(right));
        }
        return left;
    }

    TJetExprPtr Primary() {
        TDepth depth(*this);
        const TJetToken& t = Peek();
        switch (t.Kind) {
            case Number:
                return JetNode(TKind::Number, Take().Text);
            case Text:
                return JetNode(TKind::Text, Take().Text);
            case Param: {
                // As SQLite numbers them: a bare ? follows the highest number so far.
                std::string digits = Take().Text;
                // A bare ? takes the number after the highest seen so far: ?, then ?3, then ?
                // gives 1, 3 and 4. More than five digits map to 0, which is out of range and
                // fails.
                int n = digits.empty() ? Markers + 1 : (digits.size() > 5 ? 0 : std::stoi(digits));
                if (n < 1 || n > 32766) Fail("bad parameter number");
                Markers = std::max(Markers, n);
                return JetNode(TKind::Param, std::to_string(n));
            }
            case Date: {
                std::string iso;
                // The date token is checked and converted to ISO text before it is consumed, so an
                // error still points at the date.
                if (!ParseJetDateLiteral(t.Text, iso)) Fail("bad date #" + t.Text + "#");
                Take();
                return JetNode(TKind::Date, iso);
            }
            case Name:
                return ColumnRef();
            case Word:
                return WordPrimary();
            case Symbol:
                if (Accept("(")) {
                    if (AtQuery()) {
                        auto e = JetNode(TKind::Subquery);
                        e->Query = std::make_shared<TJetQuery>();
                        QueryBody(*e->Query);
                        Expect(")");
                        return e;
                    }
                    // Parentheses around an expression only group it; they add no node to the
                    // tree.
                    TJetExprPtr inner = Expr();
                    Expect(")");
                    return inner;
                }
                break;
            case End:
                break;
        }
        Fail("expected an expression instead of " + Describe(t));
    }

    TJetExprPtr WordPrimary() {
        std::string lower = LowerCase(Peek().Text);
        if (lower == "null") return Take(), JetNode(TKind::Null);
        // True values are stored as "-1" and false values as "0".
        if (lower == "true" || lower == "yes" || lower == "on") return Take(), JetNode(TKind::Bool, "-1");
        if (lower == "false" || lower == "no" || lower == "off") return Take(), JetNode(TKind::Bool, "0");
        if (lower == "exists") {
            Take();
            Expect("(");
            auto e = JetNode(TKind::Exists);
            e->Query = std::make_shared<TJetQuery>();
            Union(*e->Query);
            Expect(")");
            return e;
        }
        // A call is recognised before the reserved-word check, so LEFT(s, 2) is a function even
        // though LEFT is reserved. Any other reserved word fails here.
        if (IsSymbol("(", 1)) return Call();
        if (Reserved().count(lower)) Fail("expected an expression instead of " + Describe(Peek()));
        return ColumnRef();
    }

    TJetExprPtr Call() {
        // The function name is kept as written. COUNT(*) gets a single Star argument, and empty
        // parentheses give a call with no arguments.
        auto e = JetNode(TKind::Call, Take().Text);
        Expect("(");
        if (Accept("*")) {
            AddArg(*e, JetNode(TKind::Star));
        } else if (!IsSymbol(")")) {
            if (Accept("distinct")) e->Distinct = true;
            do AddArg(*e, Expr());
            while (Accept(","));
        }
        Expect(")");
        return e;
    }

    // name, table.name, table!name, table.*
    TJetExprPtr ColumnRef() {
        std::string name = Take().Text;
        // t.x and t!x both give Column x with qualifier t. db.t.x gives Column x with qualifier
        // "db.t". t.* gives a Star qualified by t.
        if (!IsSymbol(".") && !IsSymbol("!")) return JetNode(TKind::Column, name);
        std::string qualifier = name;
        while (Accept(".") || Accept("!")) {
            if (Accept("*")) {
                auto star = JetNode(TKind::Star);
                star->Qualifier = qualifier;
                return star;
            }
            if (Peek().Kind != Name && Peek().Kind != Word) Fail("expected a column name");
            if (!name.empty() && qualifier != name) qualifier += "." + name;
            name = Take().Text;
        }
        auto e = JetNode(TKind::Column, name);
        e->Qualifier = qualifier;
        return e;
    }

    // The statement text; positions in tokens are offsets into it.
    const std::string& Sql;
    const std::string& File;
    // The tokens from JetTokens. Peek and Take rely on at least one token being present.
    std::vector<TJetToken> T;
    // Index of the next token to read.
    size_t P = 0;
    // The current nesting, raised and lowered by TDepth.
    int Depth = 0;
    // The highest parameter number seen so far, which also numbers the next bare ?.
    int Markers = 0;
    bool IntoAllowed = false;  // the first SELECT of a statement may make a table
};

}  // namespace

TJetQuery ParseJetQuery(const std::string& sql, const std::string& fileName) {
    // A fresh parser is used for each call, so no cursor, depth or marker count carries over
    // between statements.
    return TParser(sql, fileName).Query();
}

TJetStatement ParseJetStatement(const std::string& sql, const std::string& fileName) {
    // The same as ParseJetQuery, but writers and SELECT ... INTO are accepted too.
    return TParser(sql, fileName).Statement();
}
