#pragma once
// A private sshd on a loopback port for tunnel tests, and a TCP echo service to forward to.
// Run by root, sshd runs in its own mount namespace where a copied passwd/shadow pair adds a
// throw-away user with a password, so nothing on the machine changes; run by anyone else, it
// serves only that user, by key. Keys are accepted from an authorized-keys file of its own.
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"

class TTestSshd {
  public:
    TTestSshd();
    ~TTestSshd();

    // Empty when sshd runs; else why it could not be started.
    const std::string& Unavailable() const { return FUnavailable; }
    int Port() const { return FPort; }
    const std::string& User() const { return FUser; }
    // The user's password; empty when sshd can not check passwords (not run by root).
    const std::string& Password() const { return FPassword; }
    // A new private key file that the server accepts for User(): ssh-keygen's `type`, in its own
    // format or in `format` ("PEM", "PKCS8").
    std::string NewClientKey(const std::string& passphrase, const std::string& type = "ed25519",
                             const std::string& format = "");
    // "[127.0.0.1]:port <type> <key>" for the server's key, as ssh-keyscan gives it.
    std::string KnownHostsLine();
    // The same for a key the server does not have.
    std::string ForeignKnownHostsLine();

  private:
    void Prepare();
    void PrepareUser();
    void Start();
    void Stop();
    std::string KnownHostsLineOf(const std::string& keyFile);

    TTempDir FDir;
    std::string FUnavailable;
    std::string FUser;
    std::string FPassword;
    int FKeys = 0;
    int FPort = 0;
    int FPid = -1;
};

// Echoes every byte back on each connection until the client shuts its side down.
class TEchoServer {
  public:
    // Listens on `address` (any of 127.0.0.0/8 is a loopback address).
    explicit TEchoServer(const char* address = "127.0.0.1");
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
