#pragma once
// An error as the engine reports it to a CLI caller: SQLSTATE, SQLCODE and the DB2-style message.
#include <stdexcept>
#include <string>

class TDb2Error : public std::runtime_error {
  public:
    TDb2Error(std::string sqlState, int sqlCode, const std::string& text);
    const std::string& SqlState() const { return FSqlState; }
    int SqlCode() const { return FSqlCode; }

  private:
    std::string FSqlState;
    int FSqlCode;
};

// "SQL0803N  text  SQLSTATE=23505"
std::string Db2Message(int sqlCode, const std::string& text, const std::string& sqlState);

// Errors raised inside SQLite callbacks travel as text "DB2|state|code|text" through sqlite3_result_error.
std::string EncodeDb2Error(const std::string& sqlState, int sqlCode, const std::string& text);
// Maps an SQLite error message (possibly one made by EncodeDb2Error) to a TDb2Error.
TDb2Error Db2ErrorFromSqlite(int rc, const std::string& message);

TDb2Error SyntaxError(const std::string& token, const std::string& after, const std::string& expected);
