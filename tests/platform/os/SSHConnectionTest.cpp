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
    static void SetUpTestSuite() {
        Sshd = new TTestSshd();
        if (Sshd->Unavailable().empty()) PlainKey = Sshd->NewClientKey("");
    }
    static void TearDownTestSuite() {
        delete Sshd;
        Sshd = nullptr;
    }
    void SetUp() override {
        if (!Sshd->Unavailable().empty()) GTEST_SKIP() << "no test sshd: " << Sshd->Unavailable();
    }

    // A tunnel that logs on with a key and trusts the test server's key, to the echo server on
    // another loopback address than the SSH server's.
    std::unique_ptr<TSSHConnection> Tunnel() {
        auto tunnel = std::make_unique<TSSHConnection>();
        tunnel->KnownHostsFile = Dir.File("known_hosts");
        tunnel->SSHHost = "127.0.0.1";
        tunnel->SSHPort = Sshd->Port();
        tunnel->SSHUserName = Sshd->User();
        tunnel->SSHKeyFile = PlainKey;
        tunnel->DestHost = EchoHost;
        tunnel->DestPort = Echo.Port();
        tunnel->LocalListenPort = FreeRun(1, nullptr);
        tunnel->OnConfirmHostKey = [](const std::string&) { return true; };
        return tunnel;
    }

    static constexpr const char* EchoHost = "127.0.0.2";
    static TTestSshd* Sshd;
    static std::string PlainKey;
    TTempDir Dir;
    TEchoServer Echo{EchoHost};
};

TTestSshd* SSHConnectionTest::Sshd = nullptr;
std::string SSHConnectionTest::PlainKey;

// The database sits behind the SSH server: the tunnel reaches it where the server sees it, not on
// the SSH host (nothing listens on 127.0.0.1 at the echo's port).
TEST_F(SSHConnectionTest, ForwardsToTheDestinationAsTheServerSeesIt) {
    auto tunnel = Tunnel();
    tunnel->Connect();
    EXPECT_EQ(EchoThrough(tunnel->LocalListenPort, "behind the bastion"), "behind the bastion");
}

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
        std::string message;
    } cases[] = {
        {"wrong password",
         [](TSSHConnection& t) {
             t.SSHKeyFile.clear();
             t.SSHPassword = "Wrong-Pw-9";
         },
         "SSH authentication failed for user " + Sshd->User() + " on 127.0.0.1:"},
        {"no destination host", [](TSSHConnection& t) { t.DestHost.clear(); },
         "Can not use SSH tunneling: no database host to forward to."},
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
        EXPECT_EQ(error.find("Wrong-Pw-9"), std::string::npos) << c.name;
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

// The key logs on alone; a protected key takes its passphrase from the environment, else from the
// caller, and every way it can fail says which.
TEST_F(SSHConnectionTest, KeyLogonWithAndWithoutPassphrase) {
    const std::string openSsh = Sshd->NewClientKey("Key phrase 1");
    const std::string pem = Sshd->NewClientKey("pem-Phrase-2", "ecdsa", "PEM");
    WriteFileText(Dir.File("not_a_key"), "hello\n");
    struct {
        const char* name;
        std::string key;
        const char* environment;  // MARROWGATE_SSH_PASSPHRASE; nullptr: unset
        const char* answer;       // the caller's answer; nullptr: nobody to ask
        int asks;                 // how often the caller is asked
        std::string error;        // empty: logged on
    } cases[] = {
        {"plain key", PlainKey, nullptr, "unused", 0, ""},
        {"passphrase from the environment", openSsh, "Key phrase 1", "unused", 0, ""},
        {"passphrase asked (PEM key)", pem, nullptr, "pem-Phrase-2", 1, ""},
        {"wrong passphrase in the environment", openSsh, "Wrong-Phrase-3", "unused", 0,
         "Wrong passphrase for the SSH key file " + openSsh + "."},
        {"wrong passphrase asked (PEM key)", pem, nullptr, "Wrong-Phrase-3", 1,
         "Wrong passphrase for the SSH key file " + pem + "."},
        {"passphrase not given", openSsh, nullptr, "", 1,
         "The SSH key file " + openSsh +
             " is protected by a passphrase and none was given: set MARROWGATE_SSH_PASSPHRASE"},
        {"nobody to ask", openSsh, nullptr, nullptr, 0,
         "The SSH key file " + openSsh + " is protected by a passphrase and none was given"},
        {"missing file", Dir.File("missing"), nullptr, nullptr, 0,
         "The SSH key file " + Dir.File("missing") + " can not be read."},
        {"not a key", Dir.File("not_a_key"), nullptr, nullptr, 0,
         "The SSH key file " + Dir.File("not_a_key") + " holds no private key that can be read."},
    };
    for (const auto& c : cases) {
        TEnvironmentOverride environment;
        environment.Set("MARROWGATE_SSH_PASSPHRASE", c.environment);
        auto tunnel = Tunnel();
        tunnel->SSHKeyFile = c.key;
        int asked = 0;
        if (c.answer != nullptr)
            tunnel->OnPassphraseNeeded = [&](const std::string& keyFile) {
                ++asked;
                EXPECT_EQ(keyFile, c.key) << c.name;
                return std::string(c.answer);
            };
        std::string error = ErrorOf([&] { tunnel->Connect(); });
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.name << ": " << error;
        EXPECT_EQ(tunnel->Connected(), c.error.empty()) << c.name;
        if (tunnel->Connected()) {
            EXPECT_EQ(EchoThrough(tunnel->LocalListenPort, "key"), "key") << c.name;
        }
        EXPECT_EQ(asked, c.asks) << c.name;
        for (const char* secret : {"Key phrase 1", "pem-Phrase-2", "Wrong-Phrase-3"})
            EXPECT_EQ(error.find(secret), std::string::npos) << c.name;
    }
}

TEST_F(SSHConnectionTest, PasswordLogon) {
    if (Sshd->Password().empty()) GTEST_SKIP() << "sshd runs without root here and can not check passwords";
    auto tunnel = Tunnel();
    tunnel->SSHKeyFile.clear();
    tunnel->SSHPassword = Sshd->Password();
    tunnel->Connect();
    EXPECT_EQ(EchoThrough(tunnel->LocalListenPort, "password"), "password");
}
