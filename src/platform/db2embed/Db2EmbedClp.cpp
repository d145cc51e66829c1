// db2embed: the command line processor of the embedded engine.
//   db2embed [options] [DATABASE] [COMMAND ...]
//   db2embed [-u USER] create database NAME
// Runs each COMMAND argument, or the terminated statements of a script (-f FILE, or stdin with a prompt
// when that is a terminal). The password comes from the environment or a prompt; one given with USING
// in an argument is hidden from other users at once, with a warning.
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "UClpOptions.h"
#include "UClpProcessor.h"
#include "UClpStatementReader.h"

namespace {

void Usage(std::ostream& out = std::cerr) {
    out << "usage: db2embed [-u USER] [-c] [+c] [-t | -tdX] [-v] [-x] [-s] [-z FILE] [-f FILE] [DATABASE] "
           "[COMMAND ...]\n"
           "       db2embed [-u USER] create database NAME\n"
           "  Runs each COMMAND, or else the statements of FILE or stdin (ended by \";\", or X with -tdX); "
           "a\n"
           "  terminal gets the prompt \"db2 =>\". Flags combine as in -tvf FILE. -c prints CSV, +c turns\n"
           "  autocommit off, -v echoes each command, -x leaves out the column headings, -s stops at the\n"
           "  first failure, -z also appends all output to FILE.\n"
           "  Commands besides SQL: CONNECT TO db [USER u [USING p]], CONNECT RESET, TERMINATE, QUIT,\n"
           "  DESCRIBE TABLE t, LIST TABLES [FOR SCHEMA s | FOR ALL], EXPORT TO f OF DEL [MODIFIED BY ...]\n"
           "  select, IMPORT|LOAD FROM f OF DEL [MODIFIED BY ...] INSERT|REPLACE INTO t [(columns)].\n"
           "  A database must exist: \"create database\" makes one, owned by USER (default: you).\n"
           "  The password is read from MARROWGATE_PASSWORD (or DB2EMBED_PASSWORD) or prompted for\n"
           "  when a user is named; a new database is never made without one.\n";
}

// Runs the statements of the script file, or of stdin (interactively when it is a terminal).
void RunScript(TClpProcessor& processor, const TClpOptions& options) {
    std::ifstream file;
    if (!options.ScriptFile.empty()) file.open(options.ScriptFile);
    bool interactive = options.ScriptFile.empty() && isatty(STDIN_FILENO);
    TClpStatementReader::TPrompt prompt;
    if (interactive)
        prompt = [](bool continued) {
            std::cout << (continued ? "db2 (cont.) => " : "db2 => ") << std::flush;
        };
    TClpStatementReader script(options.ScriptFile.empty() ? std::cin : file, options.Terminator, prompt);
    std::string sql;
    size_t line = 0;
    while (!processor.Finished() && script.Next(sql, line)) processor.Run(sql, interactive ? 0 : line);
    if (interactive && !processor.Finished()) std::cout << "\n";
}

int Run(const TClpOptions& options) {
    if (!options.CreateDatabase && options.Commands.empty() && !options.ScriptFile.empty() &&
        !std::ifstream(options.ScriptFile)) {
        std::cerr << "DB21004E  You cannot specify an input file \"" << options.ScriptFile
                  << "\" that cannot be read.\n";
        return 8;
    }
    std::unique_ptr<TClpOutput> output;
    try {
        output = std::make_unique<TClpOutput>(options.CopyFile);
    } catch (const std::runtime_error& e) {
        std::cerr << e.what() << "\n";
        return 8;
    }
    TClpProcessor processor(options, *output);
    if (options.CreateDatabase) return processor.CreateDatabase(options.Database) ? 0 : 8;
    if (!options.Database.empty() && !processor.Connect(options.Database)) return 8;
    if (options.Commands.empty()) RunScript(processor, options);
    for (size_t i = 0; i < options.Commands.size() && !processor.Finished(); ++i)
        processor.Run(options.Commands[i], 0);
    processor.End();
    return processor.Failed() ? 4 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        Usage(std::cout);
        return 0;
    }
    if (argc == 2 && !std::strcmp(argv[1], "--version")) {
        std::cout << "db2embed " MG_VERSION "\n";
        return 0;
    }
    try {
        return Run(ParseClpOptions(argc, argv));
    } catch (const EClpUsage& e) {
        std::cerr << e.what() << "\n";
        Usage();
        return 2;
    }
}
