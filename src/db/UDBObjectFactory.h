#pragma once
// The per-database factories: TDBObjectFactory owns the logon, connection, dictionary and statement
// executor of one database and creates its per-kind objects by name; TDBConvertObjectFactory
// creates the conversion objects (date format parsers, readers, writers) for one connection.
#include <memory>
#include <string>

#include "db/UDBDictionary.h"
#include "db/UDBHelper.h"
#include "db/UDBLogon.h"
#include "db/UDBLogonOption.h"
#include "db/USqlExecutor.h"

class TDateFormatParser;
class TUniDBWriter;
class TUniConnection;
class TUniDBReader;

class TDBObjectFactory {
  public:
    explicit TDBObjectFactory(const std::string& dbType);
    virtual ~TDBObjectFactory();

    virtual std::string GetDBType() const { return FDBType; }
    virtual TDBDictionary& GetDictionary() { return *FDictionary; }
    virtual TDBLogon& GetLogon() { return *FLogon; }
    virtual TUniSqlExecutor& GetSqlExecutor() { return *FSqlExecutor; }
    TUniConnection& GetConnection() { return FLogon->GetConnection(); }

    // A connection with the login prompt off and the provider name of the DB type.
    static std::unique_ptr<TUniConnection> CreateConnection(const std::string& dbType);
    static std::unique_ptr<TDBDictionary> CreateDictionary(TUniConnection& connection);
    static std::unique_ptr<TUniSqlExecutor> CreateSqlExecutor(TUniConnection& connection);
    static std::unique_ptr<TDBHelper> CreateDBHelper(const std::string& dbTypeOrProvider);
    static std::unique_ptr<TDBLogonOption> CreateDBLogonOption(const std::string& dbType);
    static std::unique_ptr<TDBLogon> CreateLogon(const std::string& dbType);

  private:
    std::string FDBType;
    std::unique_ptr<TDBLogon> FLogon;  // freed after the dictionary and the executor
    std::unique_ptr<TDBDictionary> FDictionary;
    std::unique_ptr<TUniSqlExecutor> FSqlExecutor;
};

// Creates the conversion objects of one database from the provider name of its connection.
// Readers and writers join with the row pipeline.
class TDBConvertObjectFactory {
  public:
    // Set once, after both database factories exist.
    void SetConnection(TUniConnection* connection) { FConnection = connection; }
    TUniConnection* GetConnection() const { return FConnection; }
    // NormalizeDBType of the connection's provider name.
    std::string GetDBType() const;
    // A TDB2Reader (by registered name) for "DB2", a plain TUniDBReader otherwise; bound to the
    // connection and fetching blocks of the read buffer's size. Defined with the readers.
    std::unique_ptr<TUniDBReader> CreateReader() const;
    // Checked creation of the kind's "DateFormatParser".
    static std::unique_ptr<TDateFormatParser> CreateDateFormatParser(const std::string& dbType);
    // Checked creation of the kind's "Writer", bound to the connection (defined in the write layer).
    std::unique_ptr<TUniDBWriter> CreateWriter() const;

  private:
    TUniConnection* FConnection = nullptr;
};
