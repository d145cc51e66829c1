#pragma once
// The processor's one connection to a database, the statements run on it, and where its passwords
// come from.
#include <optional>
#include <string>
#include <vector>

#include "Db2Embed.h"

// A statement handle, freed when it goes out of scope.
class TClpStatement {
  public:
    explicit TClpStatement(SQLHDBC dbc) { SQLAllocHandle(SQL_HANDLE_STMT, dbc, &FHandle); }
    ~TClpStatement() { SQLFreeHandle(SQL_HANDLE_STMT, FHandle); }
    TClpStatement(const TClpStatement&) = delete;
    TClpStatement& operator=(const TClpStatement&) = delete;
    SQLHSTMT Handle() const { return FHandle; }
    // Binds `value` as text to the marker `number`; nullopt is NULL. The value must outlive the execute.
    void BindText(SQLUSMALLINT number, const std::optional<std::string>& value, SQLLEN& indicator);

  private:
    SQLHSTMT FHandle = SQL_NULL_HSTMT;
};

struct TClpResultColumn {
    std::string Name;
    SQLSMALLINT Type;
    SQLULEN Size;
    SQLSMALLINT Digits;
};
// The columns of a prepared or executed statement's result.
std::vector<TClpResultColumn> ResultColumns(SQLHSTMT stmt);

// A column of the current row as text; nullopt for NULL. False when fetching it failed.
bool ColumnText(SQLHSTMT stmt, SQLUSMALLINT column, std::optional<std::string>& value);

class TClpConnection {
  public:
    explicit TClpConnection(bool autoCommit);
    ~TClpConnection();
    TClpConnection(const TClpConnection&) = delete;
    TClpConnection& operator=(const TClpConnection&) = delete;

    SQLHDBC Handle() const { return FDbc; }
    bool Connected() const { return FConnected; }
    bool AutoCommit() const { return FAutoCommit; }
    // Connects (or creates the database and connects); false with the diagnostics on the handle.
    bool Connect(const std::string& database, const std::string& user, const std::string& password,
                 bool create);
    // Ends the unit of work (committing or rolling it back) and disconnects.
    void Reset(SQLSMALLINT completion = SQL_COMMIT);
    // Autocommit for a while (an import runs as one unit of work).
    void SetAutoCommit(bool on);
    std::string Info(SQLUSMALLINT type) const;

  private:
    SQLHENV FEnv = SQL_NULL_HENV;
    SQLHDBC FDbc = SQL_NULL_HDBC;
    bool FAutoCommit;
    bool FConnected = false;
};

// The password to log on with as `user`: from the environment, else typed at the terminal when a user
// is named (none without one).
std::string LogonPassword(const std::string& user);
// A new database's password: from the environment, else typed twice at the terminal; empty when none
// was given or the two differ.
std::string NewDatabasePassword();
