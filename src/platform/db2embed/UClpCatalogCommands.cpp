/*
 * Answers DESCRIBE TABLE and LIST TABLES with queries on the syscat catalog views. The user's
 * names are bound as text parameters, and the result goes to the shared result printer. Describe
 * and ListTables parse their words and choose the WHERE clause. Both then pass to Show, which
 * prepares, binds, executes and prints on a statement freed when it returns, and sends failures to
 * the output's diagnostics with the command's line.
 */
#include "UClpCatalogCommands.h"

#include <optional>

bool TClpCatalogCommands::Show(std::string sql, const std::vector<std::string>& parameters, size_t line,
                               bool emptyIsWarning) {
    TClpStatement query(FConnection.Handle());
    // BindText takes optionals and the driver reads their bytes at execute time, so values and
    // indicators must live until the last execute and fetch; keeping them for the whole of Show
    // does that.
    std::vector<std::optional<std::string>> values(parameters.begin(), parameters.end());
    std::vector<SQLLEN> indicators(values.size());
    SQLRETURN rc = SQLPrepare(query.Handle(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS);
    if (rc != SQL_ERROR) {
        for (size_t i = 0; i < values.size(); ++i)
            query.BindText(static_cast<SQLUSMALLINT>(i + 1), values[i], indicators[i]);
        rc = SQLExecute(query.Handle());
    }
    // The first fetch tests for any row at all. With none, NoRowWarning replaces an empty grid and
    // the call counts as a success. Otherwise the cursor is closed and the statement run again, so
    // the printer starts from the row this probe took.
    if (rc != SQL_ERROR && emptyIsWarning) {
        // As DB2 answers for a table that is not there.
        rc = SQLFetch(query.Handle());
        if (rc == SQL_NO_DATA) {
            FOutput.Out() << NoRowWarning << "\n";
            return true;
        }
        SQLCloseCursor(query.Handle());
        if (rc != SQL_ERROR) rc = SQLExecute(query.Handle());
    }
    if (rc == SQL_ERROR) {
        FOutput.Diagnostics(SQL_HANDLE_STMT, query.Handle(), line);
        return false;
    }
    return FPrinter.PrintResultSet(query.Handle(), line);
}

bool TClpCatalogCommands::Describe(TClpWords& words, size_t line) {
    words.Expect("TABLE");
    TClpNameReader names(words.Rest());
    TClpTableName table = names.TableName();
    names.ExpectEnd();
    // Without a schema the CURRENT SCHEMA special register is spliced in as SQL text and only the
    // table name is bound. With one, both are markers, so the parameters hold schema then name in
    // marker order: "s.t" binds two values, "t" binds one.
    std::string schema = table.Schema.empty() ? "CURRENT SCHEMA" : "?";
    std::vector<std::string> parameters;
    if (!table.Schema.empty()) parameters.push_back(table.Schema);
    parameters.push_back(table.Name);
    return Show(
        "SELECT CAST(colname AS VARCHAR(30)) AS \"COLUMN NAME\", "
        "CAST(typeschema AS VARCHAR(9)) AS \"DATA TYPE SCHEMA\", "
        "CAST(typename AS VARCHAR(18)) AS \"DATA TYPE NAME\", \"LENGTH\" AS \"COLUMN LENGTH\", \"SCALE\", "
        "CAST(CASE nulls WHEN 'Y' THEN 'Yes' ELSE 'No' END AS VARCHAR(3)) AS \"NULLS\" FROM syscat.columns "
        "WHERE tabschema = " +
            schema + " AND tabname = ? ORDER BY colno",
        parameters, line, true);
}

bool TClpCatalogCommands::ListTables(TClpWords& words, size_t line) {
    words.Expect("TABLES");
    // With no FOR clause, or with FOR USER, only the user's own schema is listed. FOR ALL drops
    // the filter, and FOR SCHEMA binds the schema name to the one marker.
    std::string where = " WHERE tabschema = USER";
    std::vector<std::string> parameters;
    if (words.Accept("FOR")) {
        if (words.Accept("ALL")) {
            where.clear();
        } else if (words.Accept("SCHEMA")) {
            TClpNameReader names(words.Rest());
            parameters.push_back(names.Name());
            names.ExpectEnd();
            where = " WHERE tabschema = ?";
        } else {
            words.Expect("USER");
        }
    }
    // The FOR SCHEMA branch already checked for the end through its name reader, so this word
    // check is needed only when no parameter was read.
    if (parameters.empty() && !words.AtEnd()) words.Unexpected("END-OF-STATEMENT");
    // Passing false means an empty listing prints as an empty result, not as a warning.
    return Show(
        "SELECT CAST(tabname AS VARCHAR(30)) AS \"TABLE/VIEW\", CAST(tabschema AS VARCHAR(30)) AS "
        "\"SCHEMA\", "
        "CAST(\"TYPE\" AS CHAR(1)) AS \"TYPE\", CAST(create_time AS VARCHAR(26)) AS \"CREATION TIME\" "
        "FROM syscat.tables" +
            where + " ORDER BY tabschema, tabname",
        parameters, line, false);
}
