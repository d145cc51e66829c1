// marrowgate: copies data from Access databases into DB2.
#include <iostream>
#include <string>

#include "app/UMarrowgate.h"
#include "main/UStartup.h"
#include "platform/os/UErrors.h"
#include "ui/workbench/UWorkbenchStart.h"

namespace {

const char* const Usage =
    "usage: marrowgate                  (no argument: the window mode, on a display)\n"
    "       marrowgate session=FILE logfile=FILE [LOGON...] [quiet=1]\n"
    "       marrowgate workspace=FILE logfile=FILE [parallel=N] [LOGON...] [quiet=1]\n"
    "       marrowgate source_sql=FILE|dest_sql=FILE|sql=FILE logfile=FILE [LOGON...]\n"
    "       marrowgate session=FILE make_script=FILE.sh [logfile=FILE] [LOGON...]\n"
    "       marrowgate schedule=FILE.sh at=HH:MM|cron='MIN HOUR DAY MONTH WEEKDAY' [task=NAME]\n"
    "LOGON: access_database=FILE access_username=USER access_password=PW\n"
    "       db2_server=DATABASE db2_username=USER db2_password=PW db2_hostname=HOST db2_port=N\n"
    "Without LOGON parameters the session's SourceDB and TargetDB sections are used.\n"
    "make_script logs on and writes the session's batch script instead of running it;\n"
    "parallel=N runs up to N sessions of a workspace at once (1 to 16), the log in listed order;\n"
    "schedule adds a script to the user's crontab as a scheduled task (default name: the script's).\n"
    "A DB2 password not given comes from MARROWGATE_PASSWORD or a prompt on the terminal,\n"
    "the passphrase of a section's SSHKeyFile from MARROWGATE_SSH_PASSPHRASE or a prompt.\n"
    "A logon never creates a database: see db2embed create database.\n"
    "Progress is drawn on stderr when it is a terminal; quiet=1 turns it off.\n"
    "Exit status: 0 success, 1 failure, 2 usage error, 3 rows rejected. See marrowgate(1).\n";

}  // namespace

int main(int argc, char** argv) {
    // Alone, --help and --version answer at once; runs take name=value parameters only.
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::cout << Usage;
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::cout << "marrowgate " MG_VERSION "\n";
        return 0;
    }
    SetProcessArguments(argc, argv);
    try {
        RunStartupModules();  // may fail to create the application data folder
        RegisterWindowMode();
        return TMarrowgate::Instance().Run();
    } catch (const EAbort&) {
        return 1;  // the reason was shown where it happened
    } catch (const std::exception& e) {
        std::cerr << "marrowgate: " << e.what() << std::endl;
        return 1;
    }
}
