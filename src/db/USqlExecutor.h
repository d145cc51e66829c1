#pragma once
// Statement executors: run an SQL script (one or several statements) against a connection.
#include <memory>
#include <string>

#include "platform/os/UObject.h"

class TUniConnection;
class TUniScript;

class TSqlExecutor : public TObject {
  public:
    // True when every statement ran; a failing statement raises the database's error.
    virtual bool Execute(const std::string& sql) = 0;
};

class TUniSqlExecutor : public TSqlExecutor {
  public:
    TUniSqlExecutor();
    ~TUniSqlExecutor() override;
    void SetConnection(TUniConnection* connection) { FConnection = connection; }
    bool Execute(const std::string& sql) override;

  private:
    std::unique_ptr<TUniScript> FScript;
    TUniConnection* FConnection = nullptr;
    bool FSuccess = false;
};
