#include "platform/access/UJetWriteSql.h"

#include <sqlite3.h>

#include <cctype>

#include "platform/access/UAccessSqlEngine.h"
#include "platform/access/UAccessValue.h"
#include "platform/access/UJetFunctions.h"
#include "platform/access/UJetSql.h"
#include "platform/access/jet/UJetDatabase.h"
#include "platform/os/UTextUtil.h"

namespace {

// The first word, lower case.
std::string FirstWord(const std::string& sql) {
    size_t i = 0;
    while (i < sql.size() && (std::isspace(static_cast<unsigned char>(sql[i])) || sql[i] == '(')) ++i;
    size_t start = i;
    while (i < sql.size() && IsJetNameChar(sql[i])) ++i;
    return LowerCase(sql.substr(start, i - start));
}

// End of the quoted part that starts at i (a '...', "...", [...] or #...#), just past its closer.
size_t QuotedEnd(const std::string& s, size_t i) {
    char close = s[i] == '[' ? ']' : s[i];
    for (size_t j = i + 1; j < s.size(); ++j) {
        if (s[j] != close) continue;
        if ((close == '\'' || close == '"') && j + 1 < s.size() && s[j + 1] == close) { ++j; continue; }
        return j + 1;
    }
    throw EUniError("Syntax error: unterminated " + std::string(1, s[i]) + " in " + s);
}

// "?" markers become "?1", "?2", ... so that expressions keep their numbers when taken apart.
std::string NumberParams(const std::string& sql, int& count) {
    std::string out;
    count = 0;
    for (size_t i = 0; i < sql.size();) {
        char c = sql[i];
        if (c == '\'' || c == '"' || c == '[' || c == '#') {
            size_t end = QuotedEnd(sql, i);
            out.append(sql, i, end - i);
            i = end;
        } else {
            out += c;
            if (c == '?') out += std::to_string(++count);
            ++i;
        }
    }
    return out;
}

enum class TTok { Word, Name, String, Number, Param, Other, End };

struct TToken {
    TTok Kind;
    std::string Text;  // a word, a name without brackets, a text without quotes, a character
    size_t Begin = 0, End = 0;
};

std::vector<TToken> Tokens(const std::string& s) {
    std::vector<TToken> out;
    for (size_t i = 0; i < s.size();) {
        char c = s[i];
        size_t start = i;
        if (std::isspace(static_cast<unsigned char>(c))) { ++i; continue; }
        if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            size_t nl = s.find('\n', i);
            i = nl == std::string::npos ? s.size() : nl;
            continue;
        }
        TToken t{TTok::Other, std::string(1, c)};
        if (c == '[' || c == '\'' || c == '"') {
            i = QuotedEnd(s, i);
            t.Kind = c == '[' ? TTok::Name : TTok::String;
            t.Text = s.substr(start + 1, i - start - 2);
            if (c != '[') t.Text = ReplaceAll(t.Text, std::string(2, c), std::string(1, c));
        } else if (c == '#') {
            i = QuotedEnd(s, i);
            t.Text = s.substr(start, i - start);
        } else if (IsJetNameStart(c)) {
            while (i < s.size() && IsJetNameChar(s[i])) ++i;
            t.Kind = TTok::Word;
            t.Text = s.substr(start, i - start);
        } else if (std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '.')) ++i;
            t.Kind = TTok::Number;
            t.Text = s.substr(start, i - start);
        } else if (c == '?') {
            ++i;
            while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
            t.Kind = TTok::Param;
            t.Text = s.substr(start + 1, i - start - 1);
        } else {
            ++i;
        }
        t.Begin = start;
        t.End = i;
        out.push_back(std::move(t));
    }
    out.push_back({TTok::End, "", s.size(), s.size()});
    return out;
}

std::string QuoteName(const std::string& name) { return "[" + name + "]"; }

struct TTypeName {
    const char* Name;
    TJetType Type;
    bool Counter;
};

