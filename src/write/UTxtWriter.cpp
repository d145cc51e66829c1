#include "write/UTxtWriter.h"

#include "platform/os/UTextUtil.h"

void TTxtWriter::BeforeWork() {
    OpenFile();
    if (!FWithHeader) return;
    std::string header;
    for (size_t i = 0; i < FFieldNames.size(); ++i) {
        header += FQuote + FFieldNames[i] + FQuote;
        if (i + 1 < FFieldNames.size()) header += FDelimiter;
    }
    WriteLine(header);
}

void TTxtWriter::AfterWork() {
    CloseFile();
}

std::string TTxtWriter::Escape(const std::string& text) const {
    const std::string escaped = FQuote == "\"" ? ReplaceAll(text, "\"", "\"\"") : text;
    return ReplaceAll(ReplaceAll(escaped, "\r", " "), "\n", "");
}

void TTxtWriter::SetValue(int index, const std::string& text) {
    FLine += FQuote + Escape(text) + FQuote;
    AppendDelimiter(index);
}

void TTxtWriter::SetNull(int index) {
    AppendDelimiter(index);
}

void TTxtWriter::AppendDelimiter(int index) {
    if (index + 1 < static_cast<int>(FFieldNames.size())) FLine += FDelimiter;
}

void TTxtWriter::Write() {
    WriteLine(FLine);
}
