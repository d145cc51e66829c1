#pragma once
// TSSHConnection: an SSH tunnel to a server database. Password logon, then a listener on a free
// loopback port whose connections are forwarded to the database port on the SSH host.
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
    int DestPort = 0;
    // Where the search for a free local port starts; the found port stays here for the next tunnel.
    int LocalListenPort = 4217;

    // Asked with the confirmation text when the server's key is unknown; true trusts and stores it.
    // Unset (command-line mode): an unknown key fails the logon.
    std::function<bool(const std::string& question)> OnConfirmHostKey;

    // Opens the session and starts forwarding; any open tunnel is closed first.
    void Connect();
    void Disconnect();
    bool Connected() const;

private:
    void CheckHostKey();
    // Binds the listener to the first free port of 20 from LocalListenPort.
    int BindListener();

    struct ssh_session_struct* FSession = nullptr;
    std::unique_ptr<TSSHForwarder> FForwarder;
};
