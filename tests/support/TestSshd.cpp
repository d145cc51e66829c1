#include "TestSshd.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "platform/os/UTextUtil.h"

namespace {

const char* const Sshd = "/usr/sbin/sshd";
const char* const ThrowAwayUser = "mgtunnel";
const char* const ThrowAwayPassword = "tunnel-Pw1";

// The command's standard output; empty when it fails.
std::string Run(const std::string& command) {
    const TCommandResult run = RunCommand(command);
    return run.Status == 0 ? run.Output : std::string();
}

sockaddr_in LoopbackAddress(int port, const char* host = "127.0.0.1") {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, host, &address.sin_addr);
    return address;
}

int ConnectTo(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = LoopbackAddress(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace

int FreeLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = LoopbackAddress(0);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

std::string EchoThrough(int port, const std::string& data) {
    int fd = ConnectTo(port);
    if (fd < 0) throw std::runtime_error("cannot connect to port " + std::to_string(port));
    std::thread writer([&] {
        size_t sent = 0;
        while (sent < data.size()) {
            ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        ::shutdown(fd, SHUT_WR);
    });
    std::string received;
    char buffer[65536];
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) received.append(buffer, static_cast<size_t>(n));
    writer.join();
    ::close(fd);
    return received;
}

TTestSshd::TTestSshd() {
    if (::access(Sshd, X_OK) != 0 || Run("command -v ssh-keygen unshare openssl").empty()) {
        FUnavailable = "sshd, ssh-keygen, unshare or openssl missing (scripts/install-deps installs them)";
        return;
    }
    Prepare();
    if (FUnavailable.empty()) Start();
}

TTestSshd::~TTestSshd() {
    Stop();
}

void TTestSshd::Prepare() {
    Run("ssh-keygen -q -t ed25519 -N '' -f " + FDir.File("host_key"));
    if (!std::filesystem::exists(FDir.File("host_key"))) {
        FUnavailable = "cannot make the host key";
        return;
    }
    PrepareUser();
    if (!FUnavailable.empty()) return;
    // The user reads its authorized keys itself.
    WriteFileText(FDir.File("authorized_keys"), "");
    ::chmod(FDir.File("authorized_keys").c_str(), 0644);
    ::chmod(FDir.Path().c_str(), 0711);
    FPort = FreeLoopbackPort();
    WriteFileText(FDir.File("sshd_config"),
                  "Port " + std::to_string(FPort) + "\nListenAddress 127.0.0.1\nHostKey " +
                      FDir.File("host_key") +
                      "\nPidFile none\nUsePAM no\nPasswordAuthentication yes\n"
                      "KbdInteractiveAuthentication no\nPubkeyAuthentication yes\n"
                      "AuthorizedKeysFile " +
                      FDir.File("authorized_keys") + "\nPermitRootLogin no\nAllowUsers " + FUser +
                      "\nAllowTcpForwarding yes\nStrictModes no\nLogLevel ERROR\n"
                      "MaxStartups 50\n");
}

void TTestSshd::PrepareUser() {
    if (::geteuid() != 0) {
        passwd* self = ::getpwuid(::geteuid());
        if (self == nullptr)
            FUnavailable = "the current user has no name";
        else
            FUser = self->pw_name;
        return;
    }
    std::string hash = Trimmed(Run(std::string("openssl passwd -6 ") + ThrowAwayPassword));
    if (hash.empty()) {
        FUnavailable = "cannot make the password hash";
        return;
    }
    FUser = ThrowAwayUser;
    FPassword = ThrowAwayPassword;
    WriteFileText(FDir.File("passwd"),
                  ReadFileText("/etc/passwd") + FUser + ":x:64999:65534::" + FDir.Path() + ":/bin/sh\n");
    WriteFileText(FDir.File("shadow"), ReadFileText("/etc/shadow") + FUser + ":" + hash + ":::::::\n");
    ::chmod(FDir.File("shadow").c_str(), 0600);
}

std::string TTestSshd::NewClientKey(const std::string& passphrase, const std::string& type,
                                    const std::string& format) {
    std::string key = FDir.File("client_key" + std::to_string(++FKeys));
    Run("ssh-keygen -q -t " + type + (format.empty() ? "" : " -m " + format) + " -N " +
        ShellQuote(passphrase) + " -f " + key);
    if (!std::filesystem::exists(key + ".pub")) throw std::runtime_error("ssh-keygen made no key " + key);
    WriteFileText(FDir.File("authorized_keys"),
                  ReadFileText(FDir.File("authorized_keys")) + ReadFileText(key + ".pub"));
    return key;
}

void TTestSshd::Start() {
    std::string command = std::string("exec ") + Sshd + " -D -e -f " + FDir.File("sshd_config");
    if (!FPassword.empty())  // the throw-away user exists only in sshd's own mount namespace
        command =
            "exec unshare -m --propagation private /bin/sh -c " +
            ShellQuote("mount --bind " + FDir.File("passwd") + " /etc/passwd && mount --bind " +
                       FDir.File("shadow") + " /etc/shadow && mount -t tmpfs -o mode=755 tmpfs /run && " +
                       "mkdir -m 755 /run/sshd && " + command);
    std::string log = FDir.File("sshd.log");
    FPid = ::fork();
    if (FPid == 0) {
        int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(FPid, &status, WNOHANG) == FPid) {
            FPid = -1;
            FUnavailable = "sshd stopped at start: " + ReadFileText(log);
            return;
        }
        int fd = ConnectTo(FPort);
        if (fd >= 0) {
            ::close(fd);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    FUnavailable = "sshd did not listen within 10 s: " + ReadFileText(log);
}

void TTestSshd::Stop() {
    if (FPid <= 0) return;
    ::kill(FPid, SIGTERM);
    ::waitpid(FPid, nullptr, 0);
    FPid = -1;
}

std::string TTestSshd::KnownHostsLine() {
    return KnownHostsLineOf(FDir.File("host_key"));
}

std::string TTestSshd::ForeignKnownHostsLine() {
    std::string key = FDir.File("foreign_key");
    if (!std::filesystem::exists(key)) Run("ssh-keygen -q -t ed25519 -N '' -f " + key);
    return KnownHostsLineOf(key);
}

std::string TTestSshd::KnownHostsLineOf(const std::string& keyFile) {
    std::string publicKey = Trimmed(ReadFileText(keyFile + ".pub"));
    publicKey = publicKey.substr(0, publicKey.rfind(' '));  // drop the comment
    return "[127.0.0.1]:" + std::to_string(FPort) + " " + publicKey + "\n";
}

TEchoServer::TEchoServer(const char* host) {
    FListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = LoopbackAddress(0, host);
    ::bind(FListener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(FListener, 16);
    socklen_t length = sizeof address;
    ::getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &length);
    FPort = ntohs(address.sin_port);
    FAcceptThread = std::thread([this] { AcceptLoop(); });
}

TEchoServer::~TEchoServer() {
    ::shutdown(FListener, SHUT_RDWR);
    FAcceptThread.join();
    ::close(FListener);
    for (auto& client : FClients) client.join();
}

void TEchoServer::AcceptLoop() {
    for (;;) {
        int fd = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        FClients.emplace_back([fd] {
            char buffer[65536];
            ssize_t n;
            while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
                for (ssize_t sent = 0; sent < n;) {
                    ssize_t m = ::send(fd, buffer + sent, static_cast<size_t>(n - sent), MSG_NOSIGNAL);
                    if (m <= 0) break;
                    sent += m;
                }
            }
            ::shutdown(fd, SHUT_WR);
            ::close(fd);
        });
    }
}
