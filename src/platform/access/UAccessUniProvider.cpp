#include "platform/access/UAccessUniProvider.h"

#include <sqlite3.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/access/UAccessFile.h"
#include "platform/access/UAccessSqlEngine.h"
#include "platform/access/UJetFunctions.h"
#include "platform/access/UJetSql.h"
#include "platform/access/UJetSqlParser.h"
#include "platform/access/UJetSqlStatement.h"
#include "platform/access/UJetWriteSql.h"
#include "platform/access/jet/UJetDatabase.h"
#include "platform/dal/UDalMemoryCursor.h"
#include "platform/dal/UUniConnection.h"
#include "platform/os/UTextUtil.h"

namespace {

using enum TFieldType;

TFieldType TypeOfInteger(int64_t i) {
    return i >= INT32_MIN && i <= INT32_MAX ? ftInteger : ftLargeint;
}

// The type name Access gives a result column of the type, as its column metadata does.
const char* AccessTypeName(TFieldType type) {
    switch (type) {
        case ftMemo:
        case ftWideMemo:
            return "longchar";
        case ftByte:
            return "byte";
        case ftSmallint:
            return "smallint";
        case ftInteger:
        case ftLargeint:
            return "integer";
        case ftAutoInc:
            return "counter";
        case ftSingle:
            return "real";
        case ftFloat:
            return "double";
        case ftBCD:
        case ftFMTBcd:
            return "numeric";
        case ftCurrency:
            return "currency";
        case ftDate:
        case ftTime:
        case ftDateTime:
            return "datetime";
        case ftTimeStamp:
            return "datetime2";
        case ftBoolean:
            return "bit";
        case ftBlob:
            return "longbinary";
        case ftBytes:
        case ftVarBytes:
            return "binary";
        default:
            return "varchar";
    }
}

// The type of a computed column, from its first value (dates are text in our canonical form).
TFieldType TypeOfValue(sqlite3_value* v, bool useUnicode) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return TypeOfInteger(sqlite3_value_int64(v));
        case SQLITE_FLOAT:
            return ftFloat;
        case SQLITE_BLOB:
            return ftBlob;
        case SQLITE_TEXT: {
            TDalDateTime dt;
            std::string s(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                          static_cast<size_t>(sqlite3_value_bytes(v)));
            if (s.size() == 19 && ParseSqliteDateTime(s, dt)) return ftDateTime;
            return useUnicode ? ftWideString : ftString;
        }
        default:
            return useUnicode ? ftWideString : ftString;
    }
}

std::string DecimalText(double d, int scale) {
    char buf[400];  // room for the largest double written out in full
    // The text printf's "%.*f" gives, at a fraction of its cost.
    auto written = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, scale);
    std::string s(buf, written.ptr);
    // No "-0.00" for a tiny negative value.
    bool zero = s.find_first_not_of("-0.") == std::string::npos;
    return zero && s[0] == '-' ? s.substr(1) : s;
}

// A row value from SQLite, shaped by the field's type.
void ShapeValue(const TSqliteCell& cell, const TDalFieldDesc& field, TDalValue& v) {
    const bool decimal = field.DataType == ftCurrency || field.DataType == ftFMTBcd;
    switch (cell.Type) {
        case SQLITE_NULL:
            v.SetNull();
            return;
        case SQLITE_INTEGER:
            if (field.DataType == ftBoolean)
                v.SetInteger(cell.Int != 0);
            else if (decimal)
                v.SetDecimal(std::to_string(cell.Int));
            else
                v.SetInteger(cell.Int);
            return;
        case SQLITE_FLOAT:
            if (decimal)
                v.SetDecimal(DecimalText(cell.Dbl, field.Scale));
            else
                v.SetDouble(cell.Dbl);
            return;
        case SQLITE_BLOB:
            v.SetBytes(std::string(cell.Text));
            return;
        default: {
            v.Kind = TDalValueKind::Text;
            v.Data.assign(cell.Text);
            TDalDateTime dt;
            if (IsDateTimeType(field.DataType) && ParseSqliteDateTime(v.Data, dt))
                v.SetDateTime(dt);
            else if (decimal)
                v.Kind = TDalValueKind::Decimal;
            return;
        }
    }
}

