#include "platform/os/USSHConnection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <libssh/libssh.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/os/UErrors.h"
#include "platform/os/UPasswordPrompt.h"

namespace {

constexpr int PortsToTry = 20;
constexpr long ConnectTimeoutSeconds = 15;
constexpr const char* Loopback = "127.0.0.1";

std::string Endpoint(const std::string& host, int port) {
    return host + ":" + std::to_string(port);
}

// Bytes of a base64 text; characters outside the alphabet are skipped.
std::string Base64Decode(const std::string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        size_t value = alphabet.find(c);
        if (value == std::string::npos) continue;
        buffer = (buffer << 6) | static_cast<unsigned>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

// The bit length of an RSA key's modulus, read from its public key blob (name, e, n).
int RsaBits(ssh_key key) {
    char* base64 = nullptr;
    if (ssh_pki_export_pubkey_base64(key, &base64) != SSH_OK) return 0;
    std::string blob = Base64Decode(base64);
    ssh_string_free_char(base64);
    size_t pos = 0;
    std::string field;
    for (int i = 0; i < 3; ++i) {
        if (pos + 4 > blob.size()) return 0;
        size_t length = 0;
        for (int b = 0; b < 4; ++b) length = (length << 8) | static_cast<unsigned char>(blob[pos + b]);
        pos += 4;
        if (pos + length > blob.size()) return 0;
        field = blob.substr(pos, length);
        pos += length;
    }
    size_t start = field.find_first_not_of('\0');
    if (start == std::string::npos) return 0;
    int bits = static_cast<int>(field.size() - start - 1) * 8;
    for (unsigned top = static_cast<unsigned char>(field[start]); top != 0; top >>= 1) ++bits;
    return bits;
}

int KeyBits(ssh_key key) {
    switch (ssh_key_type(key)) {
        case SSH_KEYTYPE_ED25519:
        case SSH_KEYTYPE_ECDSA_P256:
            return 256;
        case SSH_KEYTYPE_ECDSA_P384:
            return 384;
        case SSH_KEYTYPE_ECDSA_P521:
            return 521;
        case SSH_KEYTYPE_RSA:
            return RsaBits(key);
        default:
            return 0;
    }
}

// "SHA256:..." of the server's key, and its length in bits.
void ServerKeyInfo(ssh_session session, std::string& fingerprint, int& bits) {
    ssh_key key = nullptr;
    if (ssh_get_server_publickey(session, &key) != SSH_OK) throw EError(ssh_get_error(session));
    unsigned char* hash = nullptr;
    size_t hashLength = 0;
    int rc = ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &hashLength);
    bits = KeyBits(key);
    ssh_key_free(key);
    if (rc != SSH_OK) throw EError("Can not read the SSH server's host key.");
    char* text = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, hashLength);
    ssh_clean_pubkey_hash(&hash);
    fingerprint = text;
    ssh_string_free_char(text);
}

// What libssh's passphrase callback needs, and what it learnt: whether the key is protected and
// whether a passphrase was given for it.
struct TPassphraseRequest {
    const std::string& KeyFile;
    const std::function<std::string(const std::string&)>& Ask;
    bool Asked = false;
    bool Given = false;
};

// libssh calls this only for a protected key.
int GivePassphrase(const char*, char* buffer, size_t length, int, int, void* userdata) {
    auto& request = *static_cast<TPassphraseRequest*>(userdata);
    request.Asked = true;
    std::string passphrase;
    if (std::optional<std::string> fromEnvironment = EnvironmentPassphrase())
        passphrase = *fromEnvironment;
    else if (request.Ask)
        passphrase = request.Ask(request.KeyFile);
    request.Given = !passphrase.empty() && passphrase.size() < length;
    if (request.Given) std::memcpy(buffer, passphrase.c_str(), passphrase.size() + 1);
    std::fill(passphrase.begin(), passphrase.end(), '\0');
    return request.Given ? 0 : -1;
}

