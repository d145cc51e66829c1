#include "UClpOutput.h"

#include <iostream>
#include <stdexcept>

// Writes everything to two places at once; unbuffered, so a file shared by two of them keeps the order.
class TClpOutput::TTeeBuf : public std::streambuf {
  public:
    TTeeBuf(std::streambuf& first, std::streambuf& second) : FFirst(first), FSecond(second) {}

  protected:
    int overflow(int c) override {
        if (c == EOF) return 0;
        FFirst.sputc(static_cast<char>(c));
        return FSecond.sputc(static_cast<char>(c));
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        FFirst.sputn(s, n);
        return FSecond.sputn(s, n);
    }
    int sync() override { return FFirst.pubsync() | FSecond.pubsync(); }

  private:
    std::streambuf& FFirst;
    std::streambuf& FSecond;
};

const char* const NoRowWarning =
    "SQL0100W  No row was found for FETCH, UPDATE or DELETE; or the result of a "
    "query is an empty table.  SQLSTATE=02000";

TClpDiagnostic FirstDiagnostic(SQLSMALLINT type, SQLHANDLE handle) {
    SQLCHAR state[6] = {}, message[2048] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    TClpDiagnostic diagnostic;
    if (SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &length) == SQL_SUCCESS)
        diagnostic = {reinterpret_cast<char*>(state), native, reinterpret_cast<char*>(message)};
    return diagnostic;
}

TClpOutput::TClpOutput(const std::string& copyFile) {
    if (copyFile.empty()) return;
    FCopy.open(copyFile, std::ios::app);
    if (!FCopy)
        throw std::runtime_error("DB21005E  An error occurred while accessing the file \"" + copyFile +
                                 "\".");
    FOutBuf = std::make_unique<TTeeBuf>(*std::cout.rdbuf(), *FCopy.rdbuf());
    FErrBuf = std::make_unique<TTeeBuf>(*std::cerr.rdbuf(), *FCopy.rdbuf());
    FOwnOut = std::make_unique<std::ostream>(FOutBuf.get());
    FOwnErr = std::make_unique<std::ostream>(FErrBuf.get());
    FOut = FOwnOut.get();
    FErr = FOwnErr.get();
}

TClpOutput::~TClpOutput() {
    FOut->flush();
    FErr->flush();
}

void TClpOutput::Diagnostics(SQLSMALLINT type, SQLHANDLE handle, size_t line) {
    SQLCHAR state[6], message[2048];
    SQLINTEGER native;
    SQLSMALLINT length;
    for (SQLSMALLINT i = 1;
         SQL_SUCCEEDED(SQLGetDiagRec(type, handle, i, state, &native, message, sizeof message, &length)); ++i)
        Err() << (line ? "Line " + std::to_string(line) + ": " : "") << message << "\n";
}