void ReadValue(sqlite3_stmt* stmt, int i, const TDalFieldDesc& field, TDalValue& v) {
    TSqliteCell cell;
    cell.Type = sqlite3_column_type(stmt, i);
    switch (cell.Type) {
        case SQLITE_NULL:
            break;
        case SQLITE_INTEGER:
            cell.Int = sqlite3_column_int64(stmt, i);
            break;
        case SQLITE_FLOAT:
            cell.Dbl = sqlite3_column_double(stmt, i);
            break;
        case SQLITE_BLOB: {
            const void* p = sqlite3_column_blob(stmt, i);
            cell.Text = std::string_view(static_cast<const char*>(p),
                                         static_cast<size_t>(sqlite3_column_bytes(stmt, i)));
            break;
        }
        default: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            cell.Text = std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(stmt, i)));
            break;
        }
    }
    ShapeValue(cell, field, v);
}

// Whether a result column is an attachment column of the file taken as it is (not in an expression).
bool IsAttachmentColumn(sqlite3_stmt* stmt, int i, TAccessFile& file) {
    const char* table = sqlite3_column_table_name(stmt, i);
    const char* column = sqlite3_column_origin_name(stmt, i);
    if (!table || !column) return false;
    const auto& names = file.TableNames();
    if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, table); }))
        return false;
    for (const TAccessColumn& c : file.TableDef(table).Columns)
        if (SameText(c.Name, column)) return c.Desc.Attachment;
    return false;
}

// A result column as its declared type describes it; ftUnknown for a computed column.
TDalFieldDesc DeclaredField(sqlite3_stmt* stmt, int i, TAccessFile& file) {
    TDalFieldDesc d;
    d.Name = sqlite3_column_name(stmt, i);
    if (!ParseFieldDeclType(sqlite3_column_decltype(stmt, i), d)) d.DataType = ftUnknown;
    d.Attachment = IsAttachmentColumn(stmt, i, file);
    return d;
}

// Counts the read cursors of a connection that still have rows to give, so that a write does
// not change the file under one of them.
using TOpenCursors = std::shared_ptr<int>;

// A cursor over the file's rows, counted among the open cursors while it has rows to give.
class TAccessRowCursor : public TDalCursor {
  public:
    ~TAccessRowCursor() override { Finish(); }

    const std::vector<TDalFieldDesc>& Fields() const override { return FFields; }

    size_t FetchBlock(std::vector<TDalRow>& rows, size_t maxRows) override {
        size_t n = 0;
        while (n < maxRows && FHasRow) {
            ReadRow(rows[n++]);
            Advance();
        }
        return n;
    }

  protected:
    explicit TAccessRowCursor(TOpenCursors open) : FOpen(std::move(open)) { ++*FOpen; }

    // Moves to the next row; false at the end.
    virtual bool Step() = 0;
    void AddField(TDalFieldDesc field) {
        field.TypeName = AccessTypeName(field.DataType);
        FFields.push_back(std::move(field));
    }
    virtual void ReadRow(TDalRow& row) = 0;

    void Advance() {
        try {
            FHasRow = Step();
        } catch (...) {
            FHasRow = false;
            Finish();
            throw;
        }
        if (!FHasRow) Finish();
    }

    std::vector<TDalFieldDesc> FFields;
    bool FHasRow = false;

  private:
    void Finish() {
        if (FCounted) --*FOpen;
        FCounted = false;
    }

    TOpenCursors FOpen;
    bool FCounted = true;
};

// The rows of a statement run by the SQLite engine.
class TAccessCursor : public TAccessRowCursor {
  public:
    TAccessCursor(sqlite3_stmt* stmt, TAccessFile& file, bool useUnicode, TOpenCursors open)
        : TAccessRowCursor(std::move(open)), FStmt(stmt) {
        Advance();
        int n = sqlite3_column_count(stmt);
        for (int i = 0; i < n; ++i) {
            TDalFieldDesc d = DeclaredField(stmt, i, file);
            if (d.DataType == ftUnknown)
                d.DataType = FHasRow ? TypeOfValue(sqlite3_column_value(stmt, i), useUnicode)
                                     : (useUnicode ? ftWideString : ftString);
            AddField(std::move(d));
        }
    }

  private:
    bool Step() override {
        int rc = sqlite3_step(FStmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw EUniError(sqlite3_errmsg(sqlite3_db_handle(FStmt)));
        return rc == SQLITE_ROW;
    }
    void ReadRow(TDalRow& row) override {
        for (size_t i = 0; i < FFields.size(); ++i) ReadValue(FStmt, static_cast<int>(i), FFields[i], row[i]);
    }

    sqlite3_stmt* FStmt;
};

// The rows of a plain select of one table's columns straight from the file, each value shaped as it
// would be after passing through the SQLite engine: the same values at a fraction of the cost.
class TAccessTableCursor : public TAccessRowCursor {
  public:
    TAccessTableCursor(std::unique_ptr<TAccessTableReader> reader, std::vector<size_t> columns,
                       std::vector<TDalFieldDesc> fields, TOpenCursors open)
        : TAccessRowCursor(std::move(open)), FReader(std::move(reader)), FColumns(std::move(columns)) {
        for (TDalFieldDesc& field : fields) AddField(std::move(field));
        for (size_t column : FColumns)
            FBooleans.push_back(FReader->Def().Columns[column].Desc.DataType == ftBoolean);
        Advance();
    }