// One local client and its channel to the database port.
struct TForwardedLink {
    int Socket = -1;
    ssh_channel Channel = nullptr;
    std::string ToSocket;  // channel data the client has not taken yet
    bool SocketEof = false;
    bool ChannelEof = false;
    bool SocketShut = false;
};

}  // namespace

// The forwarding thread: owns the session while the tunnel is up, accepts local clients and copies
// data both ways between each client and its direct-tcpip channel.
class TSSHForwarder {
  public:
    TSSHForwarder(ssh_session session, int listener, std::string destHost, int destPort, int localPort)
        : FSession(session),
          FListener(listener),
          FDestHost(std::move(destHost)),
          FDestPort(destPort),
          FLocalPort(localPort) {
        if (::pipe2(FWake, O_CLOEXEC) != 0) {
            ::close(FListener);
            throw EError("Can not use SSH tunneling: can not create the forwarding thread.");
        }
        FThread = std::thread([this] { Run(); });
    }

    ~TSSHForwarder() {
        char stop = 1;
        (void)!::write(FWake[1], &stop, 1);
        FThread.join();
        ::close(FListener);
        ::close(FWake[0]);
        ::close(FWake[1]);
    }

  private:
    void Run() {
        bool progress = false;
        while (ssh_is_connected(FSession)) {
            std::vector<pollfd> fds = {
                {FWake[0], POLLIN, 0}, {FListener, POLLIN, 0}, {ssh_get_fd(FSession), POLLIN, 0}};
            for (auto& link : FLinks) {
                short events = 0;
                if (!link.SocketEof && ssh_channel_window_size(link.Channel) > 0) events |= POLLIN;
                if (!link.ToSocket.empty()) events |= POLLOUT;
                fds.push_back({link.Socket, events, 0});
            }
            // libssh may hold channel data it read while writing, so poll briefly after any progress.
            if (::poll(fds.data(), fds.size(), progress ? 0 : 50) < 0 && errno != EINTR) break;
            if (fds[0].revents != 0) break;
            progress = false;
            for (size_t i = 0; i < FLinks.size();) {
                if (Pump(FLinks[i], fds[3 + i].revents, progress)) {
                    ++i;
                    continue;
                }
                Close(FLinks[i]);
                FLinks.erase(FLinks.begin() + static_cast<std::ptrdiff_t>(i));
                fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(3 + i));
            }
            if (fds[1].revents & POLLIN) Accept();
        }
        // Stopped, or the session dropped: local clients must not wait on a dead tunnel.
        for (auto& link : FLinks) Close(link);
        FLinks.clear();
    }

    void Accept() {
        int socket = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (socket < 0) return;
        ssh_channel channel = ssh_channel_new(FSession);
        if (channel == nullptr ||
            ssh_channel_open_forward(channel, FDestHost.c_str(), FDestPort, Loopback, FLocalPort) != SSH_OK) {
            // The client sees its connection closed: the server refused or could not reach the port.
            if (channel != nullptr) ssh_channel_free(channel);
            ::close(socket);
            return;
        }
        TForwardedLink link;
        link.Socket = socket;
        link.Channel = channel;
        FLinks.push_back(std::move(link));
    }

    // Moves what it can both ways; false when the link is finished.
    bool Pump(TForwardedLink& link, short revents, bool& progress) {
        char buffer[32768];
        if (!link.SocketEof && (revents & (POLLIN | POLLHUP | POLLERR))) {
            size_t room = std::min<size_t>(sizeof buffer, ssh_channel_window_size(link.Channel));
            if (room > 0) {
                ssize_t n = ::recv(link.Socket, buffer, room, 0);
                if (n > 0) {
                    if (ssh_channel_write(link.Channel, buffer, static_cast<uint32_t>(n)) != n) return false;
                    progress = true;
                } else if (n == 0) {
                    link.SocketEof = true;
                    ssh_channel_send_eof(link.Channel);
                } else if (errno != EAGAIN && errno != EINTR) {
                    return false;
                }
            }
        }
        if (link.ToSocket.empty() && !link.ChannelEof) {
            int n = ssh_channel_read_nonblocking(link.Channel, buffer, sizeof buffer, 0);
            if (n > 0) {
                link.ToSocket.assign(buffer, static_cast<size_t>(n));
                progress = true;
            } else if (n == SSH_EOF || (n == 0 && ssh_channel_is_eof(link.Channel))) {
                link.ChannelEof = true;
            } else if (n < 0 && n != SSH_AGAIN) {
                return false;
            }
        }
        if (!link.ToSocket.empty()) {
            ssize_t n = ::send(link.Socket, link.ToSocket.data(), link.ToSocket.size(), MSG_NOSIGNAL);
            if (n > 0) {
                link.ToSocket.erase(0, static_cast<size_t>(n));
                progress = true;
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                return false;
            }
        }
        if (link.ChannelEof && link.ToSocket.empty() && !link.SocketShut) {
            ::shutdown(link.Socket, SHUT_WR);
            link.SocketShut = true;
        }
        if (link.SocketEof && link.SocketShut) return false;
        return !ssh_channel_is_closed(link.Channel) || !link.ToSocket.empty();
    }

    static void Close(TForwardedLink& link) {
        ssh_channel_close(link.Channel);
        ssh_channel_free(link.Channel);
        ::close(link.Socket);
    }

    ssh_session FSession;
    int FListener;
    std::string FDestHost;
    int FDestPort;
    int FLocalPort;
    int FWake[2] = {-1, -1};
    std::vector<TForwardedLink> FLinks;
    std::thread FThread;
};

