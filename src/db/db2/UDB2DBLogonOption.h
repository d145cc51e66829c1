#pragma once
// TDB2DBLogonOption: the logon settings of a DB2 database (alias or host, port and database name),
// and the folder of the DB2 client driver.
#include "db/UDBLogonOption.h"

class TDB2DBLogonOption : public TDBLogonOption {
  public:
    std::string Database;
    std::string Protocol = "Standard";  // "TCPIP" or "Standard"
    std::string Hostname;
    std::string Port;  // a decimal integer as text; empty: 50000 over TCP/IP, none for a local database

    bool Validate() override;
    void LoadFromParams(const TNameValueList& params) override;
    std::string GetParamsText() const override;
    void AssignFromConnection(const TUniConnection& connection) override;
    // Fails with "db2_port: '<text>' is not a number" when Port is no number, before anything is set.
    void AssignToConnection(TUniConnection& connection) const override;
    // What the embedded engine takes to create the database; a server's DB2 has no such option.
    TDalOptions CreateDatabaseOptions() const override;
    std::string GetDBType() const override { return "DB2"; }
    bool NeedsPassword() const override { return true; }
    // user@database for "Standard", else user@host:port:database.
    std::string GetConnectionName(const TUniConnection& connection) const override;

  protected:
    void LoadKindFromRegistry(const std::string& key) override;
    void SaveKindToRegistry(const std::string& key) const override;
    void LoadKindFromIni(const std::string& fileName, const std::string& section) override;
    void SaveKindToIni(const std::string& fileName, const std::string& section) const override;
};

// The "CLIDriverFolder" setting under "Software\Korvane\DB2List" (created empty when missing).
std::string GetCLIDriverFolder();
void SetCLIDriverFolder(const std::string& folder);