  private:
    bool Step() override { return FReader->Next(); }
    void ReadRow(TDalRow& row) override {
        for (size_t i = 0; i < FFields.size(); ++i) {
            FReader->Read(FColumns[i], FValue);
            ShapeValue(SqliteCellOf(FValue, FBooleans[i], FText), FFields[i], row[i]);
        }
    }

    std::unique_ptr<TAccessTableReader> FReader;
    std::vector<size_t> FColumns;  // the table's column of each field
    std::vector<bool> FBooleans;
    TDalValue FValue;
    std::string FText;
};

// The one row of a count of a whole table's rows, counted on the file without decoding a value.
class TAccessCountCursor : public TAccessRowCursor {
  public:
    TAccessCountCursor(TAccessTableReader& reader, TDalFieldDesc field, TOpenCursors open)
        : TAccessRowCursor(std::move(open)) {
        while (reader.Next()) ++FCount;
        if (field.DataType == ftUnknown) field.DataType = TypeOfInteger(FCount);
        AddField(std::move(field));
        Advance();
    }

  private:
    bool Step() override { return !std::exchange(FStepped, true); }
    void ReadRow(TDalRow& row) override {
        TSqliteCell cell;
        cell.Type = SQLITE_INTEGER;
        cell.Int = FCount;
        ShapeValue(cell, FFields[0], row[0]);
    }

    int64_t FCount = 0;
    bool FStepped = false;
};

// A statement that reads columns of one table as they are, nothing else: "select * from [T]" or
// "select [A],[B] from [T]".
struct TPlainSelect {
    std::string Table;
    std::vector<size_t> Columns;  // the table's column of each result column
};

// The only SELECT of a query that has no condition, grouping, order, DISTINCT, TOP or UNION, and
// one source; null for any other query.
const TJetSelect* BareSelect(const TJetQuery& query) {
    if (query.Parts.size() != 1 || query.Crosstab || !query.Parameters.empty() || !query.OrderBy.empty())
        return nullptr;
    const TJetSelect& select = query.Parts[0];
    if (select.Distinct || select.Top >= 0 || select.Where || !select.GroupBy.empty() || select.Having ||
        !select.OrderBy.empty() || select.From.size() != 1)
        return nullptr;
    return &select;
}

// The file's name of a table source; empty for any other source.
std::string TableOf(const TJetSource& source, TAccessFile& file) {
    if (source.Kind != TJetSource::TKind::Table) return "";
    const auto& tables = file.TableNames();
    auto table = std::find_if(tables.begin(), tables.end(),
                              [&](const std::string& t) { return SameText(t, source.Name); });
    return table == tables.end() ? "" : *table;
}

// Only the table and its columns as they are: no alias, expression, parameter, condition, grouping,
// order, DISTINCT, TOP or UNION; every other statement is the SQL engine's.
std::optional<TPlainSelect> PlainSelectOf(const TJetQuery& query, TAccessFile& file) {
    const TJetSelect* select = BareSelect(query);
    if (!select || !select->From[0].Alias.empty()) return std::nullopt;
    TPlainSelect plain{TableOf(select->From[0], file), {}};
    if (plain.Table.empty()) return std::nullopt;
    const std::vector<TAccessColumn>& columns = file.TableDef(plain.Table).Columns;
    for (const TJetItem& item : select->Items) {
        const TJetExpr& e = *item.Expr;
        if (!item.Alias.empty() || !e.Qualifier.empty()) return std::nullopt;
        if (e.Kind == TJetExpr::TKind::Star) {
            for (size_t i = 0; i < columns.size(); ++i) plain.Columns.push_back(i);
            continue;
        }
        auto column = std::find_if(columns.begin(), columns.end(),
                                   [&](const TAccessColumn& c) { return SameText(c.Name, e.Text); });
        // A name that is no column is an Access parameter.
        if (e.Kind != TJetExpr::TKind::Column || column == columns.end()) return std::nullopt;
        plain.Columns.push_back(static_cast<size_t>(column - columns.begin()));
    }
    return plain;
}

// The table whose rows "select count(*) from [T]" or "select count(1) from (<plain select of T>) a"
// counts; empty for any other statement.
std::string CountedTableOf(const TJetQuery& query, TAccessFile& file) {
    const TJetSelect* select = BareSelect(query);
    if (!select || select->Items.size() != 1) return "";
    const TJetExpr& count = *select->Items[0].Expr;
    if (count.Kind != TJetExpr::TKind::Call || !SameText(count.Text, "count") || count.Distinct ||
        count.Args.size() != 1)
        return "";
    // Every row counts: the argument is * or a constant number, never null.
    const TJetExpr::TKind argument = count.Args[0]->Kind;
    if (argument != TJetExpr::TKind::Star && argument != TJetExpr::TKind::Number) return "";
    const TJetSource& source = select->From[0];
    if (source.Kind != TJetSource::TKind::Query) return TableOf(source, file);
    std::optional<TPlainSelect> inner = source.Query ? PlainSelectOf(*source.Query, file) : std::nullopt;
    return inner ? inner->Table : "";
}

// The read side of one file as it was when opened (with writer: as its transaction has changed it):
// the file's view and the SQLite engine over it.
struct TAccessReader {
    TAccessReader(const std::string& path, bool useUnicode, const std::string& password, bool readDamaged,
                  const TJetDatabase* writer)
        : File(path, useUnicode, password, true, readDamaged, writer), Engine(File) {}

