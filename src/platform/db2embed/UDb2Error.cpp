#include "UDb2Error.h"

#include <cstdio>
#include <cstdlib>

#include <sqlite3.h>

TDb2Error::TDb2Error(std::string sqlState, int sqlCode, const std::string& text)
    : std::runtime_error(Db2Message(sqlCode, text, sqlState)),
      FSqlState(std::move(sqlState)),
      FSqlCode(sqlCode) {}

std::string Db2Message(int sqlCode, const std::string& text, const std::string& sqlState) {
    char code[32];
    std::snprintf(code, sizeof code, "SQL%04d%c", std::abs(sqlCode), sqlCode < 0 ? 'N' : 'W');
    return std::string(code) + "  " + text + "  SQLSTATE=" + sqlState;
}

std::string EncodeDb2Error(const std::string& sqlState, int sqlCode, const std::string& text) {
    return "DB2|" + sqlState + "|" + std::to_string(sqlCode) + "|" + text;
}

namespace {

// "text" in double quotes, as DB2 messages show names.
std::string Quoted(const std::string& text) {
    std::string out;
    out += '"';
    out += text;
    out += '"';
    return out;
}

std::string After(const std::string& message, const std::string& prefix) {
    auto pos = message.find(prefix);
    return pos == std::string::npos ? std::string() : message.substr(pos + prefix.size());
}

}  // namespace

TDb2Error Db2ErrorFromSqlite(int rc, const std::string& message) {
    auto db2 = message.find("DB2|");
    if (db2 != std::string::npos) {
        std::string rest = message.substr(db2 + 4);
        auto p1 = rest.find('|');
        auto p2 = rest.find('|', p1 + 1);
        return TDb2Error(rest.substr(0, p1), std::atoi(rest.substr(p1 + 1, p2 - p1 - 1).c_str()),
                         rest.substr(p2 + 1));
    }
    int primary = rc & 0xff;
    if (rc == SQLITE_CONSTRAINT_NOTNULL || message.find("NOT NULL constraint failed") != std::string::npos)
        return TDb2Error("23502", -407,
                         "Assignment of a NULL value to a NOT NULL column \"" + After(message, "failed: ") +
                             "\" is not allowed.");
    if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
        return TDb2Error(
            "23505", -803,
            "One or more values in the INSERT statement, UPDATE statement, or foreign key update "
            "caused by a DELETE statement are not valid because the primary key, unique constraint "
            "or unique index identified by \"" +
                After(message, "failed: ") +
                "\" constrains the table from having duplicate values for the index key.");
    if (message.rfind("no such table: ", 0) == 0)
        return TDb2Error("42704", -204, Quoted(After(message, "no such table: ")) + " is an undefined name.");
    if (message.rfind("no such column: ", 0) == 0)
        return TDb2Error(
            "42703", -206,
            Quoted(After(message, "no such column: ")) + " is not valid in the context where it is used.");
    if (message.rfind("no such function: ", 0) == 0 ||
        message.find("wrong number of arguments") != std::string::npos)
        return TDb2Error("42884", -440,
                         "No authorized routine named \"" + After(message, "function: ") +
                             "\" of type \"FUNCTION\" having compatible arguments was found.");
    // Names differing only in case are one name to SQLite.
    if (message.find("already exists") != std::string::npos)
        return TDb2Error("42710", -601,
                         "The name of the object to be created is identical to an existing name "
                         "in another case, which this database cannot hold: " +
                             message + ".");
    if (message.find("do not have the same number of result columns") != std::string::npos)
        return TDb2Error("42826", -421,
                         "The operands of a set operator or a VALUES clause do not have the same "
                         "number of columns.");
    if (message.find("sub-select returns") != std::string::npos &&
        message.find("expected 1") != std::string::npos)
        return TDb2Error("42823", -412,
                         "Multiple columns are returned from a subquery that is allowed only one column.");
    if (message.find("expected ") != std::string::npos && message.find(" columns for ") != std::string::npos)
        return TDb2Error("42811", -158,
                         "The number of columns specified is not the same as the number of columns "
                         "in the result table: " +
                             message + ".");
    if (message.find("ambiguous column name") != std::string::npos)
        return TDb2Error("42702", -203,
                         "A reference to column \"" + After(message, "name: ") + "\" is ambiguous.");
    // A RESTRICT rule fails as a trigger of SQLite's would, with the foreign key's message.
    if (rc == SQLITE_CONSTRAINT_FOREIGNKEY || message == "FOREIGN KEY constraint failed")
        return TDb2Error("23503", -530,
                         "The INSERT or UPDATE value of the FOREIGN KEY is not equal to any value of "
                         "the parent key of the parent table.");
    if (primary == SQLITE_INTERRUPT)
        return TDb2Error("57014", -952, "Processing was cancelled due to an interrupt.");
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return TDb2Error("57033", -913,
                         "Unsuccessful execution caused by deadlock or timeout.  Reason code \"68\".");
    if (primary == SQLITE_CONSTRAINT)
        return TDb2Error("23513", -545,
                         "The requested operation is not allowed because a row does not satisfy "
                         "the check constraint \"" +
                             After(message, "failed: ") + "\".");
    // Limits of SQLite's parser and code generator met by a statement that is valid but large.
    if (primary == SQLITE_TOOBIG || message.find("parser stack overflow") != std::string::npos ||
        message.find("Expression tree is too large") != std::string::npos ||
        message.find("too many terms in compound SELECT") != std::string::npos ||
        message.find("too many arguments on function") != std::string::npos)
        return TDb2Error("54001", -101, "The statement is too long or too complex.");
    if (message.find("syntax error") != std::string::npos || message.find("near \"") != std::string::npos)
        return TDb2Error("42601", -104, "An unexpected token was found: " + message + ".");
    if (primary == SQLITE_CANTOPEN || primary == SQLITE_NOTADB || primary == SQLITE_IOERR ||
        primary == SQLITE_READONLY || primary == SQLITE_FULL)
        return TDb2Error("58031", -1036, "An error occurred while accessing the database: " + message + ".");
    return TDb2Error("58004", -901,
                     "The SQL statement failed because of a non-severe system error: " + message + ".");
}

TDb2Error SyntaxError(const std::string& token, const std::string& after, const std::string& expected) {
    return TDb2Error("42601", -104,
                     "An unexpected token \"" + token + "\" was found following \"" + after +
                         "\".  Expected tokens may include:  \"" + expected + "\".");
}
