#pragma once
// Where the processor writes: results to stdout, messages of failures to stderr, and with -z a copy of
// both, in the order written, appended to a file.
#include <fstream>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>

#include "Db2Embed.h"

// What a statement that found no row answers.
extern const char* const NoRowWarning;

// The first diagnostic record of a handle.
struct TClpDiagnostic {
    std::string SqlState;
    SQLINTEGER Code = 0;
    std::string Message;
};
TClpDiagnostic FirstDiagnostic(SQLSMALLINT type, SQLHANDLE handle);

class TClpOutput {
  public:
    // Throws std::runtime_error (DB2's message) when the copy file cannot be opened.
    explicit TClpOutput(const std::string& copyFile);
    ~TClpOutput();
    std::ostream& Out() { return *FOut; }
    // Results printed so far come first, also where stdout and stderr meet in one pipe.
    std::ostream& Err() {
        FOut->flush();
        return *FErr;
    }
    // The diagnostics of a handle on Err; `line` names where a script's statement starts (0: none).
    void Diagnostics(SQLSMALLINT type, SQLHANDLE handle, size_t line = 0);

  private:
    class TTeeBuf;
    std::ofstream FCopy;
    std::unique_ptr<TTeeBuf> FOutBuf, FErrBuf;
    std::unique_ptr<std::ostream> FOwnOut, FOwnErr;
    std::ostream* FOut = &std::cout;
    std::ostream* FErr = &std::cerr;
};