    TAccessFile File;
    TAccessSqlEngine Engine;
};

// The file of one connection: the read side, opened again when the file changed, and the Jet
// writer, opened at the first write and kept for the connection.
class TAccessWorkspace {
  public:
    // A file created here gets newPassword as its database password (none when empty), never the
    // password the connection logs on with.
    // readDamaged: reads pass over damaged data pages, naming them (TakeSkipped).
    TAccessWorkspace(const std::string& path, const std::string& password, bool useUnicode,
                     bool createIfMissing, const std::string& newPassword, bool readDamaged)
        : FPath(CheckedPath(path)), FPassword(password), FUseUnicode(useUnicode), FReadDamaged(readDamaged) {
        if (createIfMissing) CreateWhenMissing(newPassword);
        FReader = std::make_shared<TAccessReader>(FPath, FUseUnicode, FPassword, FReadDamaged, nullptr);
        FStamp = FileStamp();
    }

    const std::string& Path() const { return FPath; }
    bool UseUnicode() const { return FUseUnicode; }
    const TOpenCursors& OpenCursors() const { return FOpenCursors; }

    // The read side of the file as it is now, with the changes of this connection's open transaction.
    const std::shared_ptr<TAccessReader>& Reader() {
        // The change time may not move between two writes close together: own writes also count.
        std::string stamp = FileStamp();
        if (FWritten || stamp != FStamp) {
            FWritten = false;
            // Until the commit, the writer's memory holds changes the file does not.
            const TJetDatabase* writer = FChangedInTransaction ? FWriter.get() : nullptr;
            auto reader =
                std::make_shared<TAccessReader>(FPath, FUseUnicode, FPassword, FReadDamaged, writer);
            std::lock_guard lock(FRunLock);
            FReader = std::move(reader);
            FStamp = stamp;
        }
        return FReader;
    }

    // From another thread: stops the query that runs on the read side now. A write is never broken
    // off, since the rows it wrote so far would stay in the file.
    void Interrupt() {
        std::lock_guard lock(FRunLock);
        if (!FWriting) sqlite3_interrupt(FReader->Engine.Db());
    }

    int64_t Write(TJetWriteStatement& statement, const std::vector<const TDalParam*>& params) {
        if (*FOpenCursors > 0)
            throw EUniError("Cannot change Access database " + FPath +
                            " while a query on it is open; close the query first");
        TWriting writing(*this);
        try {
            std::shared_ptr<TAccessReader> reader = statement.ReadsFile() ? Reader() : nullptr;
            TJetDatabase& db = Writer();
            // Even a statement that fails may leave pages in the file that only the writer's memory
            // takes back: the next read goes through the writer while its transaction lasts.
            FChangedInTransaction = db.InTransaction();
            FWritten = true;
            int64_t rows = statement.Execute(db, reader ? &reader->Engine : nullptr, params, FSchemaVersion);
            if (statement.IsDdl()) ++FSchemaVersion;
            return rows;
        } catch (const EUniError&) {
            throw;
        } catch (const EError& e) {
            throw EUniError(e.what());
        }
    }

