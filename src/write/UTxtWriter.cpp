#include "write/UTxtWriter.h"

#include "platform/os/UTextUtil.h"

void TTxtWriter::BeforeWork() {
    OpenFile();
    if (!FWithHeader) return;
    std::string header;
    for (size_t i = 0; i < FFieldNames.size(); ++i) {
        header += FQuote + FFieldNames[i] + FQuote;
        if (FTrailingDelimiter || i + 1 < FFieldNames.size()) header += FDelimiter;
    }
    WriteLine(header);
}

void TTxtWriter::AfterWork() {
    CloseFile();
}

std::string TTxtWriter::Escape(const std::string& text) const {
    std::string escaped = FQuote == "\"" ? ReplaceAll(text, "\"", "\"\"") : text;
    if (FReplaceLineBreaks) escaped = ReplaceAll(ReplaceAll(escaped, "\r", " "), "\n", "");
    return escaped;
}

void TTxtWriter::SetValue(int index, const std::string& text) {
    const auto type = index < static_cast<int>(FFieldNames.size()) ? FFieldTypes.find(FFieldNames[index])
                                                                   : FFieldTypes.end();
    if (!FQuoteAll && type != FFieldTypes.end() && IsNumericType(type->second))
        FLine += text;
    else
        FLine += FQuote + Escape(text) + FQuote;
    AppendDelimiter(index);
}

void TTxtWriter::SetNull(int index) {
    AppendDelimiter(index);
}

void TTxtWriter::AppendDelimiter(int index) {
    if (FTrailingDelimiter || index + 1 < static_cast<int>(FFieldNames.size())) FLine += FDelimiter;
}

void TTxtWriter::Write() {
    WriteLine(FLine);
}
