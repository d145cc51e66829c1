#include "platform/os/UPasswordPrompt.h"

#include <termios.h>

#include <cstdio>
#include <cstdlib>

namespace {

std::optional<std::string> EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace

std::optional<std::string> EnvironmentPassword() {
    if (auto value = EnvironmentValue("MARROWGATE_PASSWORD")) return value;
    return EnvironmentValue("DB2EMBED_PASSWORD");
}

std::optional<std::string> EnvironmentPassphrase() {
    return EnvironmentValue("MARROWGATE_SSH_PASSPHRASE");
}

std::string PromptPassword(const std::string& prompt) {
    FILE* tty = std::fopen("/dev/tty", "r+");
    if (!tty) return "";
    std::fputs(prompt.c_str(), tty);
    std::fflush(tty);
    termios old{};
    bool haveTerm = tcgetattr(fileno(tty), &old) == 0;
    if (haveTerm) {
        termios quiet = old;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        tcsetattr(fileno(tty), TCSAFLUSH, &quiet);
    }
    char buf[1024];
    std::string password = std::fgets(buf, sizeof buf, tty) ? buf : "";
    if (haveTerm) tcsetattr(fileno(tty), TCSAFLUSH, &old);
    std::fputs("\n", tty);
    std::fclose(tty);
    while (!password.empty() && (password.back() == '\n' || password.back() == '\r')) password.pop_back();
    return password;
}