const TTypeName TypeNames[] = {
    {"text", TJetType::Text, false},        {"varchar", TJetType::Text, false},     {"char", TJetType::Text, false},
    {"nvarchar", TJetType::Text, false},    {"nchar", TJetType::Text, false},       {"character", TJetType::Text, false},
    {"string", TJetType::Text, false},      {"alphanumeric", TJetType::Text, false},
    {"memo", TJetType::Memo, false},        {"longtext", TJetType::Memo, false},    {"longchar", TJetType::Memo, false},
    {"note", TJetType::Memo, false},        {"ntext", TJetType::Memo, false},
    {"byte", TJetType::Byte, false},        {"tinyint", TJetType::Byte, false},     {"integer1", TJetType::Byte, false},
    {"short", TJetType::Short, false},      {"smallint", TJetType::Short, false},   {"integer2", TJetType::Short, false},
    {"long", TJetType::Long, false},        {"integer", TJetType::Long, false},     {"int", TJetType::Long, false},
    {"integer4", TJetType::Long, false},
    {"counter", TJetType::Long, true},      {"autoincrement", TJetType::Long, true}, {"identity", TJetType::Long, true},
    {"single", TJetType::Single, false},    {"real", TJetType::Single, false},      {"float4", TJetType::Single, false},
    {"ieeesingle", TJetType::Single, false},
    {"double", TJetType::Double, false},    {"float", TJetType::Double, false},     {"float8", TJetType::Double, false},
    {"number", TJetType::Double, false},    {"numeric", TJetType::Decimal, false},  {"ieeedouble", TJetType::Double, false},
    {"currency", TJetType::Currency, false}, {"money", TJetType::Currency, false},
    {"decimal", TJetType::Decimal, false},  {"dec", TJetType::Decimal, false},
    {"datetime", TJetType::DateTime, false}, {"date", TJetType::DateTime, false},   {"time", TJetType::DateTime, false},
    {"timestamp", TJetType::DateTime, false},
    {"yesno", TJetType::Boolean, false},    {"bit", TJetType::Boolean, false},      {"logical", TJetType::Boolean, false},
    {"logical1", TJetType::Boolean, false}, {"boolean", TJetType::Boolean, false},
    {"oleobject", TJetType::OleObject, false}, {"longbinary", TJetType::OleObject, false},
    {"general", TJetType::OleObject, false}, {"image", TJetType::OleObject, false},
    {"binary", TJetType::Binary, false},    {"varbinary", TJetType::Binary, false},
    {"guid", TJetType::Guid, false},        {"uniqueidentifier", TJetType::Guid, false},
};

// ---- values between the layer, SQLite and the writer

// An Access date text ("2001-01-31 10:20:30", "1/31/2001") in the writer's form; other texts as given.
std::string DateText(const std::string& text) {
    std::string iso;
    return ParseJetDateLiteral(text, iso) ? iso : text;
}

TJetValue ParamToJet(const TDalParam& p, TJetType column) {
    const TDalValue& v = p.Value;
    switch (v.Kind) {
        case TDalValueKind::Null: return std::monostate{};
        case TDalValueKind::Integer:
            if (p.DataType == TFieldType::ftBoolean || column == TJetType::Boolean) return v.Int != 0;
            return static_cast<std::int64_t>(v.Int);
        case TDalValueKind::Double: return v.Dbl;
        case TDalValueKind::Decimal: return v.Data;
        case TDalValueKind::DateTime:
            if (column == TJetType::DateTime) return DateTimeToAccessDate(v.DateTime);
            return DalDateTimeText(v.DateTime);
        case TDalValueKind::Text: return column == TJetType::DateTime ? DateText(v.Data) : v.Data;
        case TDalValueKind::Bytes: return TJetBytes(v.Data.begin(), v.Data.end());
    }
    return std::monostate{};
}

TJetValue SqliteToJet(sqlite3_stmt* stmt, int i, TJetType column) {
    switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_NULL: return std::monostate{};
        case SQLITE_INTEGER: {
            sqlite3_int64 x = sqlite3_column_int64(stmt, i);
            if (column == TJetType::Boolean) return x != 0;
            return static_cast<std::int64_t>(x);
        }
        case SQLITE_FLOAT: return sqlite3_column_double(stmt, i);
        case SQLITE_BLOB: {
            const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, i));
            return TJetBytes(p, p + sqlite3_column_bytes(stmt, i));
        }
        default: {
            std::string text(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)), static_cast<size_t>(sqlite3_column_bytes(stmt, i)));
            return column == TJetType::DateTime ? DateText(text) : text;
        }
    }
}

