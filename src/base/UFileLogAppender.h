#pragma once
// TFileLogAppender: appends each line to a file, one open per line, so lines survive a crash.
#include "base/ULogAppender.h"

class TFileLogAppender : public TLogAppender {
  public:
    explicit TFileLogAppender(std::string fileName = "") : FileName(std::move(fileName)) {}
    void Append(const std::string& text) override;

    std::string FileName;  // empty: writes nothing
};
