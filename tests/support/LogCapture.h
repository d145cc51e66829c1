#pragma once
// Keeps what one logger logs, at or above a level, for the life of a test.
#include <string>

#include "base/ULogger.h"
#include "base/UMemoryLogAppender.h"

class TLogCapture {
  public:
    explicit TLogCapture(TLogLevel threshold = TLogLevel::Debug, const std::string& logger = "Global")
        : FLogger(logger) {
        FLog.Threshold = threshold;
        TLog::GetLogger(FLogger).AddAppender(&FLog);
    }
    explicit TLogCapture(const std::string& logger) : TLogCapture(TLogLevel::Debug, logger) {}
    ~TLogCapture() { TLog::GetLogger(FLogger).RemoveAppender(&FLog); }
    TLogCapture(const TLogCapture&) = delete;
    TLogCapture& operator=(const TLogCapture&) = delete;

    std::string Text() const { return FLog.GetText(); }
    // How often part occurs in the text.
    int Count(const std::string& part) const {
        const std::string text = Text();
        int n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }

  private:
    std::string FLogger;
    TMemoryLogAppender FLog;
};
