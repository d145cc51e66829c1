#pragma once
// Prints a result set as the processor shows it: aligned columns under headings and a rule (NULL as
// "-"), or CSV; either without the headings when asked.
#include "Db2Embed.h"
#include "UClpOutput.h"

class TClpResultPrinter {
  public:
    TClpResultPrinter(TClpOutput& output, bool csv, bool headings)
        : FOutput(output), FCsv(csv), FHeadings(headings) {}
    // Prints the open result set and, in the aligned form with headings, the count of its rows; false
    // with the diagnostics when fetching failed (an error may come with any row). `line`: where a
    // script's statement starts.
    bool PrintResultSet(SQLHSTMT stmt, size_t line);

  private:
    TClpOutput& FOutput;
    bool FCsv;
    bool FHeadings;
    long PrintRows(SQLHSTMT stmt, SQLRETURN& end);
};