    void StartTransaction() { FInTransaction = true; }
    void Commit() { EndTransaction(true); }
    void Rollback() { EndTransaction(false); }

  private:
    // Marks a write for Interrupt while it runs.
    class TWriting {
      public:
        explicit TWriting(TAccessWorkspace& workspace) : FWorkspace(workspace) { Set(true); }
        ~TWriting() { Set(false); }

      private:
        void Set(bool on) {
            std::lock_guard lock(FWorkspace.FRunLock);
            FWorkspace.FWriting = on;
        }
        TAccessWorkspace& FWorkspace;
    };

    static std::string CheckedPath(const std::string& path) {
        if (Trim(path).empty()) throw EUniError("Cannot open Access database: no file name given");
        return path;
    }

    // A missing .mdb or .accdb becomes a new empty database; an existing file is never replaced.
    // Only on request: a mistyped source file name must fail, not open an empty database.
    bool CreateWhenMissing(const std::string& newPassword) {
        struct stat st;
        if (stat(FPath.c_str(), &st) == 0 || errno != ENOENT) return false;
        std::filesystem::path path(FPath);
        std::string ext = LowerCase(path.extension().string());
        if (ext != ".mdb" && ext != ".accdb") return false;
        std::error_code ec;
        if (!std::filesystem::is_directory(path.parent_path().empty() ? "." : path.parent_path(), ec))
            return false;
        try {
            FWriter = TJetDatabase::Create(FPath, ext == ".mdb" ? TJetFormat::Jet4 : TJetFormat::Ace12,
                                           newPassword);
            FPassword = newPassword;
        } catch (const EError& e) {
            throw EUniError("Cannot create Access database " + FPath + ": " + e.what());
        }
        return true;
    }

    TJetDatabase& Writer() {
        if (!FWriter) FWriter = TJetDatabase::Open(FPath, FPassword);
        if (FInTransaction && !FWriter->InTransaction()) FWriter->BeginTransaction();
        return *FWriter;
    }

    void EndTransaction(bool commit) {
        FInTransaction = false;
        FChangedInTransaction = false;
        if (!FWriter || !FWriter->InTransaction()) return;
        FWritten = true;
        ++FSchemaVersion;  // a rollback may take back a table
        try {
            if (commit)
                FWriter->Commit();
            else
                FWriter->Rollback();
        } catch (const EUniError&) {
            throw;
        } catch (const EError& e) {
            throw EUniError(e.what());
        }
    }

    // Size and change time: a write by this or another connection changes it.
    std::string FileStamp() const {
        struct stat st;
        if (stat(FPath.c_str(), &st) != 0) return "";
        return std::to_string(st.st_size) + "/" + std::to_string(st.st_mtim.tv_sec) + "." +
               std::to_string(st.st_mtim.tv_nsec);
    }

    std::string FPath, FPassword;
    bool FUseUnicode;
    bool FReadDamaged;
    std::unique_ptr<TJetDatabase> FWriter;
    std::shared_ptr<TAccessReader> FReader;
    std::string FStamp;
    TOpenCursors FOpenCursors = std::make_shared<int>(0);
    int FSchemaVersion = 0;
    bool FInTransaction = false;
    bool FChangedInTransaction = false;
    bool FWritten = false;  // by this connection since the read side was opened
    std::mutex FRunLock;    // FReader's changes and FWriting, against Interrupt from another thread
    bool FWriting = false;
};

class TAccessStatement : public TDalStatement {
  public:
    explicit TAccessStatement(TAccessWorkspace& workspace) : FWorkspace(workspace) {}

    void Prepare(const std::string& sql) override {
        Clear();
        TJetStatement parsed = ParseJetStatement(sql, FWorkspace.Path());
        if (auto* write = std::get_if<TJetWrite>(&parsed)) {
            FWrite = std::make_unique<TJetWriteStatement>(std::move(*write), sql, FWorkspace.Path());
        } else {
            FParsed = std::make_shared<const TJetQuery>(std::move(std::get<TJetQuery>(parsed)));
            PrepareQuery();
        }
    }

    std::unique_ptr<TDalCursor> Execute(const std::vector<const TDalParam*>& params) override {
        FRowsAffected = -1;
        if (FWrite) {
            FRowsAffected = FWorkspace.Write(*FWrite, params);
            return nullptr;
        }
        if (!FQuery) throw EUniError("Statement is not prepared");
        // Prepared on a read side that no longer shows the file.
        if (FReader != FWorkspace.Reader()) PrepareQuery();
        sqlite3_stmt* stmt = FQuery->Run(params);
        if (auto cursor = PlainSelectCursor(stmt)) return cursor;
        if (!FCountedTable.empty())
            return std::make_unique<TAccessCountCursor>(*FReader->File.OpenTable(FCountedTable),
                                                        DeclaredField(stmt, 0, FReader->File),
                                                        FWorkspace.OpenCursors());
        return std::make_unique<TAccessCursor>(stmt, FReader->File, FWorkspace.UseUnicode(),
                                               FWorkspace.OpenCursors());
    }

