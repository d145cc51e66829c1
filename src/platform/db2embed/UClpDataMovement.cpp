/*
 * Runs EXPORT, IMPORT and LOAD between tables and delimited files, printing progress and summary
 * messages in DB2's style. Export executes the query after the format clause and streams each
 * fetched row as text to a TDelWriter. Import and Load share one path. It parses the clause,
 * describes the target columns with a SELECT and builds an INSERT with markers. Then, with
 * autocommit off, it may delete the existing rows and inserts each TDelReader row, rejecting
 * failed rows one at a time. The run commits or rolls back as one unit, and the processor's
 * autocommit is restored afterwards.
 */
#include "UClpDataMovement.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <set>

namespace {

// The words that end the modifiers of a MODIFIED BY clause.
bool EndsModifiers(const std::string& word) {
    // Modifier words are taken until one of these keywords, or a word starting with "(", begins
    // the rest of the command: "MODIFIED BY a b INSERT INTO t" gives the modifiers a and b.
    static const std::set<std::string> words = {"INSERT", "REPLACE", "SELECT",   "WITH",
                                                "VALUES", "METHOD",  "MESSAGES", "COMMITCOUNT"};
    return words.count(UpperCase(word)) || word.front() == '(';
}

bool IsQuery(const std::string& word) {
    // A query begins with "(", or with SELECT, WITH or VALUES in any letter case.
    std::string upper = UpperCase(word);
    return !word.empty() &&
           (word.front() == '(' || upper == "SELECT" || upper == "WITH" || upper == "VALUES");
}

// "05/31/2024 10:11:12.123456", as the load's phase messages show the time.
std::string LoadTime() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // time_t carries whole seconds only, so the microseconds come from the remainder of the epoch
    // count.
    long micros = static_cast<long>(
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() % 1000000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[64];
    // strftime returns how many characters it wrote, so the microseconds go right after them: 42
    // microseconds append ".000042".
    size_t n = std::strftime(text, sizeof text, "%m/%d/%Y %H:%M:%S", &local);
    std::snprintf(text + n, sizeof text - n, ".%06ld", micros);
    return text;
}

// The result columns of a prepared or executed statement: their names and DEL forms.
std::vector<TDelColumn> DescribeColumns(SQLHSTMT stmt, std::vector<std::string>* names = nullptr) {
    std::vector<TDelColumn> columns;
    for (const TClpResultColumn& c : ResultColumns(stmt)) {
        // DelColumn maps each SQL type, size and digits to its DEL form. The names, when asked
        // for, are kept in the same order as the columns.
        columns.push_back(DelColumn(c.Type, c.Size, c.Digits));
        if (names) names->push_back(c.Name);
    }
    return columns;
}

std::string Joined(const std::vector<std::string>& parts, const std::string& separator) {
    std::string text;
    // The separator goes only between parts: a, b and c joined with ", " give "a, b, c", and an
    // empty list gives "".
    for (const std::string& part : parts) text += (text.empty() ? "" : separator) + part;
    return text;
}

}  // namespace

TDelFormat TClpDataMovement::ReadFormat(TClpWords& words) {
    words.Expect("OF");
    words.Expect("DEL");
    TDelFormat format;
    // Without MODIFIED BY, the default format is returned and the next word is left for the
    // caller.
    if (!words.Accept("MODIFIED")) return format;
    words.Expect("BY");
    while (!words.AtEnd() && !EndsModifiers(words.Peek())) format.AddModifier(words.Next());
    return format;
}