TSSHConnection::TSSHConnection() = default;

TSSHConnection::~TSSHConnection() {
    Disconnect();
}

bool TSSHConnection::Connected() const {
    return FForwarder != nullptr;
}

void TSSHConnection::Connect() {
    Disconnect();
    if (DestHost.empty())
        throw EError(
            "Can not use SSH tunneling: no database host to forward to. Give the database's Hostname "
            "as the SSH server reaches it (127.0.0.1 for the SSH server itself).");
    FSession = ssh_new();
    if (FSession == nullptr) throw EError("Can not create an SSH session.");
    try {
        unsigned port = static_cast<unsigned>(SSHPort);
        long timeout = ConnectTimeoutSeconds;
        int processConfig = 0;  // the user's ssh configuration must not change where we connect
        ssh_options_set(FSession, SSH_OPTIONS_PROCESS_CONFIG, &processConfig);
        ssh_options_set(FSession, SSH_OPTIONS_HOST, SSHHost.c_str());
        ssh_options_set(FSession, SSH_OPTIONS_PORT, &port);
        ssh_options_set(FSession, SSH_OPTIONS_USER, SSHUserName.c_str());
        ssh_options_set(FSession, SSH_OPTIONS_TIMEOUT, &timeout);
        ssh_options_set(FSession, SSH_OPTIONS_KNOWNHOSTS, KnownHostsFile.c_str());
        if (ssh_connect(FSession) != SSH_OK)
            throw EError("Can not connect to SSH server " + Endpoint(SSHHost, SSHPort) + ": " +
                         ssh_get_error(FSession));
        CheckHostKey();
        Authenticate();
        int listener = BindListener();
        FForwarder = std::make_unique<TSSHForwarder>(FSession, listener, DestHost, DestPort, LocalListenPort);
    } catch (...) {
        Disconnect();
        throw;
    }
}

void TSSHConnection::Disconnect() {
    FForwarder.reset();  // joins the thread before the session goes
    if (FSession != nullptr) {
        ssh_disconnect(FSession);
        ssh_free(FSession);
        FSession = nullptr;
    }
}

