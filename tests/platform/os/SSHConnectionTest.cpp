#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <random>

#include "TestSshd.h"
#include "TestSupport.h"
#include "platform/os/USSHConnection.h"

namespace {

// Random bytes, so a dropped, doubled or reordered block shows.
std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string data(size, '\0');
    for (auto& c : data) c = static_cast<char>(random());
    return data;
}

// Holds a loopback port busy while it lives.
struct TBusyPort {
    explicit TBusyPort(int port) : Fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        int on = 1;  // as the tunnel binds: closed connections in TIME_WAIT do not count as busy
        ::setsockopt(Fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        Bound =
            ::bind(Fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(Fd, 1) == 0;
    }
    ~TBusyPort() { ::close(Fd); }
    int Fd;
    bool Bound;
};

// The first of `count` consecutive free loopback ports, held busy in `busy` when asked.
int FreeRun(int count, std::vector<std::unique_ptr<TBusyPort>>* busy) {
    for (int start = 20000 + static_cast<int>(::getpid() % 20000);; start += count) {
        std::vector<std::unique_ptr<TBusyPort>> held;
        for (int i = 0; i < count; ++i) {
            held.push_back(std::make_unique<TBusyPort>(start + i));
            if (!held.back()->Bound) break;
        }
        if (held.size() == static_cast<size_t>(count) && held.back()->Bound) {
            if (busy != nullptr) *busy = std::move(held);
            return start;
        }
    }
}

}  // namespace

class SSHConnectionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Sshd = new TTestSshd(); }
    static void TearDownTestSuite() {
        delete Sshd;
        Sshd = nullptr;
    }
    void SetUp() override {
        if (!Sshd->Unavailable().empty()) GTEST_SKIP() << "no test sshd: " << Sshd->Unavailable();
    }

    // A tunnel to the echo server that trusts the test server's key.
    std::unique_ptr<TSSHConnection> Tunnel(const std::string& password = TTestSshd::Password) {
        auto tunnel = std::make_unique<TSSHConnection>();
        tunnel->KnownHostsFile = Dir.File("known_hosts");
        tunnel->SSHHost = "127.0.0.1";
        tunnel->SSHPort = Sshd->Port();
        tunnel->SSHUserName = TTestSshd::User;
        tunnel->SSHPassword = password;
        tunnel->DestPort = Echo.Port();
        tunnel->LocalListenPort = FreeRun(1, nullptr);
        tunnel->OnConfirmHostKey = [](const std::string&) { return true; };
        return tunnel;
    }

    static TTestSshd* Sshd;
    TTempDir Dir;
    TEchoServer Echo;
};

TTestSshd* SSHConnectionTest::Sshd = nullptr;

TEST_F(SSHConnectionTest, SeveralConnectionsCarryLargeTransfersBothWays) {
    auto tunnel = Tunnel();
    tunnel->Connect();
    ASSERT_TRUE(tunnel->Connected());
    int port = tunnel->LocalListenPort;
    EXPECT_EQ(EchoThrough(port, "hello"), "hello");
    EXPECT_EQ(EchoThrough(port, ""), "");

    std::vector<std::string> data;
    std::vector<std::future<std::string>> echoes;
    for (unsigned i = 0; i < 3; ++i) data.push_back(RandomBytes(3u << 20, i));
    for (const auto& d : data)
        echoes.push_back(std::async(std::launch::async, [port, &d] { return EchoThrough(port, d); }));
    for (size_t i = 0; i < data.size(); ++i) EXPECT_TRUE(echoes[i].get() == data[i]) << "connection " << i;

    tunnel->Disconnect();
    EXPECT_FALSE(tunnel->Connected());
    EXPECT_TRUE(TBusyPort(port).Bound) << "Disconnect keeps the local port";
}

