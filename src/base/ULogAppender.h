#pragma once
// TLogAppender: where a logger's formatted lines go; each appender has its own threshold level.
#include <cstdint>
#include <string>

enum class TLogLevel : uint8_t { Debug = 0, Info = 1, Warn = 2, Error = 3, Fatal = 4 };

// "[debug]\t", "[info]\t", ...
const char* LogLevelTag(TLogLevel level);

class TLogAppender {
  public:
    virtual ~TLogAppender() = default;
    virtual void Append(const std::string& text) = 0;

    TLogLevel Threshold = TLogLevel::Debug;
};