    int64_t RowsAffected() const override { return FRowsAffected; }

    std::vector<std::string> ParameterNames() const override {
        return FQuery ? FQuery->Parameters() : std::vector<std::string>();
    }

  private:
    void Clear() {
        FPlainSelect.reset();
        FCountedTable.clear();
        FQuery.reset();
        FParsed.reset();
        FReader.reset();
        FWrite.reset();
    }

    void PrepareQuery() {
        std::shared_ptr<TAccessReader> reader = FWorkspace.Reader();
        FQuery.reset();
        FQuery = std::make_unique<TJetSqlStatement>(reader->Engine, FParsed);
        FReader = reader;
        FPlainSelect = PlainSelectOf(*FParsed, reader->File);
        FCountedTable = CountedTableOf(*FParsed, reader->File);
    }

    // A plain select read without the SQLite engine, with the fields the engine's statement declares;
    // null for other statements and for a column the declared types do not describe.
    std::unique_ptr<TDalCursor> PlainSelectCursor(sqlite3_stmt* stmt) {
        if (!FPlainSelect) return nullptr;
        TAccessFile& file = FReader->File;
        if (static_cast<size_t>(sqlite3_column_count(stmt)) != FPlainSelect->Columns.size()) return nullptr;
        std::vector<TDalFieldDesc> fields;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            fields.push_back(DeclaredField(stmt, i, file));
            if (fields.back().DataType == ftUnknown) return nullptr;
        }
        return std::make_unique<TAccessTableCursor>(file.OpenTable(FPlainSelect->Table),
                                                    FPlainSelect->Columns, std::move(fields),
                                                    FWorkspace.OpenCursors());
    }

    TAccessWorkspace& FWorkspace;
    std::unique_ptr<TJetWriteStatement> FWrite;
    std::shared_ptr<const TJetQuery> FParsed;  // the statement when it is a query
    std::shared_ptr<TAccessReader> FReader;    // the read side FQuery belongs to
    std::unique_ptr<TJetSqlStatement> FQuery;
    std::optional<TPlainSelect> FPlainSelect;  // what the query reads, when it reads columns as they are
    std::string FCountedTable;  // the table whose rows the query counts, when that is all it does
    int64_t FRowsAffected = -1;
};

TDalFieldDesc TextField(const char* name) {
    return {name, ftString, 0, 0, 0, false, false, "varchar"};
}
TDalFieldDesc IntField(const char* name) {
    return {name, ftInteger, 0, 0, 0, false, false, "integer"};
}

TDalValue IntOrNull(int value, bool present) {
    return present ? DalInt(value) : DalNull();
}

class TAccessSession : public TDalSession {
  public:
    explicit TAccessSession(const TUniConnection& c)
        : FWorkspace(c.Database, c.Password, Option(c, "UseUnicode"), Option(c, "CreateIfMissing"),
                     TextOption(c, "NewPassword"), Option(c, "ReadDamaged")) {}

    std::string ServerVersion() override { return FWorkspace.Reader()->File.VersionText(); }
    std::vector<std::string> TakeSkipped() override { return FWorkspace.Reader()->File.TakeSkipped(); }

    std::unique_ptr<TDalStatement> CreateStatement() override {
        return std::make_unique<TAccessStatement>(FWorkspace);
    }

    std::unique_ptr<TDalCursor> OpenMetaData(const std::string& kind, const TDalOptions& r) override {
        FMetaReader = FWorkspace.Reader();
        if (SameText(kind, "Tables")) return Tables(r);
        if (SameText(kind, "Columns")) return Columns(r);
        if (SameText(kind, "Indexes")) return Indexes(r, false);
        if (SameText(kind, "IndexColumns")) return Indexes(r, true);
        if (SameText(kind, "SpecialColumns")) return SpecialColumns(r);
        if (SameText(kind, "ForeignKeys")) return ForeignKeys(r);
        if (SameText(kind, "LinkedTables")) return LinkedTables();
        throw EUniError("Unknown metadata kind: " + kind);
    }

