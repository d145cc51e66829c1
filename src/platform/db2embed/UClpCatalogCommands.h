#pragma once
// DESCRIBE TABLE and LIST TABLES: the catalog shown as DB2's processor shows it.
#include "UClpCommandText.h"
#include "UClpConnection.h"
#include "UClpResultPrinter.h"

class TClpCatalogCommands {
  public:
    TClpCatalogCommands(TClpConnection& connection, TClpOutput& output, TClpResultPrinter& printer)
        : FConnection(connection), FOutput(output), FPrinter(printer) {}
    // DESCRIBE TABLE [schema.]table; `words` stand after DESCRIBE.
    bool Describe(TClpWords& words, size_t line);
    // LIST TABLES [FOR USER | FOR SCHEMA schema | FOR ALL]; `words` stand after LIST.
    bool ListTables(TClpWords& words, size_t line);

  private:
    TClpConnection& FConnection;
    TClpOutput& FOutput;
    TClpResultPrinter& FPrinter;
    // Runs the catalog query with its texts bound to the markers and prints the result.
    bool Show(std::string sql, const std::vector<std::string>& parameters, size_t line, bool emptyIsWarning);
};
