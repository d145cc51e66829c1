/*
 * Runs one parsed Access query on the engine's SQLite database. The query is translated to SQLite
 * SQL and prepared once, and each run binds the layer's values to it. TPreparedStmt owns a
 * statement only until Release hands it on. Bind and ValueOf fill the ? markers by position, then
 * the Access parameters by name or by place. While Translate runs, the translator calls back into
 * PivotValues; that call sets FPivoted, so later runs translate again with their own values,
 * because a crosstab's columns depend on the data.
 */
#include "platform/access/UJetSqlStatement.h"

#include <sqlite3.h>

#include <cstdio>
#include <utility>

#include "platform/os/UTextUtil.h"

namespace {

class TPreparedStmt {
  public:
    // Throws with SQLite's message. The message is copied before the statement is finalized.
    TPreparedStmt(sqlite3* db, const std::string& sql) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &Stmt, nullptr) != SQLITE_OK) {
            std::string message = sqlite3_errmsg(db);
            sqlite3_finalize(Stmt);
            throw EUniError(message);
        }
    }
    ~TPreparedStmt() { sqlite3_finalize(Stmt); }
    TPreparedStmt(const TPreparedStmt&) = delete;
    TPreparedStmt& operator=(const TPreparedStmt&) = delete;
    // Hands the statement to the caller. The destructor then finalizes a null pointer, which
    // SQLite treats as a no-op.
    sqlite3_stmt* Release() { return std::exchange(Stmt, nullptr); }
    sqlite3_stmt* Stmt = nullptr;
};

// Looks up a name only among the values after the markers. Example: Markers 2, Parameters
// ["Start", "End"], four values. "End" is first searched by name in values 2 and 3; if no name
// matches, value 3 is used when it has no name. Otherwise the result is null.
const TDalParam* ValueOf(const TJetTranslation& t, size_t parameter,
                         const std::vector<const TDalParam*>& params) {
    const std::string& name = t.Parameters[parameter];
    for (size_t i = static_cast<size_t>(t.Markers); i < params.size(); ++i)
        if (SameText(params[i]->Name, name)) return params[i];
    size_t place = static_cast<size_t>(t.Markers) + parameter;
    return place < params.size() && params[place]->Name.empty() ? params[place] : nullptr;
}

// Reset and clear the bindings so that a reused statement keeps nothing from its last run. Markers
// take the values 1..Markers by position, capped by the statement's parameter count and the number
// of values.
void Bind(sqlite3_stmt* stmt, const TJetTranslation& t, const std::vector<const TDalParam*>& params) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    int count = sqlite3_bind_parameter_count(stmt);
    for (int i = 0; i < t.Markers && i < count && static_cast<size_t>(i) < params.size(); ++i)
        BindDalValue(stmt, i + 1, params[static_cast<size_t>(i)]->Value);
    for (size_t p = 0; p < t.Parameters.size(); ++p) {
        const TDalParam* value = ValueOf(t, p, params);
        // A missing value fails even when the statement has no slot for that parameter.
        if (!value)
            throw EUniError("No value given for one or more required parameters: [" + t.Parameters[p] + "]");
        int index = t.Markers + static_cast<int>(p) + 1;
        if (index <= count) BindDalValue(stmt, index, value->Value);
    }
}

// The length comes from sqlite3_column_bytes, so text with embedded zero bytes stays whole. A null
// column gives "".
std::string Column(sqlite3_stmt* stmt, int i) {
    const auto* text = sqlite3_column_text(stmt, i);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<size_t>(sqlite3_column_bytes(stmt, i)))
                : "";
}

// A value of the pivot as a literal that compares equal to it.
std::string Literal(sqlite3_stmt* stmt, int i) {
    // Example: a real prints with 17 significant digits so that it reads back as the same double,
    // and the blob bytes 0A FF become X'0AFF'.
    switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_NULL:
            return "NULL";
        case SQLITE_INTEGER:
            return std::to_string(sqlite3_column_int64(stmt, i));
        case SQLITE_FLOAT: {
            char buf[40];
            std::snprintf(buf, sizeof buf, "%.17g", sqlite3_column_double(stmt, i));
            return buf;
        }
        case SQLITE_BLOB: {
            std::string hex = "X'";
            const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, i));
            for (int k = 0; k < sqlite3_column_bytes(stmt, i); ++k) {
                char b[3];
                std::snprintf(b, sizeof b, "%02X", bytes[k]);
                hex += b;
            }
            return hex + "'";
        }
        default:
            return "'" + ReplaceAll(Column(stmt, i), "'", "''") + "'";
    }
}

}  // namespace

// Translates with no values. For a crosstab without an IN list, PivotValues sees FParams null,
// returns no columns and sets FPivoted.
TJetSqlStatement::TJetSqlStatement(TAccessSqlEngine& engine, std::shared_ptr<const TJetQuery> query)
    : FEngine(engine), FParsed(std::move(query)) {
    // A crosstab is prepared without its columns here, so that errors show at once.
    Translate(nullptr);
}

TJetSqlStatement::~TJetSqlStatement() {
    sqlite3_finalize(FStmt);
}

// FParams is set only for the duration of the translation, so PivotValues can read this run's
// values. The new statement is prepared before the old one is finalized; if preparing fails, FStmt
// and FTranslation keep the previous statement's state, and the engine is asked to check the
// tables named in the error before it is rethrown.
void TJetSqlStatement::Translate(const std::vector<const TDalParam*>* params) {
    FParams = params;
    TJetTranslation translation = TranslateJetQuery(*FParsed, this, FEngine.File().Path());
    FParams = nullptr;
    try {
        TPreparedStmt prepared(FEngine.Db(), translation.Sql);
        sqlite3_finalize(FStmt);
        FStmt = prepared.Release();
    } catch (const EUniError& e) {
        FEngine.CheckTablesOf(e.what());
        throw;
    }
    FTranslation = std::move(translation);
}

// A pivoted query is translated and prepared again for every run, so its columns match the current
// data.
sqlite3_stmt* TJetSqlStatement::Run(const std::vector<const TDalParam*>& params) {
    if (FPivoted) Translate(&params);
    Bind(FStmt, FTranslation, params);
    return FStmt;
}

bool TJetSqlStatement::TableColumns(const std::string& table, std::vector<std::string>& out) const {
    return FEngine.TableColumns(table, out);
}

std::vector<bool> TJetSqlStatement::ExactColumns(const std::string& table) const {
    return FEngine.ExactColumns(table);
}

std::string TJetSqlStatement::SavedQuery(const std::string& name) const {
    return FEngine.SavedQuery(name);
}

// Binds the values query with the same values as the run. Each row gives a column: column 0
// becomes the literal that selects that value, column 1 becomes its heading, and a Null value gets
// the heading "<>". Any stop other than SQLITE_DONE throws.
std::vector<TJetPivotValue> TJetSqlStatement::PivotValues(const TJetTranslation& valuesQuery) const {
    FPivoted = true;
    if (!FParams) return {};
    TPreparedStmt query(FEngine.Db(), valuesQuery.Sql);
    Bind(query.Stmt, valuesQuery, *FParams);
    std::vector<TJetPivotValue> values;
    int rc;
    while ((rc = sqlite3_step(query.Stmt)) == SQLITE_ROW) {
        bool null = sqlite3_column_type(query.Stmt, 0) == SQLITE_NULL;
        values.push_back({Literal(query.Stmt, 0), null ? "<>" : Column(query.Stmt, 1)});
    }
    if (rc != SQLITE_DONE) throw EUniError(sqlite3_errmsg(FEngine.Db()));
    return values;
}