void TSSHConnection::CheckHostKey() {
    ssh_known_hosts_e state = ssh_session_is_known_server(FSession);
    if (state == SSH_KNOWN_HOSTS_OK) return;
    if (state == SSH_KNOWN_HOSTS_ERROR) throw EError(ssh_get_error(FSession));
    std::string fingerprint;
    int bits = 0;
    ServerKeyInfo(FSession, fingerprint, bits);
    std::string server = Endpoint(SSHHost, SSHPort);
    if (state == SSH_KNOWN_HOSTS_CHANGED || state == SSH_KNOWN_HOSTS_OTHER)
        throw EError(
            "The host key of SSH server " + server + " (fingerprint " + fingerprint +
            ") does not match the key stored in " + KnownHostsFile +
            ". The connection is refused; remove the old key from that file only if the server's key was "
            "really replaced.");
    if (!OnConfirmHostKey)
        throw EError("The authenticity of SSH server " + server + " can not be verified (key fingerprint " +
                     fingerprint + "). To trust it, add its key to " + KnownHostsFile +
                     ", for example with: ssh-keyscan -p " + std::to_string(SSHPort) + " " + SSHHost +
                     " >> " + KnownHostsFile);
    std::string question =
        "The authenticity of server can not be verified.\r\nFingerprint for the key received from server: " +
        fingerprint + ".\r\n" + "Key length: " + std::to_string(bits) + " bits.\r\n" +
        "Are you sure you want to continue connecting?";
    if (!OnConfirmHostKey(question)) throw EError("The host key of SSH server " + server + " was refused.");
    if (ssh_session_update_known_hosts(FSession) != SSH_OK) throw EError(ssh_get_error(FSession));
}

void TSSHConnection::Authenticate() {
    int result = SSHKeyFile.empty() ? SSH_AUTH_DENIED : AuthenticateWithKey();
    // Without a key the password is the logon, as it always was; with one, only its second step.
    if (result != SSH_AUTH_SUCCESS && (SSHKeyFile.empty() || !SSHPassword.empty()))
        result = ssh_userauth_password(FSession, nullptr, SSHPassword.c_str());
    if (result != SSH_AUTH_SUCCESS)
        throw EError("SSH authentication failed for user " + SSHUserName + " on " +
                     Endpoint(SSHHost, SSHPort) +
                     (SSHKeyFile.empty() ? "." : " with the key " + SSHKeyFile + "."));
}

int TSSHConnection::AuthenticateWithKey() {
    TPassphraseRequest request{SSHKeyFile, OnPassphraseNeeded};
    ssh_key key = nullptr;
    int rc = ssh_pki_import_privkey_file(SSHKeyFile.c_str(), nullptr, GivePassphrase, &request, &key);
    if (rc == SSH_EOF) throw EError("The SSH key file " + SSHKeyFile + " can not be read.");
    if (rc != SSH_OK && request.Asked && !request.Given)
        throw EError("The SSH key file " + SSHKeyFile +
                     " is protected by a passphrase and none was given: set MARROWGATE_SSH_PASSPHRASE or "
                     "answer the passphrase prompt.");
    if (rc != SSH_OK && request.Asked)
        throw EError("Wrong passphrase for the SSH key file " + SSHKeyFile + ".");
    if (rc != SSH_OK)
        throw EError("The SSH key file " + SSHKeyFile + " holds no private key that can be read.");
    int result = ssh_userauth_publickey(FSession, nullptr, key);
    ssh_key_free(key);
    return result;
}

int TSSHConnection::BindListener() {
    for (int i = 0; i < PortsToTry; ++i) {
        int port = LocalListenPort + i;
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) break;
        int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never reachable from other machines
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(fd, SOMAXCONN) == 0) {
            LocalListenPort = port;
            return fd;
        }
        ::close(fd);
    }
    throw EError("Can not use SSH tunneling: bing listen port error.");
}
