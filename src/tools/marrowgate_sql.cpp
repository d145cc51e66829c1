// marrowgate-sql: a statement or a metadata kind through the data access layer, as CSV.
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/access/UAccessUniProvider.h"
#include "platform/db2cli/UDB2UniProvider.h"
#include "platform/os/UPasswordPrompt.h"
#include "tools/USqlTool.h"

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
        if (std::optional<std::string> env = EnvironmentPassword())
            options.Password = *env;
        else if (!options.User.empty())
            options.Password = PromptPassword("Password: ");
        if (const char* newPassword = std::getenv("MARROWGATE_NEW_PASSWORD"))
            options.SpecificOptions["NewPassword"] = newPassword;
        RunSqlTool(options, std::cout);
        std::cout.flush();
        return std::cout ? 0 : 1;
    } catch (const ESqlToolUsage& e) {
        std::cerr << "marrowgate-sql: " << e.what() << '\n';
        if (argc < 2) std::cerr << SqlToolUsage;
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "marrowgate-sql: " << e.what() << '\n';
        return 1;
    }
}
