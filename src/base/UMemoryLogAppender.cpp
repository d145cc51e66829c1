#include "base/UMemoryLogAppender.h"

#include "base/ULogger.h"
#include "platform/os/UTextUtil.h"

void TMemoryLogAppender::Append(const std::string& text) {
    FLines.push_back(LogTimeStamp() + "\t" + text);
    ApplySizeRule();
}

std::string TMemoryLogAppender::GetText() const {
    std::string text;
    for (const std::string& line : FLines) text += line + "\r\n";
    return text;
}

void TMemoryLogAppender::Clear() {
    FLines.clear();
}

void TMemoryLogAppender::ApplySizeRule() {
    if (FSizeLimit == 0) return;
    if (FAppendCounter < 1000) {
        ++FAppendCounter;
        return;
    }
    FAppendCounter = 0;
    std::string text = GetText();
    // The limit counts characters, so that no character is cut in two.
    size_t chars = Utf8Length(text);
    if (chars <= static_cast<size_t>(FSizeLimit)) return;
    text = "......" + text.substr(Utf8PrefixBytes(text, chars - static_cast<size_t>(FSizeLimit - 6)));
    // Split again at the line breaks, as a string list does (a final line break ends the last line).
    FLines.clear();
    for (size_t start = 0; start < text.size();) {
        size_t nl = text.find('\n', start);
        size_t next = nl == std::string::npos ? text.size() : nl + 1;
        size_t end = nl == std::string::npos ? text.size() : nl;
        if (end > start && text[end - 1] == '\r') --end;
        FLines.push_back(text.substr(start, end - start));
        start = next;
    }
}
