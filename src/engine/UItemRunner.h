#pragma once
// TItemRunner runs one item of a session: configures it, runs the row loop, writes the item's report
// lines and says how it ended. The executor has one for its own session; each lane of a parallel
// run has one over its copy of the session.
#include <string>

#include "schema/UForeignKeyStep.h"
#include "schema/USchemaReport.h"

class TConvertSession;
class TGridDataConverter;
class TOutputer;

// How one item ended, for the run's counts, lists and per-item output.
struct TItemResult {
    enum TEnd { Succeeded, Partly, Failed };
    TEnd End = Failed;
    std::string Name;     // in the run's list of succeeded or failed items
    int Converted = 0;    // rows it adds to the run's total; negative when a rollback took earlier ones
    std::string Failure;  // "<item> failed: <error>" when it failed
    std::string SourceItem, DestItem;
    TForeignKeyStep::TTables Tables;  // what a lane hands to the run's steps after the items
    std::string ConfiguredDest;       // a lane's: the item map's destination once configured
};

// The line to the outputer and the debug log.
void ReportLine(TOutputer& outputer, const std::string& line);
// Writes the lines; true when the destination lacks something of the source.
bool ReportSchema(TOutputer& outputer, const TSchemaReport& report);

class TItemRunner {
  public:
    // None owned; the converter is bound to the session's item.
    TItemRunner(TConvertSession& session, TGridDataConverter& converter, TOutputer& outputer)
        : FSession(session), FConverter(converter), FOutputer(outputer) {}

    // Configure, then Load when that succeeded.
    TItemResult Run(int index);
    // Makes the item the session's configured one (choosing and creating its destination table);
    // false when that failed, the failure reported into the result.
    bool Configure(int index, TItemResult& result);
    // Runs the configured item's row loop and sorts it into succeeded, partly or failed.
    void Load(int index, TItemResult& result);

  private:
    void Report(const std::string& line) { ReportLine(FOutputer, line); }
    void ReportFailure(const std::string& place, const std::string& message, TItemResult& result);
    void ReportKeptRows(TItemResult& result);
    void ReportItemLines();

    TConvertSession& FSession;
    TGridDataConverter& FConverter;
    TOutputer& FOutputer;
};
