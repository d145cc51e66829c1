#pragma once
// TMemoryLogAppender: keeps time-stamped lines in memory, trimmed to a size limit every 1001st append.
#include <cstdint>
#include <string>
#include <vector>

#include "base/ULogAppender.h"

class TMemoryLogAppender : public TLogAppender {
  public:
    explicit TMemoryLogAppender(int32_t sizeLimit = 0) : FSizeLimit(sizeLimit) {}
    void Append(const std::string& text) override;
    // All lines, each followed by CR LF.
    std::string GetText() const;
    void Clear();

  private:
    void ApplySizeRule();

    int32_t FAppendCounter = 0;
    std::vector<std::string> FLines;
    int32_t FSizeLimit;
};
