#include "app/UFileLogAppender.h"

#include "app/ULogger.h"

void TFileLogAppender::Append(const std::string& text) {
    AppendLogLine(FileName, text);
}
