#include "platform/access/UJetWriteSql.h"

#include <sqlite3.h>

#include <cstdlib>
#include <optional>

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
        case TDalValueKind::Null:
            return std::monostate{};
        case TDalValueKind::Integer:
            if (p.DataType == TFieldType::ftBoolean || column == TJetType::Boolean) return v.Int != 0;
            return static_cast<std::int64_t>(v.Int);
        case TDalValueKind::Double:
            return v.Dbl;
        case TDalValueKind::Decimal:
            return v.Data;
        case TDalValueKind::DateTime:
            if (column == TJetType::DateTime) return DateTimeToAccessDate(v.DateTime);
            return DalDateTimeText(v.DateTime);
        case TDalValueKind::Text:
            return column == TJetType::DateTime ? DateText(v.Data) : v.Data;
        case TDalValueKind::Bytes:
            return TJetBytes(v.Data.begin(), v.Data.end());
    }
    return std::monostate{};
}

TJetValue SqliteToJet(sqlite3_value* v, TJetType column) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            return std::monostate{};
        case SQLITE_INTEGER: {
            sqlite3_int64 x = sqlite3_value_int64(v);
            if (column == TJetType::Boolean) return x != 0;
            return static_cast<std::int64_t>(x);
        }
        case SQLITE_FLOAT:
            return sqlite3_value_double(v);
        case SQLITE_BLOB: {
            const auto* p = static_cast<const std::uint8_t*>(sqlite3_value_blob(v));
            return TJetBytes(p, p + sqlite3_value_bytes(v));
        }
        default: {
            std::string text(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                             static_cast<size_t>(sqlite3_value_bytes(v)));
            return column == TJetType::DateTime ? DateText(text) : text;
        }
    }
}

TJetValue SqliteToJet(sqlite3_stmt* stmt, int i, TJetType column) {
    return SqliteToJet(sqlite3_column_value(stmt, i), column);
}

// The rows of a query of the file, read whole: a statement may change the tables its query reads.
class TQueryRows {
  public:
    TQueryRows(TAccessSqlEngine& reader, std::shared_ptr<const TJetQuery> query,
               const std::vector<const TDalParam*>& params, const std::string& sql)
        : FSelect(reader, std::move(query)) {
        sqlite3_stmt* stmt = FSelect.Run(params);
        int columns = sqlite3_column_count(stmt);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            auto& row = FRows.emplace_back();
            for (int i = 0; i < columns; ++i)
                row.emplace_back(sqlite3_value_dup(sqlite3_column_value(stmt, i)));
        }
        if (rc != SQLITE_DONE) throw EUniError(std::string(sqlite3_errmsg(reader.Db())) + " in: " + sql);
        for (int i = 0; i < columns; ++i) {
            TColumn c;
            c.Name = sqlite3_column_name(stmt, i);
            const char* table = sqlite3_column_table_name(stmt, i);
            const char* origin = sqlite3_column_origin_name(stmt, i);
            if (table && origin) c.Table = table, c.Origin = origin;
            FColumns.push_back(std::move(c));
        }
    }

    struct TColumn {
        std::string Name, Table, Origin;  // Table and Origin: the table column it shows, if it shows one
    };
    struct TFree {
        void operator()(sqlite3_value* v) const { sqlite3_value_free(v); }
    };
    using TRow = std::vector<std::unique_ptr<sqlite3_value, TFree>>;
    const std::vector<TColumn>& Columns() const { return FColumns; }
    const std::vector<TRow>& Rows() const { return FRows; }

  private:
    TJetSqlStatement FSelect;
    std::vector<TColumn> FColumns;
    std::vector<TRow> FRows;
};