bool TClpDataMovement::Export(TClpWords& words) {
    words.Expect("TO");
    std::string fileName = words.NextFileName();
    TDelFormat format = ReadFormat(words);
    // Anything but a query would run before a row is written.
    if (!IsQuery(words.Peek())) words.Unexpected("SELECT");
    // The file is opened, and truncated, only after the query word has passed the check. A failed
    // open returns before any SQL runs.
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    if (!file) {
        FOutput.Err() << "SQL3001C  An I/O error occurred while opening the output file \"" << fileName
                      << "\".\n";
        return false;
    }
    TClpStatement query(FConnection.Handle());
    // The query is the rest of the command as written, passed to the engine unchanged.
    std::string sql = words.Rest();
    if (SQLExecDirect(query.Handle(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS) == SQL_ERROR) {
        FOutput.Diagnostics(SQL_HANDLE_STMT, query.Handle());
        return false;
    }
    FOutput.Out() << "SQL3104N  The Export utility is beginning to export data to file \"" << fileName
                  << "\".\n\n";
    std::vector<TDelColumn> columns = DescribeColumns(query.Handle());
    TDelWriter writer(file, format, columns);
    TDelRow row(columns.size());
    long rows = 0;
    SQLRETURN rc;
    // A fetch of SQL_NO_DATA ends the loop normally. A failed column read sets rc to SQL_ERROR, so
    // that row is not written and the statement's diagnostics are shown.
    while ((rc = SQLFetch(query.Handle())) == SQL_SUCCESS) {
        for (size_t i = 0; i < row.size(); ++i)
            if (!ColumnText(query.Handle(), static_cast<SQLUSMALLINT>(i + 1), row[i])) rc = SQL_ERROR;
        if (rc == SQL_ERROR) break;
        writer.Write(row);
        ++rows;
    }
    if (rc == SQL_ERROR) {
        FOutput.Diagnostics(SQL_HANDLE_STMT, query.Handle());
        return false;
    }
    // The flush brings out write errors that buffered writes have not reported yet, before the row
    // count is printed.
    if (!file.flush()) {
        FOutput.Err() << "SQL3002C  An I/O error occurred while writing to the output file \"" << fileName
                      << "\".\n";
        return false;
    }
    FOutput.Out() << "SQL3105N  The Export utility has finished exporting \"" << rows << "\" rows.\n\n\n"
                  << "Number of rows exported: " << rows << "\n\n";
    return true;
}

void TClpDataMovement::InsertRows(TClpStatement& insert, const std::vector<TDelColumn>& columns,
                                  TDelReader& reader, TCounts& counts) {
    // values and indicators are bound by address for every row and reused, so they must outlast
    // every SQLExecute in the loop.
    TDelRow fields, values(columns.size());
    std::vector<SQLLEN> indicators(columns.size());
    while (reader.Next(fields)) {
        ++counts.Read;
        for (size_t i = 0; i < columns.size(); ++i) {
            // Missing trailing fields reach DelValueForColumn as nullopt, and fields beyond the
            // column count are ignored.
            values[i] = DelValueForColumn(i < fields.size() ? fields[i] : std::nullopt, columns[i]);
            insert.BindText(static_cast<SQLUSMALLINT>(i + 1), values[i], indicators[i]);
        }
        // A failed insert rejects only its own row. The SQLCODE, the diagnostics and the row
        // number are printed; counts.Read is already incremented, so rows are counted from 1. Then
        // the next row is read.
        if (SQLExecute(insert.Handle()) != SQL_ERROR) continue;
        ++counts.Rejected;
        FOutput.Err() << "SQL3148W  A row from the input file was not inserted into the table.  SQLCODE \""
                      << FirstDiagnostic(SQL_HANDLE_STMT, insert.Handle()).Code << "\" was returned.\n";
        FOutput.Diagnostics(SQL_HANDLE_STMT, insert.Handle());
        FOutput.Err() << "SQL3185W  The previous error occurred while processing data from row \""
                      << counts.Read << "\" of the input file.\n";
    }
}

void TClpDataMovement::Summary(bool load, const TCounts& counts) {
    // Rows loaded or inserted are rows read minus rows rejected: 10 read with 2 rejected prints 8.
    // The committed line shows every row read.
    long inserted = counts.Read - counts.Rejected;
    std::ostream& out = FOutput.Out();
    out << "SQL3110N  The utility has completed processing.  \"" << counts.Read
        << "\" rows were read from the input file.\n\n";
    if (load) {
        out << "SQL3519W  Begin Load Consistency Point. Input record count = \"" << counts.Read << "\".\n\n"
            << "SQL3520W  Load Consistency Point was successful.\n\n"
            << "SQL3515W  The utility has finished the \"LOAD\" phase at time \"" << LoadTime() << "\".\n\n\n"
            << "Number of rows read         = " << counts.Read << "\n"
            << "Number of rows skipped      = 0\n"
            << "Number of rows loaded       = " << inserted << "\n"
            << "Number of rows rejected     = " << counts.Rejected << "\n"
            << "Number of rows deleted      = 0\n"
            << "Number of rows committed    = " << counts.Read << "\n\n";
        return;
    }
    out << "SQL3221W  ...Begin COMMIT WORK. Input Record Count = \"" << counts.Read << "\".\n\n"
        << "SQL3222W  ...COMMIT of any database changes was successful.\n\n"
        << "SQL3149N  \"" << counts.Read << "\" rows were processed from the input file.  \"" << inserted
        << "\" rows were successfully inserted into the table.  \"" << counts.Rejected
        << "\" rows were rejected.\n\n\n"
        << "Number of rows read         = " << counts.Read << "\n"
        << "Number of rows skipped      = 0\n"
        << "Number of rows inserted     = " << inserted << "\n"
        << "Number of rows updated      = 0\n"
        << "Number of rows rejected     = " << counts.Rejected << "\n"
        << "Number of rows committed    = " << counts.Read << "\n\n";
}

bool TClpDataMovement::DescribeInsert(const std::string& table, std::vector<std::string> targets,
                                      std::string& insertSql, std::vector<TDelColumn>& columns) {
    for (std::string& target : targets) target = QuotedIdentifier(target);
    TClpStatement describe(FConnection.Handle());
    // Preparing a SELECT gives the target columns in order; with no column list, that is every
    // column of the table.
    std::string select = "SELECT " + (targets.empty() ? "*" : Joined(targets, ", ")) + " FROM " + table;
    if (SQLPrepare(describe.Handle(), reinterpret_cast<SQLCHAR*>(select.data()), SQL_NTS) == SQL_ERROR) {
        FOutput.Diagnostics(SQL_HANDLE_STMT, describe.Handle());
        return false;
    }
    std::vector<std::string> names;
    columns = DescribeColumns(describe.Handle(), &names);
    // The names from the describe are quoted again, so the INSERT lists the same columns as the
    // SELECT, with one marker each: columns A and B give INSERT INTO t ("A", "B") VALUES (?, ?).
    for (std::string& name : names) name = QuotedIdentifier(name);
    insertSql = "INSERT INTO " + table + " (" + Joined(names, ", ") + ") VALUES (" +
                Joined(std::vector<std::string>(columns.size(), "?"), ", ") + ")";
    return true;
}

bool TClpDataMovement::PrepareInsert(TClpStatement& insert, const std::string& table, bool replace,
                                     std::string insertSql) {
    std::string clear = "DELETE FROM " + table;
    // REPLACE first deletes every row on the same statement handle. Autocommit is already off
    // here, so if preparing the insert then fails, the rollback undoes the delete.
    if ((replace &&
         SQLExecDirect(insert.Handle(), reinterpret_cast<SQLCHAR*>(clear.data()), SQL_NTS) == SQL_ERROR) ||
        SQLPrepare(insert.Handle(), reinterpret_cast<SQLCHAR*>(insertSql.data()), SQL_NTS) == SQL_ERROR) {
        FOutput.Diagnostics(SQL_HANDLE_STMT, insert.Handle());
        return false;
    }
    return true;
}

bool TClpDataMovement::Import(TClpWords& words, bool load) {
    // For LOAD an optional CLIENT word before FROM is accepted and ignored.
    if (load) words.Accept("CLIENT");
    words.Expect("FROM");
    std::string fileName = words.NextFileName();
    TDelFormat format = ReadFormat(words);
    bool replace = words.Accept("REPLACE");
    // REPLACE is tried first; otherwise INSERT is required, and its absence reports INSERT as the
    // expected word.
    if (!replace && !words.Accept("INSERT")) words.Unexpected("INSERT");
    words.Expect("INTO");
    TClpNameReader names(words.Rest());
    std::string table = QuotedTableName(names.TableName());
    std::vector<std::string> targets = names.OptionalColumnList();
    names.ExpectEnd();
    // The file is opened only after the whole command has been parsed, so syntax errors are
    // reported before file errors.
    std::ifstream file(fileName, std::ios::binary);
    if (!file) {
        FOutput.Err() << "SQL2036N  The path for the file or device \"" << fileName << "\" is not valid.\n";
        return false;
    }
    std::string insertSql;
    std::vector<TDelColumn> columns;
    // The describe runs before autocommit is turned off, so a failure here leaves the connection's
    // mode untouched.
    if (!DescribeInsert(table, targets, insertSql, columns)) return false;

    FOutput.Out() << "SQL3109N  The utility is beginning to load data from file \"" << fileName << "\".\n\n";
    if (load)
        FOutput.Out() << "SQL3500W  The utility is beginning the \"LOAD\" phase at time \"" << LoadTime()
                      << "\".\n\n";
    // One unit of work, whatever the processor's autocommit.
    FConnection.SetAutoCommit(false);
    TClpStatement insert(FConnection.Handle());
    bool ready = PrepareInsert(insert, table, replace, insertSql);
    TCounts counts;
    if (ready) {
        TDelReader reader(file, format);
        InsertRows(insert, columns, reader, counts);
    }
    // The work commits whenever the insert was prepared, even if some rows were rejected. It rolls
    // back only when preparation failed, which also undoes a REPLACE delete.
    SQLEndTran(SQL_HANDLE_DBC, FConnection.Handle(), ready ? SQL_COMMIT : SQL_ROLLBACK);
    // Restores the setting the processor holds in FAutoCommit, not simply autocommit on.
    FConnection.SetAutoCommit(FConnection.AutoCommit());
    if (ready) Summary(load, counts);
    // Any rejected row makes the result false, though the accepted rows stay committed.
    return ready && counts.Rejected == 0;
}
