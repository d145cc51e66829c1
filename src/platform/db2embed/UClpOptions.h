#pragma once
// The processor's command line: option flags as DB2's processor takes them (combined as in -tvf FILE,
// -td@, turned off with + or a trailing -), then the database and the commands to run.
#include <stdexcept>
#include <string>
#include <vector>

// A usage error; the message names the option at fault.
class EClpUsage : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct TClpOptions {
    std::string User;
    bool Csv = false;
    bool AutoCommit = true;
    char Terminator = ';';
    bool Echo = false;         // -v
    bool Headings = true;      // -x turns them off
    bool StopOnError = false;  // -s
    std::string ScriptFile;    // -f
    std::string CopyFile;      // -z: all output also goes here
    std::string Database;      // the database to connect to first, if any
    bool CreateDatabase = false;
    std::vector<std::string> Commands;
};

// Reads the options and arguments; throws EClpUsage. A password given with USING in a command is
// overwritten in argv (so other users' ps never shows it) after a warning.
TClpOptions ParseClpOptions(int argc, char** argv);
