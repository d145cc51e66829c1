#pragma once
// The SQL functions the translated statements call: DB2 assignment typing (db2_assign, db2_convert),
// identity values, special registers, date/time and string functions with DB2 semantics.
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include <sqlite3.h>

// Prepared statements by their text, for the steps of deep nests of calls (db2_call).
class TCallStatements {
  public:
    TCallStatements() = default;
    ~TCallStatements();
    TCallStatements(const TCallStatements&) = delete;
    TCallStatements& operator=(const TCallStatements&) = delete;
    // nullptr when the text does not prepare (sqlite3_errmsg tells why) or would change the database.
    sqlite3_stmt* Get(sqlite3* db, const std::string& sql);

  private:
    std::map<std::string, sqlite3_stmt*> FStatements;
};

// Per-connection values the functions read: special registers and the last identity value.
// Seconds a connection waits for another one's write lock unless it sets its own lock timeout.
constexpr int DatabaseLockTimeout = 30;

struct TDb2Session {
    std::string User, Schema, Server;
    std::string Isolation = "  ";           // CURRENT ISOLATION: blanks until set
    int LockTimeout = DatabaseLockTimeout;  // CURRENT LOCK TIMEOUT: seconds; -1 waits until the lock is free
    int64_t LastIdentity = 0;
    bool HasIdentity = false;
    // Identity counters this connection advanced since its last commit: (schema, table, column) to the
    // counter reached and its increment. A rollback must not give generated values out again.
    std::map<std::tuple<std::string, std::string, std::string>, std::pair<int64_t, int64_t>>
        IdentitiesReached;
    // The last value this connection took from each sequence (schema, name), for PREVIOUS VALUE.
    std::map<std::pair<std::string, std::string>, int64_t> SequenceValues;
    // CURRENT DATE/TIME/TIMESTAMP: read once when a statement starts running, the same for all its rows.
    std::chrono::system_clock::time_point StatementTime;
    TCallStatements Calls;
};

void RegisterDb2Functions(sqlite3* db, TDb2Session* session);

// Parses text with a DB2 TIMESTAMP_FORMAT format string into "YYYY-MM-DD HH:MM:SS.ffffff...".
std::string TimestampFormat(const std::string& text, const std::string& format, int precision);