    void StartTransaction() override { FWorkspace.StartTransaction(); }
    void Commit() override { FWorkspace.Commit(); }
    void Rollback() override { FWorkspace.Rollback(); }
    bool Cancel() override {
        FWorkspace.Interrupt();
        return true;
    }

  private:
    static std::string TextOption(const TUniConnection& c, const char* name) {
        auto it = c.SpecificOptions.find(name);
        return it == c.SpecificOptions.end() ? "" : it->second;
    }
    static bool Option(const TUniConnection& c, const char* name) {
        return StrToBoolDef(TextOption(c, name), false);
    }

    // The read side of the current metadata call; its rows are copied out at once.
    TAccessFile& File() { return FMetaReader->File; }

    static std::string Restriction(const TDalOptions& r, const char* name) {
        auto it = r.find(name);
        return it == r.end() ? "" : Trim(it->second);
    }

    static bool Matches(const std::string& restriction, const std::string& value) {
        return restriction.empty() || SameText(restriction, value);
    }

    std::vector<std::string> TablesFor(const TDalOptions& r) {
        std::string wanted = Restriction(r, "TABLE_NAME");
        std::vector<std::string> names;
        for (const auto& t : File().TableNames())
            if (Matches(wanted, t)) names.push_back(t);
        if (!wanted.empty() && names.empty()) throw EUniError("Table not found: " + wanted);
        return names;
    }

    std::unique_ptr<TDalCursor> Tables(const TDalOptions& r) {
        auto cursor = std::make_unique<TDalMemoryCursor>(
            std::vector<TDalFieldDesc>{TextField("TABLE_CATALOG"), TextField("TABLE_SCHEMA"),
                                       TextField("TABLE_NAME"), TextField("TABLE_TYPE")});
        std::string type = UpperCase(Restriction(r, "TABLE_TYPE"));
        std::string wanted = Restriction(r, "TABLE_NAME");
        // Saved select and union queries are the file's views, offered when asked for.
        if (type.find("VIEW") != std::string::npos)
            for (const auto& [name, q] : FMetaReader->Engine.SavedQueries().All())
                if (!q.Sql.empty() && Matches(wanted, name))
                    cursor->AddRow({DalText(File().Path()), DalNull(), DalText(name), DalText("VIEW")});
        if (!type.empty() && type.find("TABLE") == std::string::npos) return cursor;
        for (const auto& t : File().TableNames())
            // Access lists no MSys table, even one whose flags do not mark it a system table; queries may
            // still name them.
            if (Matches(wanted, t) && !StartsWith(LowerCase(t), "msys"))
                cursor->AddRow({DalText(File().Path()), DalNull(), DalText(t), DalText("TABLE")});
        return cursor;
    }

    std::unique_ptr<TDalCursor> Columns(const TDalOptions& r) {
        auto cursor = std::make_unique<TDalMemoryCursor>(std::vector<TDalFieldDesc>{
            TextField("TABLE_SCHEMA"), TextField("TABLE_NAME"), TextField("COLUMN_NAME"),
            IntField("COLUMN_POSITION"), TextField("DATA_TYPE"), IntField("DATA_LENGTH"),
            IntField("DATA_PRECISION"), IntField("DATA_SCALE"), IntField("NULLABLE"),
            TextField("DEFAULT_VALUE")});
        std::string column = Restriction(r, "COLUMN_NAME");
        for (const auto& t : TablesFor(r)) {
            const TAccessTableDef& def = File().TableDef(t);
            for (size_t i = 0; i < def.Columns.size(); ++i) {
                const TAccessColumn& c = def.Columns[i];
                if (!Matches(column, c.Name)) continue;
                bool exact = c.TypeName == "numeric" || c.TypeName == "currency";
                cursor->AddRow({DalNull(), DalText(def.Name), DalText(c.Name),
                                DalInt(static_cast<int>(i) + 1), DalText(c.TypeName),
                                IntOrNull(c.Length, c.Length > 0), IntOrNull(c.Precision, exact),
                                IntOrNull(c.Scale, exact), DalInt(c.Nullable ? 1 : 0),
                                c.DefaultValue.empty() ? DalNull() : DalText(c.DefaultValue)});
            }
        }
        return cursor;
    }

