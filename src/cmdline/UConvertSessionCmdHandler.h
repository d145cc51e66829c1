#pragma once
// TConvertSessionCmdHandler: runs one session file with the executor and log outputer of the
// session object factory (or the terminal progress outputer), and tells how its items ended.
#include <memory>
#include <ostream>
#include <string>

#include "cmdline/UCmdLineProcessor.h"

class TConvertSession;
class TOutputer;
class TSessionObjectFactory;

class TConvertSessionCmdHandler {
  public:
    explicit TConvertSessionCmdHandler(TSessionObjectFactory* factory) : FFactory(factory) {}
    // The factory's test of the file name's extension.
    bool IsSessionFile(const std::string& fileName) const;
    // Items also draw their progress on out (a terminal of width columns, 0 unknown); not owned.
    void SetProgressOutput(std::ostream* out, int width) {
        FProgressOut = out;
        FProgressWidth = width;
    }
    // Loading or running errors are not caught: they end the session's run.
    std::unique_ptr<TConvertSession> Load(const std::string& sessionFileName);
    // The session's lines go to the log file (none: nowhere).
    TRunOutcome Run(TConvertSession& session, const std::string& logFileName);

  private:
    std::unique_ptr<TOutputer> NewOutputer(const std::string& logFileName);

    TSessionObjectFactory* FFactory;  // not owned
    std::ostream* FProgressOut = nullptr;
    int FProgressWidth = 0;
};
