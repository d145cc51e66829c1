#pragma once
// TSqlRunner: runs the SQL window's text on a connection. A "select"/"pragma" opens its result in
// Query() (read a block at a time by whoever shows it); anything else runs as a script whose
// affected rows are added up. Errors are reported, never raised.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/dal/UUniQuery.h"

class TSqlRunner {
  public:
    explicit TSqlRunner(TUniConnection* connection = nullptr) : FQuery(connection) {}

    void SetConnection(TUniConnection* connection) { FQuery.SetConnection(connection); }
    TUniQuery& Query() { return FQuery; }

    // Whether the result's record count is asked from the database; turned off when the count fails.
    bool RecordCounting = true;
    // A failing statement's message.
    std::function<void(const std::string& message)> OnError;
    // The affected rows so far, whenever they reach a multiple of 1000.
    std::function<void(int64_t affected)> OnProgress;
    // Asked after each statement of a script; true stops the script there.
    std::function<bool()> StopRequested;

    // Returns whether a result is open in Query().
    bool Execute(const std::string& text);
    int64_t AffectedRows() const { return FAffectedRows; }

  private:
    void RunScript(const std::string& text);
    bool OpenQuery(const std::string& text);

    TUniQuery FQuery;
    int64_t FAffectedRows = 0;
};
