#pragma once
// TConvertSessionCmdHandler: runs one session file with the executor and log outputer of the
// session object factory, and tells how its items ended.
#include <string>

#include "cmdline/UCmdLineProcessor.h"

class TSessionObjectFactory;

class TConvertSessionCmdHandler {
  public:
    explicit TConvertSessionCmdHandler(TSessionObjectFactory* factory) : FFactory(factory) {}
    // The factory's test of the file name's extension.
    bool IsSessionFile(const std::string& fileName) const;
    // Loading or running errors are not caught: they end the command-line run.
    TRunOutcome Run(const std::string& sessionFileName, const std::string& logFileName);

  private:
    TSessionObjectFactory* FFactory;  // not owned
};
