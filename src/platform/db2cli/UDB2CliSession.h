#pragma once
// TDB2CliSession: one open connection of the DB2 provider, made through the CLI library chosen by
// DB2CliLibraryPath, with its statements, catalog rows and transactions.
#include <memory>
#include <string>

#include "platform/dal/UDalProvider.h"
#include "platform/db2cli/UDB2CliApi.h"
#include "platform/db2cli/UDB2CliHandle.h"

class TUniConnection;

// The connection string for a database reached by host name: DATABASE, HOSTNAME, PORT,
// PROTOCOL=TCPIP, UID and PWD, each value braced when it holds ";", "{", "}" or edge blanks.
std::string DB2ConnectionString(const std::string& database, const std::string& host, int port,
                                const std::string& user, const std::string& password);

class TDB2CliSession : public TDalSession {
  public:
    // Loads the library and connects: with SQLDriverConnect when the connection names a server,
    // else with SQLConnect to the database alias; the option "CreateDatabase=True" makes the embedded
    // engine create the database instead; "LockTimeout" (seconds, -1 without limit, as DB2's CLI keyword)
    // sets how long statements wait for other connections' locks. Failures never show the password.
    TDB2CliSession(std::shared_ptr<const TDB2CliLibrary> library, const TUniConnection& connection);
    ~TDB2CliSession() override;

    std::string ServerVersion() override;
    std::unique_ptr<TDalStatement> CreateStatement() override;
    std::unique_ptr<TDalCursor> OpenMetaData(const std::string& kind,
                                             const TDalOptions& restrictions) override;
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    // SQLCancel on the statement inside an execute or fetch now.
    bool Cancel() override;

    const TDB2CliApi& Api() const { return FLibrary->Api(); }

  private:
    void Connect(const TUniConnection& connection);
    void SetLockTimeout(int seconds);
    TDB2CliHandle AllocStatement();
    void EndTransaction(SQLSMALLINT completion, const char* call);
    void SetAutoCommit(bool on);
    // A name for a catalog function's pattern argument, with "_" and "%" taken literally.
    std::string SearchPattern(const std::string& name);

    std::shared_ptr<const TDB2CliLibrary> FLibrary;
    TDB2CliHandle FEnv;
    TDB2CliHandle FDbc;
    bool FConnected = false;
    // "UseUnicode" on: text travels as UTF-16 between the program and the driver.
    std::shared_ptr<TDB2CliLink> FLink;
    bool FAutoCommit = true;
    std::string FSearchEscape;
    bool FSearchEscapeRead = false;
};
