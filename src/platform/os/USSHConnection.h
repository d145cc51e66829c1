#pragma once
// TSSHConnection: an SSH tunnel to a server database. Key or password logon, then a listener on a
// free loopback port whose connections are forwarded to the database host and port as the SSH
// server sees them (the SSH server is often a bastion in front of the database).
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class TSSHForwarder;

class TSSHConnection {
  public:
    TSSHConnection();
    ~TSSHConnection();
    TSSHConnection(const TSSHConnection&) = delete;
    TSSHConnection& operator=(const TSSHConnection&) = delete;

    // Host keys are checked against, and stored in, this file (OpenSSH's known-hosts format).
    std::string KnownHostsFile;
    std::string SSHHost;
    int SSHPort = 22;
    std::string SSHUserName;
    std::string SSHPassword;
    // A private key to log on with; the password is then tried only when the key is not enough.
    std::string SSHKeyFile;
    // The database as the SSH server reaches it ("127.0.0.1": the SSH server itself).
    std::string DestHost;
    int DestPort = 0;
    // Where the search for a free local port starts; the found port stays here for the next tunnel.
    int LocalListenPort = 4217;

    // Asked with the confirmation text when the server's key is unknown; true trusts and stores it.
    // Unset (command-line mode): an unknown key fails the logon.
    std::function<bool(const std::string& question)> OnConfirmHostKey;
    // Asked for the passphrase of a protected key file when MARROWGATE_SSH_PASSPHRASE is not set;
    // empty means none was given. The passphrase is used for the key and kept nowhere.
    std::function<std::string(const std::string& keyFile)> OnPassphraseNeeded;

    // Opens the session and starts forwarding; any open tunnel is closed first.
    void Connect();
    void Disconnect();
    bool Connected() const;

  private:
    void CheckHostKey();
    void Authenticate();
    // SSH_AUTH_SUCCESS, or the server's answer to the key; fails when the key file can not be read.
    int AuthenticateWithKey();
    // Binds the listener to the first free port of 20 from LocalListenPort.
    int BindListener();

    struct ssh_session_struct* FSession = nullptr;
    std::unique_ptr<TSSHForwarder> FForwarder;
};
