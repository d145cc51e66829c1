#pragma once
// Runs what the processor is given, command by command: its own commands (CONNECT TO / RESET,
// TERMINATE, QUIT, DESCRIBE TABLE, LIST TABLES, EXPORT, IMPORT, LOAD) and SQL statements for the engine.
#include <string>

#include "UClpCatalogCommands.h"
#include "UClpConnection.h"
#include "UClpDataMovement.h"
#include "UClpOptions.h"
#include "UClpOutput.h"
#include "UClpResultPrinter.h"

class TClpProcessor {
  public:
    TClpProcessor(const TClpOptions& options, TClpOutput& output);
    // Makes the database and connects to it; false with the reason shown.
    bool CreateDatabase(const std::string& name);
    // Connects as the command line's user; false with the reason shown.
    bool Connect(const std::string& database);
    // Runs one command; `line` is where a script's statement starts (0: a command-line argument).
    void Run(const std::string& text, size_t line);
    // QUIT or TERMINATE ran, or a command failed under -s.
    bool Finished() const { return FFinished; }
    bool Failed() const { return FFailed; }
    // Commits the unit of work and disconnects.
    void End() { FConnection.Reset(); }

  private:
    const TClpOptions& FOptions;
    TClpOutput& FOutput;
    TClpConnection FConnection;
    TClpResultPrinter FPrinter;
    TClpCatalogCommands FCatalog;
    TClpDataMovement FDataMovement;
    bool FFinished = false;
    bool FFailed = false;

    bool Dispatch(TClpWords& words, const std::string& text, size_t line);
    bool ConnectTo(TClpWords& words);
    bool RunSql(const std::string& sql, size_t line);
};
