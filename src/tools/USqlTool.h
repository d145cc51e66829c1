#pragma once
// marrowgate-sql: runs one statement, a script file or one metadata kind through the data access
// layer and writes the result as CSV.
#include <ostream>
#include <string>
#include <vector>

#include "platform/dal/UDalProvider.h"
#include "platform/os/UErrors.h"

class TUniConnection;

struct TSqlToolOptions {
    std::string Provider;
    std::string Database;
    std::string Server;
    int Port = 0;
    std::string User;
    std::string Password;
    TDalOptions SpecificOptions;
    bool Types = false;
    std::string MetaDataKind;
    std::string Table;
    std::string Sql;
    std::string ScriptFile;  // "-" for standard input
    bool Help = false;
};

// Arguments the tool cannot run with: exit status 2, as the other programs.
class ESqlToolUsage : public EError {
  public:
    explicit ESqlToolUsage(const std::string& message) : EError(message) {}
};

// Reads the arguments (without the program name); fails with ESqlToolUsage on a usage error.
TSqlToolOptions ParseSqlToolArgs(const std::vector<std::string>& args);
// Runs the statement or metadata kind and writes CSV to out.
void RunSqlTool(const TSqlToolOptions& options, std::ostream& out);
// Runs the ";"-separated statements of the script in one transaction, writes the rows of each
// row-returning statement (with their type names when asked) and how many statements ran; the
// first failing statement rolls back and fails with its number and text.
void RunSqlScript(TUniConnection& connection, const std::string& script, bool types, std::ostream& out);
// A field of a CSV line: quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text);

extern const char* SqlToolUsage;
