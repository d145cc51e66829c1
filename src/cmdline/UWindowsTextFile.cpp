#include "cmdline/UWindowsTextFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/os/UErrors.h"
#include "platform/os/UTextUtil.h"
#include "platform/os/UUtf16.h"

namespace {

// UTF-16 code units of a byte string in the given byte order.
std::u16string Utf16Units(const std::string& bytes, bool bigEndian) {
    std::u16string units;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        units += static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
    }
    return units;
}

}  // namespace

std::string ReadWindowsTextFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw EError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
    std::ostringstream content;
    content << in.rdbuf();
    std::string bytes = content.str();
    if (StartsWith(bytes, "\xFF\xFE")) return Utf16ToUtf8(Utf16Units(bytes.substr(2), false));
    if (StartsWith(bytes, "\xFE\xFF")) return Utf16ToUtf8(Utf16Units(bytes.substr(2), true));
    return WindowsTextToUtf8(bytes);
}

std::vector<std::string> SplitTextLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}