// A column of a made table: as the table column it shows (only its type and size), else of the
// type its values have: whole numbers Long (Double beyond), numbers Double, dates DateTime, texts Text
// (Memo beyond 255 characters), bytes OLE Object.
TJetColumnDef MadeColumn(TJetDatabase& db, const TQueryRows& rows, size_t i) {
    const TQueryRows::TColumn& c = rows.Columns()[i];
    TJetColumnDef def;
    if (!c.Table.empty() && db.TableExists(c.Table))
        for (const TJetColumnDef& source : db.Describe(c.Table).Columns)
            if (SameText(source.Name, c.Origin)) {
                def.Type = source.Type, def.Size = source.Size, def.Precision = source.Precision,
                def.Scale = source.Scale;
                def.Name = c.Name;
                return def;
            }
    def.Name = c.Name;
    bool any = false, whole = true, number = true, date = true, bytes = false;
    size_t chars = 0;
    for (const auto& row : rows.Rows()) {
        sqlite3_value* v = row[i].get();
        int type = sqlite3_value_type(v);
        if (type == SQLITE_NULL) continue;
        any = true;
        bytes = bytes || type == SQLITE_BLOB;
        if (type == SQLITE_INTEGER)
            whole = whole && std::llabs(sqlite3_value_int64(v)) <= 2147483647LL;
        else
            whole = false;
        number = number && (type == SQLITE_INTEGER || type == SQLITE_FLOAT);
        TDalDateTime dt;
        std::string text = type == SQLITE_TEXT ? reinterpret_cast<const char*>(sqlite3_value_text(v)) : "";
        date = date && type == SQLITE_TEXT && text.size() >= 19 && ParseSqliteDateTime(text, dt);
        size_t n = 0;
        for (unsigned char ch : text) n += (ch & 0xC0) != 0x80;
        chars = std::max(chars, n);
    }
    if (!any)
        def.Type = TJetType::Text;
    else if (bytes)
        def.Type = TJetType::OleObject;
    else if (whole && number)
        def.Type = TJetType::Long;
    else if (number)
        def.Type = TJetType::Double;
    else if (date)
        def.Type = TJetType::DateTime;
    else
        def.Type = chars > 255 ? TJetType::Memo : TJetType::Text;
    return def;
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

    // statement: the user's statement, for messages. reader: the file's read side for a statement
    // that reads its tables; null: the scratch engine, where every name is a column of the row.
    void Prepare(const TJetQuery& select, TAccessSqlEngine* reader, const std::string& fileName,
                 const std::string& statement) {
        sqlite3_finalize(FStmt);
        FStmt = nullptr;
        TJetTranslation t;
        try {
            t = TranslateJetQuery(select, reader, fileName);
        } catch (const EUniError& e) {
            throw EUniError(std::string(e.what()) + " in: " + statement);
        }
        if (!t.Parameters.empty())
            throw EUniError("No value given for one or more required parameters: [" + t.Parameters[0] +
                            "] in: " + statement);
        FDb = reader ? reader->Db() : ScratchDb();
        if (sqlite3_prepare_v2(FDb, t.Sql.c_str(), -1, &FStmt, nullptr) != SQLITE_OK) {
            std::string error = sqlite3_errmsg(FDb);
            if (reader) reader->CheckTablesOf(error);
            throw EUniError(error + " in: " + statement);
        }
    }
    void Clear() {
        sqlite3_finalize(FStmt);
        FStmt = nullptr;
    }
    sqlite3_stmt* Stmt() const { return FStmt; }

    // Runs the statement for the values bound now; the caller reads the row, then calls Reset.
    void Step() {
        if (!StepRow()) throw EUniError("The expression gave no value");
    }
    // As Step; false when the statement has no row (a join found nothing).
    bool StepRow() {
        int rc = sqlite3_step(FStmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw EUniError(sqlite3_errmsg(FDb));
        return rc == SQLITE_ROW;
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

bool IsExactType(TJetType type) {
    return type == TJetType::Currency || type == TJetType::Decimal;
}

// Runs body as one unit: inside the caller's transaction, else in one of its own.
template <typename F>
void AllOrNothing(TJetDatabase& db, F body) {
    bool own = !db.InTransaction();
    if (own) db.BeginTransaction();
    try {
        body();
        if (own) db.Commit();
    } catch (...) {
        if (own) db.Rollback();
        throw;
    }
}

// The source of a FROM tree named `name` (by its alias, else its table's name).
TJetSource* FindSource(TJetSource& s, const std::string& name) {
    if (s.Kind == TJetSource::TKind::Join) {
        TJetSource* left = FindSource(*s.Left, name);
        return left ? left : FindSource(*s.Right, name);
    }
    return s.Kind == TJetSource::TKind::Table && SameText(s.Alias.empty() ? s.Name : s.Alias, name) ? &s
                                                                                                    : nullptr;
}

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
    // UPDATE and DELETE over joins or with subqueries: the changed table's place in the evaluating
    // SELECT's sources, where the row stands in for it. Null for a table alone.
    TJetSource* Joined = nullptr;

    TImpl(TJetWrite statement, const std::string& file, const std::string& sql)
        : File(file), Sql(sql), W(std::move(statement)) {
        Values.Markers = W.Markers;
        TJetSelect& select = Values.Parts.emplace_back();
        if (!W.From.empty()) {
            select.From = std::move(W.From);
            for (auto& source : select.From)
                if (!Joined) Joined = FindSource(source, W.Target);
            if (!Joined) throw EUniError("Cannot find the table '" + W.Target + "' in: " + Sql);
            W.Table = Joined->Name;
            Joined->Kind = TJetSource::TKind::Query;
            Joined->Alias = W.Target;
        }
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
        throw EUniError("Unknown field name " + name + " in table " + W.Table + " of Access database " +
                        File);
    }

    // The text of value k when it is a number literal for an exact column, else empty.
    const std::string& ExactLiteral(size_t k) const {
        static const std::string none;
        return IsExactType(Described[Target[k]].Type) ? ValueInfo[k].Literal : none;
    }

    // (SELECT ?n AS [first column], ...): the row being changed.
    std::shared_ptr<TJetQuery> RowQuery() const {
        auto row = std::make_shared<TJetQuery>();
        TJetSelect& columns = row->Parts.emplace_back();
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
            if (Joined) {
                Joined->Query = RowQuery();
            } else {
                Values.Parts[0].From.clear();
                TJetSource& row = Values.Parts[0].From.emplace_back();
                row.Kind = TJetSource::TKind::Query;
                row.Alias = W.Table;
                row.Query = RowQuery();
            }
        }
        // A joined statement reads the file: it is prepared on the read side at each run.
        if (Evaluated && !Joined)
            Eval.Prepare(Values, nullptr, File, Sql);
        else
            Eval.Clear();
    }

    void BindParams(const std::vector<const TDalParam*>& params) {
        if (!Eval.Stmt()) return;
        for (size_t i = 0; i < params.size(); ++i)
            BindDalValue(Eval.Stmt(), static_cast<int>(i) + 1, params[i]->Value);
    }

    // Value k: a bare marker's parameter as it is, an exact literal's text, else what the evaluator gave.
    TJetValue ValueOf(size_t k, const std::vector<const TDalParam*>& params) const {
        TJetType type = Described[Target[k]].Type;
        if (int p = ValueInfo[k].DirectParam; p >= 0)
            return ParamToJet(*params.at(static_cast<size_t>(p)), type);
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

    // The rows go in as one statement.
    int64_t InsertSelected(TJetDatabase& db, TAccessSqlEngine& reader,
                           const std::vector<const TDalParam*>& params) {
        TQueryRows rows(reader, W.Select, params, Sql);
        if (rows.Columns().size() != Target.size())
            throw EUniError("Number of query values and destination fields are not the same: " + Sql);
        AllOrNothing(db, [&] {
            for (const auto& values : rows.Rows()) {
                TJetRow row(Target.size());
                for (size_t k = 0; k < Target.size(); ++k)
                    row[k] = SqliteToJet(values[k].get(), Described[Target[k]].Type);
                db.Insert(W.Table, InsertNames, row);
            }
        });
        return static_cast<int64_t>(rows.Rows().size());
    }

    // SELECT ... INTO: a new table of the query's columns, and its rows, as one statement.
    int64_t MakeTable(TJetDatabase& db, TAccessSqlEngine& reader,
                      const std::vector<const TDalParam*>& params) {
        if (db.TableExists(W.Table)) throw EUniError("Table '" + W.Table + "' already exists");
        TQueryRows rows(reader, W.Select, params, Sql);
        TJetTableDef def;
        def.Name = W.Table;
        std::vector<std::string> names;
        for (size_t i = 0; i < rows.Columns().size(); ++i) {
            def.Columns.push_back(MadeColumn(db, rows, i));
            names.push_back(def.Columns.back().Name);
        }
        AllOrNothing(db, [&] {
            db.CreateTable(def);
            for (const auto& values : rows.Rows()) {
                TJetRow row;
                for (size_t i = 0; i < values.size(); ++i)
                    row.push_back(SqliteToJet(values[i].get(), def.Columns[i].Type));
                db.Insert(W.Table, names, row);
            }
        });
        return static_cast<int64_t>(rows.Rows().size());
    }

    // Binds the row, evaluates; true when the WHERE condition holds (over a join: for a row it finds).
    // The caller resets.
    bool Matches(const TJetRow& row) {
        for (size_t i = 0; i < row.size() && i < Described.size(); ++i)
            BindJet(Eval.Stmt(), W.Markers + 1 + static_cast<int>(i), row[i], Described[i].Type);
        return Eval.StepRow() && Eval.IsTrue(0);
    }

    // Over joins and subqueries every row is decided before the first changes, since the statement
    // may read the table it changes; then the rows change in the same order as one statement.
    int64_t ChangeJoined(TJetDatabase& db, const std::vector<const TDalParam*>& params) {
        std::vector<std::optional<TJetRow>> decided;  // per row: its new values when it changes
        db.Scan(W.Table, [&](const TJetRow& row) {
            std::optional<TJetRow> change;
            if (Matches(row)) {
                change.emplace(Target.size());
                for (size_t k = 0; k < Target.size(); ++k) (*change)[k] = ValueOf(k, params);
            }
            Eval.Reset();
            decided.push_back(std::move(change));
        });
        size_t next = 0;
        auto decision = [&]() -> const std::optional<TJetRow>& {
            if (next >= decided.size())
                throw EUniError("The table " + W.Table + " changed while the statement ran: " + Sql);
            return decided[next++];
        };
        size_t changed = 0;
        AllOrNothing(db, [&] {
            if (W.Kind == TKind::Delete) {
                changed = db.Delete(W.Table, [&](const TJetRow&) { return decision().has_value(); });
            } else {
                changed = db.Update(W.Table, [&](TJetRow& row) {
                    const std::optional<TJetRow>& change = decision();
                    for (size_t k = 0; change && k < Target.size(); ++k) row[Target[k]] = (*change)[k];
                    return change.has_value();
                });
            }
            if (next != decided.size())
                throw EUniError("The table " + W.Table + " changed while the statement ran: " + Sql);
        });
        return static_cast<int64_t>(changed);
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

TJetWriteStatement::TJetWriteStatement(TJetWrite statement, const std::string& sql,
                                       const std::string& fileName)
    : F(std::make_unique<TImpl>(std::move(statement), fileName, sql)) {}

TJetWriteStatement::~TJetWriteStatement() = default;

bool TJetWriteStatement::IsDdl() const {
    return F->W.IsDdl();
}

bool TJetWriteStatement::ReadsFile() const {
    return F->W.Select != nullptr || F->Joined;
}

int64_t TJetWriteStatement::Execute(TJetDatabase& db, TAccessSqlEngine* reader,
                                    const std::vector<const TDalParam*>& params, int schemaVersion) {
    if (static_cast<int>(params.size()) < F->W.Markers)
        throw EUniError("Not every parameter has a value: " + F->Sql);
    switch (F->W.Kind) {
        case TKind::CreateTable:
            db.CreateTable(F->W.TableDef);
            return 0;
        case TKind::CreateIndex:
            db.CreateIndex(F->W.Table, F->W.Index);
            return 0;
        case TKind::DropTable:
            db.DropTable(F->W.Table);
            return 0;
        case TKind::MakeTable:
            return F->MakeTable(db, *reader, params);
        default:
            break;
    }
    if (F->PreparedVersion != schemaVersion) {
        F->PreparedVersion = -1;
        F->Resolve(db);
        F->PreparedVersion = schemaVersion;
    }
    if (F->Joined) F->Eval.Prepare(F->Values, reader, F->File, F->Sql);
    F->BindParams(params);
    try {
        if (F->W.Select) return F->InsertSelected(db, *reader, params);
        if (F->Joined) return F->ChangeJoined(db, params);
        if (F->W.Kind == TKind::Insert) return F->Insert(db, params);
        if (F->W.Kind == TKind::Update) return F->Update(db, params);
        return F->Delete(db);
    } catch (...) {
        if (F->Eval.Stmt()) F->Eval.Reset();
        throw;
    }
}
