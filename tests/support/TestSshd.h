#pragma once
// A private sshd on a loopback port for tunnel tests, and a TCP echo service to forward to.
// sshd runs in its own mount namespace where a copied passwd/shadow pair adds a throw-away user
// with a password, so nothing on the machine changes.
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"

class TTestSshd {
public:
    static constexpr const char* User = "mgtunnel";
    static constexpr const char* Password = "tunnel-Pw1";

    TTestSshd();
    ~TTestSshd();

    // Empty when sshd runs; else why it could not be started.
    const std::string& Unavailable() const { return FUnavailable; }
    int Port() const { return FPort; }
    // "[127.0.0.1]:port <type> <key>" for a key the server does not have.
    std::string ForeignKnownHostsLine();

private:
    void Prepare();
    void Start();
    void Stop();

    TTempDir FDir;
    std::string FUnavailable;
    int FPort = 0;
    int FPid = -1;
};

// Echoes every byte back on each connection until the client shuts its side down.
class TEchoServer {
public:
    TEchoServer();
    ~TEchoServer();
    int Port() const { return FPort; }

private:
    void AcceptLoop();

    int FListener = -1;
    int FPort = 0;
    std::thread FAcceptThread;
    std::vector<std::thread> FClients;
};

// A loopback port nothing listens on at the moment.
int FreeLoopbackPort();
// Sends data to 127.0.0.1:port, shuts the write side and gives back all it receives.
std::string EchoThrough(int port, const std::string& data);