    std::unique_ptr<TDalCursor> Indexes(const TDalOptions& r, bool columns) {
        std::vector<TDalFieldDesc> fields{TextField("TABLE_SCHEMA"), TextField("TABLE_NAME"),
                                          TextField("INDEX_NAME")};
        if (columns) {
            fields.push_back(TextField("COLUMN_NAME"));
            fields.push_back(IntField("COLUMN_POSITION"));
            fields.push_back(TextField("SORT_ORDER"));
        } else {
            for (const char* flag : {"UNIQUE", "PRIMARY_KEY", "IGNORE_NULLS", "REQUIRED"})
                fields.push_back(IntField(flag));
        }
        auto cursor = std::make_unique<TDalMemoryCursor>(fields);
        std::string index = Restriction(r, "INDEX_NAME");
        for (const auto& t : TablesFor(r)) {
            const TAccessTableDef& def = File().TableDef(t);
            for (const auto& x : def.Indexes) {
                if (!Matches(index, x.Name)) continue;
                if (!columns) {
                    cursor->AddRow({DalNull(), DalText(def.Name), DalText(x.Name), DalInt(x.Unique ? 1 : 0),
                                    DalInt(x.PrimaryKey ? 1 : 0), DalInt(x.IgnoreNulls ? 1 : 0),
                                    DalInt(x.Required ? 1 : 0)});
                    continue;
                }
                for (size_t k = 0; k < x.Columns.size(); ++k)
                    cursor->AddRow({DalNull(), DalText(def.Name), DalText(x.Name), DalText(x.Columns[k]),
                                    DalInt(static_cast<int>(k) + 1),
                                    DalText(x.Descending[k] ? "DESC" : "ASC")});
            }
        }
        return cursor;
    }

    std::unique_ptr<TDalCursor> SpecialColumns(const TDalOptions& r) {
        auto cursor = std::make_unique<TDalMemoryCursor>(
            std::vector<TDalFieldDesc>{TextField("TABLE_SCHEMA"), TextField("TABLE_NAME"),
                                       TextField("COLUMN_NAME"), IntField("COLUMN_POSITION")});
        for (const auto& t : TablesFor(r)) {
            const TAccessTableDef& def = File().TableDef(t);
            for (const auto& x : def.Indexes) {
                if (!x.PrimaryKey) continue;
                for (size_t k = 0; k < x.Columns.size(); ++k)
                    cursor->AddRow({DalNull(), DalText(def.Name), DalText(x.Columns[k]),
                                    DalInt(static_cast<int>(k) + 1)});
            }
        }
        return cursor;
    }

    // The enforced relationships of the tables, one row per column pair; rules as ODBC numbers them.
    std::unique_ptr<TDalCursor> ForeignKeys(const TDalOptions& r) {
        auto cursor = std::make_unique<TDalMemoryCursor>(std::vector<TDalFieldDesc>{
            TextField("FK_NAME"), TextField("FK_TABLE_NAME"), TextField("FK_COLUMN_NAME"),
            TextField("PK_TABLE_NAME"), TextField("PK_COLUMN_NAME"), IntField("KEY_SEQ"),
            IntField("UPDATE_RULE"), IntField("DELETE_RULE")});
        constexpr int Cascade = 0, Restrict = 1;
        for (const auto& t : TablesFor(r))
            for (const TAccessRelationship& rel : File().Relationships()) {
                if (!SameText(rel.Table, t)) continue;
                for (size_t k = 0; k < rel.Columns.size(); ++k)
                    cursor->AddRow({DalText(rel.Name), DalText(t), DalText(rel.Columns[k]),
                                    DalText(rel.RefTable), DalText(rel.RefColumns[k]),
                                    DalInt(static_cast<int>(k) + 1),
                                    DalInt(rel.CascadeUpdate ? Cascade : Restrict),
                                    DalInt(rel.CascadeDelete ? Cascade : Restrict)});
            }
        return cursor;
    }

    std::unique_ptr<TDalCursor> LinkedTables() {
        auto cursor = std::make_unique<TDalMemoryCursor>(
            std::vector<TDalFieldDesc>{TextField("TABLE_NAME"), TextField("TARGET_DATABASE"),
                                       TextField("TARGET_TABLE_NAME"), IntField("TARGET_EXISTS")});
        for (const TAccessLink& link : File().Links())
            cursor->AddRow({DalText(link.Name), DalText(link.Database), DalText(link.ForeignName),
                            DalInt(link.TargetExists ? 1 : 0)});
        return cursor;
    }

    TAccessWorkspace FWorkspace;
    std::shared_ptr<TAccessReader> FMetaReader;
};

}  // namespace

TAccessUniProvider::TAccessUniProvider(TComponent* owner) : TUniProvider(owner) {
    RegisterAccessProvider();
}

void RegisterAccessProvider() {
    RegisterDalProvider("Access",
                        [](const TUniConnection& c) { return std::make_unique<TAccessSession>(c); });
}
