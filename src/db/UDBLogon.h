#pragma once
// TDBLogon: owns the connection of one database (and its SSH tunnel) and opens it from an ini
// section or from command-line parameters; checks it before a conversion runs.
#include <functional>
#include <memory>
#include <string>

#include "db/UDBLogonOption.h"
#include "platform/os/UObject.h"
#include "platform/os/USSHConnection.h"

class TUniConnection;
class TUniProvider;

class TDBLogon : public TObject {
  public:
    explicit TDBLogon(const std::string& dbType);
    ~TDBLogon() override;

    const std::string& GetDBType() const { return FDBType; }
    TDBLogonOption& GetLogonOption() { return *FLogonOption; }
    TUniConnection& GetConnection() { return *FConnection; }
    TSSHConnection& GetSSHConnection() { return *FSSHConnection; }

    // Unattended logons: fail with "Can not via ini login database ..." / "Can not via cmd login
    // database ..." and the database's error; return the connected state. Each closes an open
    // connection first. The ini path opens the SSH tunnel when UseSSH is on and connects through it.
    bool LogonByIni(const std::string& fileName, const std::string& section);
    bool LogonByParams(const TNameValueList& params);
    // The logon dialog's path, after it wrote its controls into the settings: opens the tunnel
    // when UseSSH is on, connects (errors pass through as they are) and, when connected, remembers
    // the database in the settings store as the last one used for `side`. With `create` this one
    // connect creates the database (the dialog's explicit choice); later reconnects do not.
    bool LogonBySettings(const std::string& side, bool create = false);
    // Tests the connection with the dialect's test statement and reopens it when needed; an error
    // goes to OnShowError (a message box in window mode). Returns the connected state.
    bool CheckConnection();
    std::string GetConnectionName() const;
    // Closes the connection, then the tunnel.
    void Disconnect();
    bool IsConnected() const;

    // Asked for the password of an unattended logon whose settings hold none while its kind needs
    // one (the command line answers from MARROWGATE_PASSWORD or the terminal).
    std::function<std::string(const TDBLogonOption& settings)> OnPasswordNeeded;
    // Where CheckConnection shows an error; logged at error level when not set.
    std::function<void(const std::string& message)> OnShowError;

  private:
    void AskMissingPassword();
    void ConnectOrRaise(const std::string& prefix);
    // Connects with the kind's create options, which the connection keeps for this connect only.
    void ConnectCreating();
    // The logon settings to the connection and the tunnel.
    void AssignTo();
    // Opens the tunnel to the connection's host and port and points the connection at its local end.
    void OpenTunnel();

    std::string FDBType;
    std::unique_ptr<TUniConnection> FConnection;  // freed last
    std::unique_ptr<TUniProvider> FProvider;
    std::unique_ptr<TSSHConnection> FSSHConnection;  // closed before the connection is freed
    std::unique_ptr<TDBLogonOption> FLogonOption;
};
