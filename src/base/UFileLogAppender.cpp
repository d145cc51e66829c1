#include "base/UFileLogAppender.h"

#include "base/ULogger.h"

void TFileLogAppender::Append(const std::string& text) {
    AppendLogLine(FileName, text);
}
