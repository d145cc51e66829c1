// db2embed: a small command line processor for the embedded engine.
//   db2embed [-u USER] [-c] [-t] [+c] [-f FILE] DATABASE [SQL ...]
//   db2embed [-u USER] create database NAME
// Runs each SQL argument, or the ";"-ended statements of a script (FILE or stdin), and prints result sets
// as aligned text (or CSV with -c). +c runs everything as one unit of work that COMMIT and ROLLBACK
// statements end. Only "create database" makes a new database. The password comes from the environment
// or a prompt, never argv.
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <strings.h>
#include <vector>

#include "Db2Embed.h"
#include "UDb2Sql.h"
#include "UDb2SqlLexer.h"
#include "platform/os/UPasswordPrompt.h"

namespace {

void Usage(std::ostream& out = std::cerr)
{
    out << "usage: db2embed [-u USER] [-c] [-t] [+c] [-f FILE] DATABASE [SQL ...]\n"
                 "       db2embed [-u USER] create database NAME\n"
                 "  Statements come from the arguments or, without any, from FILE or stdin (ended by \";\",\n"
                 "  which -t states explicitly). -c prints CSV. +c turns autocommit off: COMMIT and ROLLBACK\n"
                 "  end the unit of work, which is committed at the end of the run.\n"
                 "  A database must exist: \"create database\" makes one, owned by USER (default: you).\n"
                 "  The password is read from MARROWGATE_PASSWORD (or DB2EMBED_PASSWORD) or prompted for\n"
                 "  when -u is given; a new database is never made without one.\n";
}

// A new database's password: from the environment, else typed twice at the terminal.
std::string NewPassword()
{
    if (std::optional<std::string> password = EnvironmentPassword()) return *password;
    std::string password = PromptPassword("Password: ");
    if (!password.empty() && PromptPassword("Repeat password: ") != password) {
        std::cerr << "The two passwords differ.\n";
        return "";
    }
    return password;
}

// The diagnostics of a handle; `line` names where a script's statement starts (0: not from a script).
void PrintDiag(SQLSMALLINT type, SQLHANDLE h, size_t line = 0)
{
    SQLCHAR state[6], message[2048];
    SQLINTEGER native;
    SQLSMALLINT len;
    for (SQLSMALLINT i = 1; SQLGetDiagRec(type, h, i, state, &native, message, sizeof message, &len) != SQL_NO_DATA;
         ++i)
        std::cerr << (line ? "Line " + std::to_string(line) + ": " : "") << message << "\n";
}

std::string CsvField(const std::string& v)
{
    if (v.find_first_of(",\"\r\n") == std::string::npos) return v;
    std::string out = "\"";
    for (char c : v) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// Pads to a width counted in characters, so columns stay aligned under non-ASCII text.
void PadTo(std::string& text, size_t width)
{
    size_t characters = 0;
    for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
    if (characters < width) text.append(width - characters, ' ');
}

// Prints the open result set row by row; returns the row count, and in `end` how fetching ended: an error
// may come with any row.
long PrintRows(SQLHSTMT stmt, bool csv, SQLRETURN& end)
{
    SQLSMALLINT cols = 0;
    SQLNumResultCols(stmt, &cols);
    std::vector<size_t> widths;
    std::vector<std::string> names;
    for (SQLSMALLINT i = 1; i <= cols; ++i) {
        SQLCHAR name[256];
        SQLSMALLINT nameLen, type, digits, nullable;
        SQLULEN size;
        SQLDescribeCol(stmt, i, name, sizeof name, &nameLen, &type, &size, &digits, &nullable);
        names.push_back(reinterpret_cast<char*>(name));
        widths.push_back(std::max<size_t>(names.back().size(), std::min<SQLULEN>(std::max<SQLULEN>(size, 4), 40)));
    }
    std::string line, rule;
    for (SQLSMALLINT i = 0; i < cols; ++i) {
        if (i) {
            line += csv ? ',' : ' ';
            rule += ' ';
        }
        if (csv) {
            line += CsvField(names[i]);
        } else {
            std::string n = names[i];
            PadTo(n, widths[i]);
            line += n;
            rule.append(widths[i], '-');
        }
    }
    std::cout << line << "\n";
    if (!csv) std::cout << rule << "\n";
    long rows = 0;
    while ((end = SQLFetch(stmt)) == SQL_SUCCESS) {
        ++rows;
        line.clear();
        for (SQLSMALLINT i = 1; i <= cols; ++i) {
            std::string value;
            char buf[4096];
            SQLLEN ind = 0;
            SQLRETURN rc;
            bool isNull = false;
            while ((rc = SQLGetData(stmt, i, SQL_C_CHAR, buf, sizeof buf, &ind)) != SQL_NO_DATA && rc != SQL_ERROR) {
                if (ind == SQL_NULL_DATA) {
                    isNull = true;
                    break;
                }
                value += buf;
                if (rc == SQL_SUCCESS) break;
            }
            if (csv) {
                if (i > 1) line += ',';
                if (!isNull) line += CsvField(value);
            } else {
                if (isNull) value.assign(1, '-');
                PadTo(value, widths[i - 1]);
                if (i > 1) line += ' ';
                line += value;
            }
        }
        while (!line.empty() && line.back() == ' ' && !csv) line.pop_back();
        std::cout << line << "\n";
    }
    return rows;
}

bool RunStatement(SQLHDBC dbc, const std::string& sql, bool csv, size_t line)
{
    SQLHSTMT stmt;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    SQLRETURN rc = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
    bool ok = rc != SQL_ERROR;
    if (!ok) {
        PrintDiag(SQL_HANDLE_STMT, stmt, line);
    } else {
        SQLSMALLINT cols = 0;
        SQLNumResultCols(stmt, &cols);
        if (cols > 0) {
            SQLRETURN end = SQL_NO_DATA;
            long rows = PrintRows(stmt, csv, end);
            ok = end != SQL_ERROR;
            if (!ok) PrintDiag(SQL_HANDLE_STMT, stmt, line);
            else if (!csv) std::cout << "\n  " << rows << " record(s) selected.\n\n";
        } else if (!csv) {
            if (rc == SQL_NO_DATA)
                std::cout << "SQL0100W  No row was found for FETCH, UPDATE or DELETE; or the result of a query is "
                             "an empty table.  SQLSTATE=02000\n";
            else std::cout << "DB20000I  The SQL command completed successfully.\n";
        }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return ok;
}

// Connects (or creates the database); prints the diagnostics and returns false when that fails.
bool Connect(SQLHDBC dbc, std::string database, std::string user, std::string password, bool create)
{
    if (create)
        SQLSetConnectAttr(dbc, SQL_ATTR_CREATE_DATABASE, reinterpret_cast<SQLPOINTER>(SQL_TRUE), 0);
    SQLRETURN rc = SQLConnect(dbc, reinterpret_cast<SQLCHAR*>(database.data()), SQL_NTS,
                              reinterpret_cast<SQLCHAR*>(user.data()), SQL_NTS,
                              reinterpret_cast<SQLCHAR*>(password.data()), SQL_NTS);
    if (rc == SQL_ERROR) PrintDiag(SQL_HANDLE_DBC, dbc);
    return rc != SQL_ERROR;
}

// Runs the SQL arguments from `first` on, or else the script; false when a statement failed.
bool RunStatements(SQLHDBC dbc, char** first, char** end, const std::string& scriptFile, bool csv)
{
    bool ok = true;
    if (first != end) {
        for (; first != end; ++first) ok = RunStatement(dbc, *first, csv, 0) && ok;
        return ok;
    }
    std::ifstream file;
    if (!scriptFile.empty()) file.open(scriptFile);
    TStatementReader script(scriptFile.empty() ? std::cin : file);
    std::string sql;
    size_t line = 0;
    while (script.Next(sql, line)) ok = RunStatement(dbc, sql, csv, line) && ok;
    return ok;
}

bool IsWord(const char* arg, const char* word)
{
    return strcasecmp(arg, word) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        Usage(std::cout);
        return 0;
    }
    if (argc == 2 && !std::strcmp(argv[1], "--version")) {
        std::cout << "db2embed " MG_VERSION "\n";
        return 0;
    }
    std::string user, scriptFile;
    bool csv = false, autoCommit = true;
    int i = 1;
    for (; i < argc && (argv[i][0] == '-' || argv[i][0] == '+'); ++i) {
        if (!std::strcmp(argv[i], "-u") && i + 1 < argc) user = argv[++i];
        else if (!std::strcmp(argv[i], "-f") && i + 1 < argc) scriptFile = argv[++i];
        else if (!std::strcmp(argv[i], "-c")) csv = true;
        else if (!std::strcmp(argv[i], "+c")) autoCommit = false;
        else if (std::strcmp(argv[i], "-t") != 0) {
            Usage();
            return 2;
        }
    }
    if (i >= argc) {
        Usage();
        return 2;
    }
    bool create = argc - i == 3 && IsWord(argv[i], "create") && IsWord(argv[i + 1], "database");
    if (create) i += 2;
    std::string database = argv[i++];
    if (!create && !scriptFile.empty() && i == argc && !std::ifstream(scriptFile)) {
        std::cerr << "DB21004E  You cannot specify an input file \"" << scriptFile << "\" that cannot be read.\n";
        return 8;
    }
    std::string password;
    if (create) password = NewPassword();
    else if (std::optional<std::string> fromEnvironment = EnvironmentPassword()) password = *fromEnvironment;
    else if (!user.empty()) password = PromptPassword("Password: ");
    if (create && password.empty()) {
        std::cerr << "db2embed: a new database needs a password: set MARROWGATE_PASSWORD or type one at the prompt.\n";
        return 8;
    }

    SQLHENV env;
    SQLHDBC dbc;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    bool connected = Connect(dbc, database, user, password, create);
    bool ok = connected;
    if (connected && create) {
        std::cout << "DB20000I  The CREATE DATABASE command completed successfully.\n";
    } else if (connected) {
        if (!autoCommit)
            SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
        ok = RunStatements(dbc, argv + i, argv + argc, scriptFile, csv);
        SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT);
    }
    if (connected) SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return !connected ? 8 : ok ? 0 : 4;
}
