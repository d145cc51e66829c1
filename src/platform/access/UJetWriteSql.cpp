#include "platform/access/UJetWriteSql.h"

#include <sqlite3.h>

#include "platform/access/UAccessSqlEngine.h"
#include "platform/access/UAccessValue.h"
#include "platform/access/UJetFunctions.h"
#include "platform/access/UJetSql.h"
#include "platform/access/UJetSqlStatement.h"
#include "platform/access/jet/UJetDatabase.h"
#include "platform/os/UTextUtil.h"

namespace {

using TKind = TJetWrite::TKind;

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
    void Prepare(const TJetQuery& select, const std::string& fileName, const std::string& statement) {
        sqlite3_finalize(FStmt);
        FStmt = nullptr;
        std::string sql;
        try {
            sql = TranslateJetQuery(select, nullptr, fileName).Sql;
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

// A plain number as written ("-92233720368547.7581"): Currency and Decimal columns take its text as
// it is, since the evaluator would pass it through a double. Empty for other values.
std::string NumberLiteral(const TJetExpr& e) {
    using enum TJetExpr::TKind;
    bool signedNumber = e.Kind == Unary && (e.Text == "-" || e.Text == "+") && e.Args[0]->Kind == Number;
    const TJetExpr& number = signedNumber ? *e.Args[0] : e;
    if (number.Kind != Number || number.Text.find_first_of("eE") != std::string::npos) return "";
    return (signedNumber && e.Text == "-" ? "-" : "") + number.Text;
}

bool IsExactType(TJetType type) { return type == TJetType::Currency || type == TJetType::Decimal; }

}  // namespace

// The statement's values are evaluated by one SELECT in the scratch engine: INSERT's values, or
// UPDATE's and DELETE's condition (item 0) and SET values over a row of the table bound as
// parameters after the statement's own.
struct TJetWriteStatement::TImpl {
    std::string File, Sql;
    TJetWrite W;
    struct TValue {
        int DirectParam = -1;  // INSERT: the parameter a bare marker names
        std::string Literal;   // the text of a plain number
    };
    std::vector<TValue> ValueInfo;  // per INSERT or SET value
    TJetQuery Values;               // the evaluating SELECT
    size_t First = 0;               // its item of the first value
    bool Evaluated = true;          // false: every value is a bare marker

    // Resolved against the table for one schema version.
    int PreparedVersion = -1;
    std::vector<TJetColumnDef> Described;
    std::vector<size_t> Target;            // per value: its column in Described
    std::vector<std::string> InsertNames;  // INSERT: the column each value fills
    TEvaluator Eval;

    TImpl(TJetWrite statement, const std::string& file, const std::string& sql)
        : File(file), Sql(sql), W(std::move(statement)) {
        Values.Markers = W.Markers;
        TJetSelect& select = Values.Parts.emplace_back();
        if (W.Kind != TKind::Insert) {
            select.Items.push_back({W.Where ? std::move(W.Where) : JetNode(TJetExpr::TKind::Bool, "-1"), ""});
            First = 1;
        }
        Evaluated = W.Kind != TKind::Insert;
        for (auto& value : W.Values) {
            bool bare = W.Kind == TKind::Insert && value->Kind == TJetExpr::TKind::Param;
            ValueInfo.push_back({bare ? std::stoi(value->Text) - 1 : -1, NumberLiteral(*value)});
            Evaluated = Evaluated || !bare;
            select.Items.push_back({std::move(value), ""});
        }
        W.Values.clear();
    }

    size_t ColumnIndex(const std::string& name) const {
        for (size_t i = 0; i < Described.size(); ++i)
            if (SameText(Described[i].Name, name)) return i;
        throw EUniError("Unknown field name " + name + " in table " + W.Table + " of Access database " + File);
    }

    // The text of value k when it is a number literal for an exact column, else empty.
    const std::string& ExactLiteral(size_t k) const {
        static const std::string none;
        return IsExactType(Described[Target[k]].Type) ? ValueInfo[k].Literal : none;
    }

    // FROM (SELECT ?n AS [first column], ...) AS [table]: the row being changed.
    TJetSource RowSource() const {
        TJetSource row;
        row.Kind = TJetSource::TKind::Query;
        row.Alias = W.Table;
        row.Query = std::make_shared<TJetQuery>();
        TJetSelect& columns = row.Query->Parts.emplace_back();
        for (size_t i = 0; i < Described.size(); ++i) {
            std::string marker = std::to_string(W.Markers + 1 + static_cast<int>(i));
            columns.Items.push_back({JetNode(TJetExpr::TKind::Param, marker), Described[i].Name});
        }
        return row;
    }

    void Resolve(TJetDatabase& db) {
        Described = db.Describe(W.Table).Columns;
        Target.clear();
        if (W.Kind == TKind::Insert) {
            if (W.Columns.empty() && !W.Select && ValueInfo.size() != Described.size())
                throw EUniError("Number of query values and destination fields are not the same: " + Sql);
            InsertNames.clear();
            size_t count = W.Columns.empty() ? Described.size() : W.Columns.size();
            for (size_t k = 0; k < count; ++k) {
                Target.push_back(W.Columns.empty() ? k : ColumnIndex(W.Columns[k]));
                InsertNames.push_back(Described[Target.back()].Name);
            }
        } else {
            for (const auto& c : W.Columns) Target.push_back(ColumnIndex(c));
            Values.Parts[0].From.clear();
            Values.Parts[0].From.push_back(RowSource());
        }
        if (Evaluated) Eval.Prepare(Values, File, Sql);
        else Eval.Clear();
    }

    void BindParams(const std::vector<const TDalParam*>& params) {
        if (!Eval.Stmt()) return;
        for (size_t i = 0; i < params.size(); ++i) BindDalValue(Eval.Stmt(), static_cast<int>(i) + 1, params[i]->Value);
    }

    // Value k: a bare marker's parameter as it is, an exact literal's text, else what the evaluator gave.
    TJetValue ValueOf(size_t k, const std::vector<const TDalParam*>& params) const {
        TJetType type = Described[Target[k]].Type;
        if (int p = ValueInfo[k].DirectParam; p >= 0) return ParamToJet(*params.at(static_cast<size_t>(p)), type);
        if (const std::string& exact = ExactLiteral(k); !exact.empty()) return exact;
        return SqliteToJet(Eval.Stmt(), static_cast<int>(First + k), type);
    }

    int64_t Insert(TJetDatabase& db, const std::vector<const TDalParam*>& params) {
        TJetRow values(ValueInfo.size());
        if (Eval.Stmt()) Eval.Step();
        for (size_t k = 0; k < values.size(); ++k) values[k] = ValueOf(k, params);
        if (Eval.Stmt()) Eval.Reset();
        db.Insert(W.Table, InsertNames, values);
        return 1;
    }

    // Every row is read before the first is written, since the SELECT may read the table it fills; the
    // rows go in as one statement.
    int64_t InsertSelected(TJetDatabase& db, TAccessSqlEngine& reader, const std::vector<const TDalParam*>& params) {
        TJetSqlStatement select(reader, W.Select);
        sqlite3_stmt* stmt = select.Run(params);
        if (static_cast<size_t>(sqlite3_column_count(stmt)) != Target.size())
            throw EUniError("Number of query values and destination fields are not the same: " + Sql);
        std::vector<TJetRow> rows;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            TJetRow& row = rows.emplace_back(Target.size());
            for (size_t k = 0; k < Target.size(); ++k)
                row[k] = SqliteToJet(stmt, static_cast<int>(k), Described[Target[k]].Type);
        }
        if (rc != SQLITE_DONE) throw EUniError(std::string(sqlite3_errmsg(reader.Db())) + " in: " + Sql);
        bool own = !db.InTransaction();
        if (own) db.BeginTransaction();
        try {
            for (const TJetRow& row : rows) db.Insert(W.Table, InsertNames, row);
            if (own) db.Commit();
        } catch (...) {
            if (own) db.Rollback();
            throw;
        }
        return static_cast<int64_t>(rows.size());
    }

    // Binds the row, evaluates; true when the WHERE condition holds. The caller resets.
    bool Matches(const TJetRow& row) {
        for (size_t i = 0; i < row.size() && i < Described.size(); ++i)
            BindJet(Eval.Stmt(), W.Markers + 1 + static_cast<int>(i), row[i], Described[i].Type);
        Eval.Step();
        return Eval.IsTrue(0);
    }

    int64_t Update(TJetDatabase& db, const std::vector<const TDalParam*>& params) {
        return static_cast<int64_t>(db.Update(W.Table, [&](TJetRow& row) {
            bool match = Matches(row);
            if (match)
                for (size_t k = 0; k < Target.size(); ++k) row[Target[k]] = ValueOf(k, params);
            Eval.Reset();
            return match;
        }));
    }

    int64_t Delete(TJetDatabase& db) {
        return static_cast<int64_t>(db.Delete(W.Table, [&](const TJetRow& row) {
            bool match = Matches(row);
            Eval.Reset();
            return match;
        }));
    }
};

TJetWriteStatement::TJetWriteStatement(TJetWrite statement, const std::string& sql, const std::string& fileName)
    : F(std::make_unique<TImpl>(std::move(statement), fileName, sql)) {}

TJetWriteStatement::~TJetWriteStatement() = default;

bool TJetWriteStatement::IsDdl() const { return F->W.IsDdl(); }

bool TJetWriteStatement::ReadsFile() const { return F->W.Select != nullptr; }

int64_t TJetWriteStatement::Execute(TJetDatabase& db, TAccessSqlEngine* reader, const std::vector<const TDalParam*>& params,
                                    int schemaVersion) {
    if (static_cast<int>(params.size()) < F->W.Markers) throw EUniError("Not every parameter has a value: " + F->Sql);
    switch (F->W.Kind) {
        case TKind::CreateTable: db.CreateTable(F->W.TableDef); return 0;
        case TKind::CreateIndex: db.CreateIndex(F->W.Table, F->W.Index); return 0;
        case TKind::DropTable: db.DropTable(F->W.Table); return 0;
        default: break;
    }
    if (F->PreparedVersion != schemaVersion) {
        F->PreparedVersion = -1;
        F->Resolve(db);
        F->PreparedVersion = schemaVersion;
    }
    F->BindParams(params);
    try {
        if (F->W.Select) return F->InsertSelected(db, *reader, params);
        if (F->W.Kind == TKind::Insert) return F->Insert(db, params);
        if (F->W.Kind == TKind::Update) return F->Update(db, params);
        return F->Delete(db);
    } catch (...) {
        if (F->Eval.Stmt()) F->Eval.Reset();
        throw;
    }
}