TEST_F(SSHConnectionTest, FreePortSearchStartsAtTheLastFoundPort) {
    auto tunnel = Tunnel();
    std::vector<std::unique_ptr<TBusyPort>> busy;
    int start = FreeRun(20, &busy);
    tunnel->LocalListenPort = start;
    busy.resize(19);  // start+19 is free again: the last port tried
    tunnel->Connect();
    EXPECT_EQ(tunnel->LocalListenPort, start + 19);
    EXPECT_EQ(EchoThrough(tunnel->LocalListenPort, "x"), "x");
    tunnel->Disconnect();

    busy.clear();
    tunnel->Connect();
    EXPECT_EQ(tunnel->LocalListenPort, start + 19) << "the found port is the next search's start";
}

TEST_F(SSHConnectionTest, FailuresGiveTheirMessage) {
    std::vector<std::unique_ptr<TBusyPort>> busy;
    int busyStart = FreeRun(20, &busy);
    struct {
        const char* name;
        std::function<void(TSSHConnection&)> arrange;
        const char* message;
    } cases[] = {
        {"wrong password", [](TSSHConnection& t) { t.SSHPassword = "wrong"; },
         "SSH authentication failed for user mgtunnel"},
        {"unreachable host", [](TSSHConnection& t) { t.SSHPort = FreeLoopbackPort(); },
         "Can not connect to SSH server 127.0.0.1:"},
        {"20 ports busy", [&](TSSHConnection& t) { t.LocalListenPort = busyStart; },
         "Can not use SSH tunneling: bing listen port error."},
    };
    for (const auto& c : cases) {
        auto tunnel = Tunnel();
        c.arrange(*tunnel);
        std::string error = ErrorOf([&] { tunnel->Connect(); });
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.name << ": " << error;
        EXPECT_FALSE(tunnel->Connected()) << c.name;
        EXPECT_EQ(error.find(TTestSshd::Password), std::string::npos) << c.name;
    }
}

TEST_F(SSHConnectionTest, HostKeysAreCheckedAgainstTheKnownHostsFile) {
    auto tunnel = Tunnel();
    std::string file = tunnel->KnownHostsFile;

    // Nobody to ask: refused, with the fingerprint and how to trust the key.
    tunnel->OnConfirmHostKey = nullptr;
    std::string error = ErrorOf([&] { tunnel->Connect(); });
    EXPECT_NE(error.find("can not be verified"), std::string::npos) << error;
    EXPECT_NE(error.find("SHA256:"), std::string::npos) << error;
    EXPECT_NE(error.find("ssh-keyscan -p " + std::to_string(Sshd->Port()) + " 127.0.0.1 >> " + file),
              std::string::npos)
        << error;

    // The user declines: refused, nothing stored.
    std::string question;
    tunnel->OnConfirmHostKey = [&](const std::string& q) {
        question = q;
        return false;
    };
    EXPECT_NE(ErrorOf([&] { tunnel->Connect(); }).find("was refused"), std::string::npos);
    EXPECT_EQ(question.rfind(
                  "The authenticity of server can not be verified.\r\nFingerprint for the key received from "
                  "server: SHA256:",
                  0),
              0u)
        << question;
    EXPECT_NE(question.find(".\r\nKey length: 256 bits.\r\nAre you sure you want to continue connecting?"),
              std::string::npos)
        << question;

    // The user accepts: stored, and not asked again.
    tunnel->OnConfirmHostKey = [](const std::string&) { return true; };
    tunnel->Connect();
    tunnel->Disconnect();
    tunnel->OnConfirmHostKey = nullptr;
    tunnel->Connect();
    tunnel->Disconnect();

    // A changed key fails even when the user would accept it.
    WriteFileText(file, Sshd->ForeignKnownHostsLine());
    tunnel->OnConfirmHostKey = [](const std::string&) { return true; };
    error = ErrorOf([&] { tunnel->Connect(); });
    EXPECT_NE(error.find("does not match the key stored in " + file), std::string::npos) << error;
    EXPECT_FALSE(tunnel->Connected());
}