// A stored value as the read side shows it to SQLite: True is -1, dates are text, exact numbers
// are REAL while that is exact.
void BindJet(sqlite3_stmt* stmt, int index, const TJetValue& v, TJetType column) {
    if (IsNull(v)) {
        sqlite3_bind_null(stmt, index);
    } else if (auto b = std::get_if<bool>(&v)) {
        sqlite3_bind_int64(stmt, index, *b ? -1 : 0);
    } else if (auto i = std::get_if<std::int64_t>(&v)) {
        sqlite3_bind_int64(stmt, index, *i);
    } else if (auto d = std::get_if<double>(&v)) {
        TDalDateTime dt;
        if (column == TJetType::DateTime && AccessDateToDateTime(*d, dt)) {
            std::string text = DalDateTimeText(dt);
            sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_double(stmt, index, *d);
        }
    } else if (auto s = std::get_if<std::string>(&v)) {
        if (column == TJetType::Currency || column == TJetType::Decimal) {
            BindDecimalText(stmt, index, *s);
        } else {
            sqlite3_bind_text(stmt, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
        }
    } else if (auto bytes = std::get_if<TJetBytes>(&v)) {
        sqlite3_bind_blob(stmt, index, bytes->data(), static_cast<int>(bytes->size()), SQLITE_TRANSIENT);
    }
}

// The scratch SQLite database with the Jet functions in which write statements evaluate their
// expressions: opened once per process, since opening it and registering the functions costs more
// than a one-row INSERT. SQLite serialises its use across threads.
sqlite3* ScratchDb() {
    struct THolder {
        sqlite3* Db = nullptr;
        THolder() {
            if (sqlite3_open_v2(":memory:", &Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
                SQLITE_OK) {
                sqlite3_close(Db);
                throw EUniError("Cannot start the SQL engine for an Access write");
            }
            RegisterJetFunctions(Db);
        }
        ~THolder() { sqlite3_close_v2(Db); }  // waits for statements still alive at exit
    };
    static THolder holder;
    return holder.Db;
}

// The one statement that evaluates a write statement's expressions.
class TEvaluator {
public:
    TEvaluator() = default;
    ~TEvaluator() { sqlite3_finalize(FStmt); }
    TEvaluator(const TEvaluator&) = delete;
    TEvaluator& operator=(const TEvaluator&) = delete;

    // statement: the user's statement, for messages.
    void Prepare(const std::string& jetSelect, const std::string& fileName, const std::string& statement) {
        sqlite3_finalize(FStmt);
        FStmt = nullptr;
        std::string sql;
        try {
            sql = RewriteJetSql(jetSelect, fileName);
        } catch (const EUniError& e) {
            throw EUniError(std::string(e.what()) + " in: " + statement);
        }
        FDb = ScratchDb();
        if (sqlite3_prepare_v2(FDb, sql.c_str(), -1, &FStmt, nullptr) != SQLITE_OK)
            throw EUniError(std::string(sqlite3_errmsg(FDb)) + " in: " + statement);
    }
    void Clear() {
        sqlite3_finalize(FStmt);
        FStmt = nullptr;
    }
    sqlite3_stmt* Stmt() const { return FStmt; }

    // Runs the statement for the values bound now; the caller reads the row, then calls Reset.
    void Step() {
        if (sqlite3_step(FStmt) != SQLITE_ROW) throw EUniError(sqlite3_errmsg(FDb));
    }
    void Reset() { sqlite3_reset(FStmt); }
    bool IsTrue(int i) const {
        return sqlite3_column_type(FStmt, i) != SQLITE_NULL && sqlite3_column_double(FStmt, i) != 0;
    }

private:
    sqlite3* FDb = nullptr;
    sqlite3_stmt* FStmt = nullptr;
};

enum class TKind { CreateTable, CreateIndex, DropTable, Insert, Update, Delete };

}  // namespace

bool IsJetWriteStatement(const std::string& sql) {
    static const char* writers[] = {"insert", "update", "delete", "create", "drop", "alter", "grant", "revoke"};
    std::string first = FirstWord(sql);
    for (const char* w : writers)
        if (first == w) return true;
    return false;
}

struct TJetWriteStatement::TImpl {
    std::string File, Original, Sql, Statement;  // Sql: Original with numbered markers
    std::vector<TToken> T;
    size_t P = 0;
    int ParamCount = 0;
    TKind Kind = TKind::Insert;

    std::string Table;
    TJetTableDef TableDef;              // CREATE TABLE
    TJetIndexDef Index;                 // CREATE INDEX
    std::vector<std::string> Columns;   // INSERT: named columns (none: all); UPDATE: SET columns
    std::vector<std::string> Exprs;     // their values (Jet text)
    std::string Where;                  // Jet text; empty: every row

    // Resolved against the table for one schema version.
    int PreparedVersion = -1;
    std::vector<TJetColumnDef> Described;
    std::vector<size_t> Target;         // per expression: its column in Described
    std::vector<int> DirectParam;       // INSERT: the parameter a bare marker names, else -1
    std::vector<int> EvalColumn;        // INSERT: the evaluator's result column, else -1
    std::vector<std::string> InsertNames;  // INSERT: the column each expression fills
    TEvaluator Eval;

    // ---- parsing

    const TToken& Peek() const { return T[P]; }
    bool IsWord(const char* word, size_t at) const { return T[at].Kind == TTok::Word && SameText(T[at].Text, word); }
    bool IsWord(const char* word) const { return IsWord(word, P); }
    bool IsChar(char c) const { return T[P].Kind == TTok::Other && T[P].Text[0] == c; }
    bool TakeWord(const char* word) {
        if (!IsWord(word)) return false;
        ++P;
        return true;
    }
    bool TakeChar(char c) {
        if (!IsChar(c)) return false;
        ++P;
        return true;
    }
    [[noreturn]] void SyntaxError() const {
        throw EUniError("Syntax error in " + Statement + " statement: " + Original);
    }
    void ExpectWord(const char* word) {
        if (!TakeWord(word)) SyntaxError();
    }
    void ExpectChar(char c) {
        if (!TakeChar(c)) SyntaxError();
    }
    std::string Name() {
        if (Peek().Kind != TTok::Word && Peek().Kind != TTok::Name) SyntaxError();
        return T[P++].Text;
    }
    int Number() {
        if (Peek().Kind != TTok::Number) SyntaxError();
        return std::atoi(T[P++].Text.c_str());
    }
    std::string TextOf(size_t from, size_t to) const {
        return from >= to ? "" : Sql.substr(T[from].Begin, T[to - 1].End - T[from].Begin);
    }
    // The source text up to a ",", ")" or ";" outside parentheses, a stop word outside
    // parentheses, or the end.
    std::string Expression(std::initializer_list<const char*> stopWords = {}) {
        size_t from = P;
        int depth = 0;
        for (; Peek().Kind != TTok::End; ++P) {
            if (depth == 0 && (IsChar(',') || IsChar(')') || IsChar(';'))) break;
            bool stop = false;
            for (const char* w : stopWords) stop = stop || (depth == 0 && IsWord(w));
            if (stop) break;
            if (IsChar('(')) ++depth;
            if (IsChar(')')) --depth;
        }
        if (from == P) SyntaxError();
        return TextOf(from, P);
    }
    void ExpectEnd() {
        TakeChar(';');
        if (Peek().Kind != TTok::End) SyntaxError();
    }
    std::vector<TJetIndexColumn> IndexColumns() {
        std::vector<TJetIndexColumn> columns;
        ExpectChar('(');
        do {
            TJetIndexColumn c;
            c.Name = Name();
            if (TakeWord("desc")) c.Ascending = false;
            else TakeWord("asc");
            columns.push_back(c);
        } while (TakeChar(','));
        ExpectChar(')');
        return columns;
    }

    void Parse() {
        std::string first = LowerCase(Name());
        if (first == "create") {
            if (TakeWord("table")) return ParseCreateTable();
            return ParseCreateIndex();
        }
        if (first == "drop") {
            Statement = "DROP TABLE";
            ExpectWord("table");
            Kind = TKind::DropTable;
            Table = Name();
            return ExpectEnd();
        }
        if (first == "insert") return ParseInsert();
        if (first == "update") return ParseUpdate();
        if (first == "delete") return ParseDelete();
        throw EUniError("Cannot run " + UpperCase(first) + " on Access database " + File + ": the statement is not supported");
    }

    void ParseCreateTable() {
        Statement = "CREATE TABLE";
        Kind = TKind::CreateTable;
        TableDef.Name = Table = Name();
        ExpectChar('(');
        do {
            if (IsWord("constraint") || IsWord("primary") || IsWord("unique")) TableConstraint();
            else ColumnDef();
        } while (TakeChar(','));
        ExpectChar(')');
        ExpectEnd();
    }

    // [CONSTRAINT name] PRIMARY KEY | UNIQUE; the columns follow.
    TJetIndexDef ConstraintHead(const std::string& defaultName) {
        TJetIndexDef index;
        index.Name = TakeWord("constraint") ? Name() : defaultName;
        if (TakeWord("primary")) {
            ExpectWord("key");
            index.Primary = true;
            if (index.Name.empty()) index.Name = "PrimaryKey";
        } else {
            ExpectWord("unique");
            index.Unique = true;
        }
        return index;
    }

    void TableConstraint() {
        TJetIndexDef index = ConstraintHead("");
        index.Columns = IndexColumns();
        if (index.Name.empty()) index.Name = index.Columns[0].Name;
        TableDef.Indexes.push_back(index);
    }

    void ColumnDef() {
        TJetColumnDef c;
        c.Name = Name();
        std::string typeName = LowerCase(Name());
        const TTypeName* type = nullptr;
        for (const TTypeName& t : TypeNames)
            if (typeName == t.Name) type = &t;
        if (!type) throw EUniError("Unknown column type " + typeName + " of column " + c.Name + " in: " + Original);
        c.Type = type->Type;
        c.AutoIncrement = type->Counter;
        if (TakeChar('(')) {
            int a = Number(), b = TakeChar(',') ? Number() : -1;
            ExpectChar(')');
            if (c.Type == TJetType::Decimal) c.Precision = a, c.Scale = b < 0 ? 0 : b;
            else if (c.Type == TJetType::Text || c.Type == TJetType::Binary) c.Size = a;
            // COUNTER(seed, step) and sizes of other types are accepted and left to their defaults.
        }
        for (;;) {
            if (TakeWord("not")) {
                ExpectWord("null");
                c.NotNull = true;
            } else if (TakeWord("null")) {
            } else if (TakeWord("default")) {
                c.DefaultValue = Expression({"not", "null", "primary", "unique", "constraint"});
            } else if (IsWord("primary") || IsWord("unique") || IsWord("constraint")) {
                TJetIndexDef index = ConstraintHead("");
                if (index.Name.empty()) index.Name = c.Name;
                index.Columns = {{c.Name, true}};
                TableDef.Indexes.push_back(index);
            } else {
                break;
            }
        }
        TableDef.Columns.push_back(c);
    }

    void ParseCreateIndex() {
        Statement = "CREATE INDEX";
        Kind = TKind::CreateIndex;
        Index.Unique = TakeWord("unique");
        ExpectWord("index");
        Index.Name = Name();
        ExpectWord("on");
        Table = Name();
        Index.Columns = IndexColumns();
        if (TakeWord("with")) {
            do {
                if (TakeWord("primary")) Index.Primary = true;
                else if (TakeWord("disallow")) ExpectWord("null"), Index.Required = true;
                else if (TakeWord("ignore")) ExpectWord("null"), Index.IgnoreNulls = true;
                else SyntaxError();
            } while (Peek().Kind != TTok::End && !IsChar(';'));
        }
        ExpectEnd();
    }

    void ParseInsert() {
        Statement = "INSERT INTO";
        Kind = TKind::Insert;
        ExpectWord("into");
        Table = Name();
        if (TakeChar('(')) {
            do Columns.push_back(Name());
            while (TakeChar(','));
            ExpectChar(')');
        }
        if (IsWord("select")) throw EUniError("INSERT INTO ... SELECT is not supported on Access database " + File);
        ExpectWord("values");
        ExpectChar('(');
        do Exprs.push_back(Expression());
        while (TakeChar(','));
        ExpectChar(')');
        ExpectEnd();
        if (!Columns.empty() && Columns.size() != Exprs.size())
            throw EUniError("Number of query values and destination fields are not the same: " + Original);
    }

    void ParseUpdate() {
        Statement = "UPDATE";
        Kind = TKind::Update;
        Table = Name();
        ExpectWord("set");
        do {
            std::string column = Name();
            // [T].[col] names the table's own column.
            if (TakeChar('.')) column = Name();
            Columns.push_back(column);
            ExpectChar('=');
            Exprs.push_back(Expression({"where"}));
        } while (TakeChar(','));
        ParseWhere();
    }

    void ParseDelete() {
        Statement = "DELETE";
        Kind = TKind::Delete;
        // DELETE [*|T.*] FROM T
        while (!IsWord("from") && Peek().Kind != TTok::End) ++P;
        ExpectWord("from");
        Table = Name();
        ParseWhere();
    }

    void ParseWhere() {
        if (TakeWord("where")) {
            size_t from = P;
            while (Peek().Kind != TTok::End && !IsChar(';')) ++P;
            Where = TextOf(from, P);
            if (Where.empty()) SyntaxError();
        }
        ExpectEnd();
    }

    // ---- running

    size_t ColumnIndex(const std::string& name) const {
        for (size_t i = 0; i < Described.size(); ++i)
            if (SameText(Described[i].Name, name)) return i;
        throw EUniError("Unknown field name " + name + " in table " + Table + " of Access database " + File);
    }

    // A plain number ("-92233720368547.7581"): Currency and Decimal columns take its text as
    // it is, since the evaluator would pass it through a double.
    static bool IsNumberLiteral(const std::string& expr) {
        std::string s = Trim(expr);
        size_t i = s.size() > 1 && (s[0] == '-' || s[0] == '+') ? 1 : 0;
        bool digits = false, point = false;
        for (; i < s.size(); ++i) {
            if (std::isdigit(static_cast<unsigned char>(s[i]))) digits = true;
            else if (s[i] == '.' && !point) point = true;
            else return false;
        }
        return digits;
    }
    // The exact text of expression k when it is a number literal for an exact column, else empty.
    std::string ExactLiteral(size_t k) const {
        TJetType type = Described[Target[k]].Type;
        bool exact = type == TJetType::Currency || type == TJetType::Decimal;
        return exact && IsNumberLiteral(Exprs[k]) ? Trim(Exprs[k]) : std::string();
    }

    static int BareParam(const std::string& expr) {
        if (expr.size() < 2 || expr[0] != '?') return -1;
        for (size_t i = 1; i < expr.size(); ++i)
            if (!std::isdigit(static_cast<unsigned char>(expr[i]))) return -1;
        return std::atoi(expr.c_str() + 1) - 1;
    }

    void Resolve(TJetDatabase& db) {
        Described = db.Describe(Table).Columns;
        Target.clear();
        DirectParam.clear();
        EvalColumn.clear();
        if (Kind == TKind::Insert) {
            if (Columns.empty() && Exprs.size() != Described.size())
                throw EUniError("Number of query values and destination fields are not the same: " + Original);
            // Bare parameters go to the writer as they are (exact decimals, dates); the other
            // values are evaluated together.
            std::string select;
            int n = 0;
            for (size_t k = 0; k < Exprs.size(); ++k) {
                Target.push_back(Columns.empty() ? k : ColumnIndex(Columns[k]));
                DirectParam.push_back(BareParam(Exprs[k]));
                EvalColumn.push_back(DirectParam.back() >= 0 ? -1 : n++);
                if (DirectParam.back() < 0) select.append(select.empty() ? "select " : ", ").append(Exprs[k]);
            }
            InsertNames.clear();
            for (size_t k : Target) InsertNames.push_back(Described[k].Name);
            if (n) Eval.Prepare(select, File, Original);
            else Eval.Clear();
        } else {
            for (const auto& c : Columns) Target.push_back(ColumnIndex(c));
            // The row's columns follow the statement's own parameters.
            std::string row;
            for (size_t i = 0; i < Described.size(); ++i)
                row.append(i ? ", " : "select ").append("?" + std::to_string(ParamCount + 1 + static_cast<int>(i)))
                    .append(" as ").append(QuoteName(Described[i].Name));
            std::string select = "select " + (Where.empty() ? std::string("-1") : "(" + Where + ")");
            for (const auto& e : Exprs) select.append(", ").append(e);
            Eval.Prepare(select + " from (" + row + ") as " + QuoteName(Table), File, Original);
        }
    }

    void BindParams(const std::vector<const TDalParam*>& params) {
        if (!Eval.Stmt()) return;
        for (size_t i = 0; i < params.size(); ++i) BindDalValue(Eval.Stmt(), static_cast<int>(i) + 1, params[i]->Value);
    }

    int64_t Insert(TJetDatabase& db, const std::vector<const TDalParam*>& params) {
        TJetRow values(Exprs.size());
        if (Eval.Stmt()) Eval.Step();
        for (size_t k = 0; k < Exprs.size(); ++k) {
            TJetType type = Described[Target[k]].Type;
            if (DirectParam[k] >= 0) values[k] = ParamToJet(*params.at(static_cast<size_t>(DirectParam[k])), type);
            else if (std::string exact = ExactLiteral(k); !exact.empty()) values[k] = exact;
            else values[k] = SqliteToJet(Eval.Stmt(), EvalColumn[k], type);
        }
        if (Eval.Stmt()) Eval.Reset();
        db.Insert(Table, InsertNames, values);
        return 1;
    }

    // Binds the row, evaluates; true when the WHERE condition holds. The caller resets.
    bool Matches(const TJetRow& row) {
        for (size_t i = 0; i < row.size() && i < Described.size(); ++i)
            BindJet(Eval.Stmt(), ParamCount + 1 + static_cast<int>(i), row[i], Described[i].Type);
        Eval.Step();
        return Eval.IsTrue(0);
    }

    int64_t Update(TJetDatabase& db) {
        return static_cast<int64_t>(db.Update(Table, [&](TJetRow& row) {
            bool match = Matches(row);
            if (match)
                for (size_t k = 0; k < Target.size(); ++k) {
                    std::string exact = ExactLiteral(k);
                    row[Target[k]] = exact.empty() ? SqliteToJet(Eval.Stmt(), static_cast<int>(k) + 1, Described[Target[k]].Type)
                                                   : TJetValue(exact);
                }
            Eval.Reset();
            return match;
        }));
    }

    int64_t Delete(TJetDatabase& db) {
        return static_cast<int64_t>(db.Delete(Table, [&](const TJetRow& row) {
            bool match = Matches(row);
            Eval.Reset();
            return match;
        }));
    }
};

TJetWriteStatement::TJetWriteStatement(const std::string& sql, const std::string& fileName) : F(std::make_unique<TImpl>()) {
    F->File = fileName;
    F->Original = sql;
    F->Sql = NumberParams(sql, F->ParamCount);
    F->T = Tokens(F->Sql);
    F->Statement = UpperCase(FirstWord(sql));
    F->Parse();
}

TJetWriteStatement::~TJetWriteStatement() = default;

bool TJetWriteStatement::IsDdl() const {
    return F->Kind == TKind::CreateTable || F->Kind == TKind::CreateIndex || F->Kind == TKind::DropTable;
}

int64_t TJetWriteStatement::Execute(TJetDatabase& db, const std::vector<const TDalParam*>& params, int schemaVersion) {
    if (static_cast<int>(params.size()) < F->ParamCount) throw EUniError("Not every parameter has a value: " + F->Original);
    switch (F->Kind) {
        case TKind::CreateTable: db.CreateTable(F->TableDef); return 0;
        case TKind::CreateIndex: db.CreateIndex(F->Table, F->Index); return 0;
        case TKind::DropTable: db.DropTable(F->Table); return 0;
        default: break;
    }
    if (F->PreparedVersion != schemaVersion) {
        F->PreparedVersion = -1;
        F->Resolve(db);
        F->PreparedVersion = schemaVersion;
    }
    F->BindParams(params);
    try {
        if (F->Kind == TKind::Insert) return F->Insert(db, params);
        if (F->Kind == TKind::Update) return F->Update(db);
        return F->Delete(db);
    } catch (...) {
        if (F->Eval.Stmt()) F->Eval.Reset();
        throw;
    }
}
