#include "UClpProcessor.h"

#include <stdexcept>

TClpProcessor::TClpProcessor(const TClpOptions& options, TClpOutput& output)
    : FOptions(options),
      FOutput(output),
      FConnection(options.AutoCommit),
      FPrinter(output, options.Csv, options.Headings),
      FCatalog(FConnection, output, FPrinter),
      FDataMovement(FConnection, output) {}

bool TClpProcessor::CreateDatabase(const std::string& name) {
    std::string password = NewDatabasePassword();
    if (password.empty()) {
        FOutput.Err()
            << "db2embed: a new database needs a password: set MARROWGATE_PASSWORD or type one at the "
               "prompt.\n";
        return false;
    }
    if (!FConnection.Connect(name, FOptions.User, password, true)) {
        FOutput.Diagnostics(SQL_HANDLE_DBC, FConnection.Handle());
        return false;
    }
    FOutput.Out() << "DB20000I  The CREATE DATABASE command completed successfully.\n";
    return true;
}

bool TClpProcessor::Connect(const std::string& database) {
    if (FConnection.Connect(database, FOptions.User, LogonPassword(FOptions.User), false)) return true;
    FOutput.Diagnostics(SQL_HANDLE_DBC, FConnection.Handle());
    return false;
}

void TClpProcessor::Run(const std::string& text, size_t line) {
    if (FOptions.Echo) FOutput.Out() << WithoutPassword(Trimmed(text)) << "\n";
    bool ok;
    try {
        TClpWords words(text);
        ok = Dispatch(words, text, line);
    } catch (const std::runtime_error& e) {
        FOutput.Err() << (line ? "Line " + std::to_string(line) + ": " : "") << e.what() << "\n";
        ok = false;
    }
    if (FOptions.Echo) FOutput.Out() << "\n";
    if (ok) return;
    FFailed = true;
    if (!FOptions.StopOnError) return;
    // Stopped halfway: the unit of work is not committed.
    FConnection.Reset(SQL_ROLLBACK);
    FFinished = true;
}

bool TClpProcessor::Dispatch(TClpWords& words, const std::string& text, size_t line) {
    std::string verb = UpperCase(words.Peek());
    if (verb == "CONNECT") {
        words.Next();
        if (words.Accept("TO")) return ConnectTo(words);
        words.Expect("RESET");
        if (!words.AtEnd()) words.Unexpected("END-OF-STATEMENT");
        FConnection.Reset();
        FOutput.Out() << "DB20000I  The SQL command completed successfully.\n";
        return true;
    }
    if (verb == "TERMINATE" || verb == "QUIT") {
        words.Next();
        if (!words.AtEnd()) words.Unexpected("END-OF-STATEMENT");
        FConnection.Reset();
        FFinished = true;
        if (verb == "TERMINATE") FOutput.Out() << "DB20000I  The TERMINATE command completed successfully.\n";
        return true;
    }
    if (!FConnection.Connected())
        throw std::runtime_error("SQL1024N  A database connection does not exist.  SQLSTATE=08003");
    words.Next();
    if (verb == "DESCRIBE" && UpperCase(words.Peek()) == "TABLE") return FCatalog.Describe(words, line);
    if (verb == "LIST" && UpperCase(words.Peek()) == "TABLES") return FCatalog.ListTables(words, line);
    if (verb == "EXPORT") return FDataMovement.Export(words);
    if (verb == "IMPORT" || verb == "LOAD") return FDataMovement.Import(words, verb == "LOAD");
    return RunSql(text, line);
}

bool TClpProcessor::ConnectTo(TClpWords& words) {
    if (words.AtEnd()) words.Unexpected("<database-alias>");
    std::string database = words.Next();
    std::string user = FOptions.User;
    std::optional<std::string> password;
    if (words.Accept("USER")) {
        if (words.AtEnd()) words.Unexpected("<authorization-id>");
        user = words.Next();
        if (words.Accept("USING")) {
            if (words.AtEnd()) words.Unexpected("<password>");
            password = words.Next();
        }
    }
    if (!words.AtEnd()) words.Unexpected("END-OF-STATEMENT");
    if (!FConnection.Connect(database, user, password ? *password : LogonPassword(user), false)) {
        FOutput.Diagnostics(SQL_HANDLE_DBC, FConnection.Handle());
        return false;
    }
    std::string alias = database.find('/') == std::string::npos ? UpperCase(database) : database;
    FOutput.Out() << "\n   Database Connection Information\n\n"
                  << " Database server        = " << FConnection.Info(SQL_DBMS_NAME) << " "
                  << FConnection.Info(SQL_DBMS_VER) << "\n"
                  << " SQL authorization ID   = " << UpperCase(FConnection.Info(SQL_USER_NAME)) << "\n"
                  << " Local database alias   = " << alias << "\n\n";
    return true;
}

bool TClpProcessor::RunSql(const std::string& sql, size_t line) {
    TClpStatement stmt(FConnection.Handle());
    std::string text = sql;
    SQLRETURN rc = SQLExecDirect(stmt.Handle(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
    if (rc == SQL_ERROR) {
        FOutput.Diagnostics(SQL_HANDLE_STMT, stmt.Handle(), line);
        return false;
    }
    SQLSMALLINT columns = 0;
    SQLNumResultCols(stmt.Handle(), &columns);
    if (columns > 0) return FPrinter.PrintResultSet(stmt.Handle(), line);
    if (FOptions.Csv) return true;
    if (rc == SQL_NO_DATA)
        FOutput.Out() << NoRowWarning << "\n";
    else
        FOutput.Out() << "DB20000I  The SQL command completed successfully.\n";
    return true;
}
