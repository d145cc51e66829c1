// marrowgate-sql: a statement or a metadata kind through the data access layer, as CSV.
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/access/UAccessUniProvider.h"
#include "platform/db2cli/UDB2UniProvider.h"
#include "tools/USqlTool.h"

namespace {

// Reads a line from the terminal without echo; empty when there is no terminal.
std::string PromptPassword() {
    FILE* tty = std::fopen("/dev/tty", "r+");
    if (!tty) return "";
    std::fputs("Password: ", tty);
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

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::cout << "marrowgate-sql " MG_VERSION "\n";
        return 0;
    }
    RegisterAccessProvider();
    RegisterDB2DalProvider();
    try {
        TSqlToolOptions options = ParseSqlToolArgs(std::vector<std::string>(argv + 1, argv + argc));
        if (options.Help) {
            std::cout << SqlToolUsage;
            return 0;
        }
        if (const char* env = std::getenv("MARROWGATE_PASSWORD"))
            options.Password = env;
        else if (!options.User.empty())
            options.Password = PromptPassword();
        RunSqlTool(options, std::cout);
        std::cout.flush();
        return std::cout ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "marrowgate-sql: " << e.what() << '\n';
        if (argc < 2) std::cerr << SqlToolUsage;
        return 1;
    }
}
