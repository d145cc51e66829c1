#include "platform/os/UTextUtil.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "platform/os/UUtf16.h"

namespace {
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}
char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}
bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The byte count of the well-formed UTF-8 character at s[i]; 0 when it is malformed.
size_t Utf8CharAt(std::string_view s, size_t i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) return 1;
    size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if (!IsContinuation(static_cast<unsigned char>(s[i + k]))) return 0;
    auto second = static_cast<unsigned char>(s[i + 1]);
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second >= 0xA0) || (c == 0xF0 && second < 0x90) ||
        (c == 0xF4 && second >= 0x90))
        return 0;
    return n;
}

// Windows-1252 at 0x80-0x9F; the five unassigned bytes keep their C1 code points, as Windows maps them.
const uint16_t Cp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
}  // namespace

std::string LowerCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = Lower(c);
    return r;
}

std::string UpperCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = Upper(c);
    return r;
}

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

bool ContainsText(std::string_view haystack, std::string_view needle) {
    return LowerCase(haystack).find(LowerCase(needle)) != std::string::npos;
}

std::string_view TrimView(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

std::string Trim(std::string_view s) {
    return std::string(TrimView(s));
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::vector<std::string> SplitString(std::string_view s, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t pos = s.find(separator, start);
        parts.emplace_back(
            s.substr(start, pos == std::string_view::npos ? std::string_view::npos : pos - start));
        if (pos == std::string_view::npos) return parts;
        start = pos + 1;
    }
}

std::string ReplaceAll(std::string s, std::string_view from, std::string_view to) {
    if (from.empty()) return s;
    for (size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
        s.replace(pos, from.size(), to);
    return s;
}

std::string ShellQuote(const std::string& text) {
    return "'" + ReplaceAll(text, "'", "'\\''") + "'";
}

int StrToIntDef(std::string_view s, int fallback) {
    std::string t = Trim(s);
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    int value = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return fallback;
    return value;
}

bool StrToBoolDef(std::string_view s, bool fallback) {
    std::string t = Trim(s);
    if (SameText(t, "true")) return true;
    if (SameText(t, "false")) return false;
    // A plain decimal number: optional sign, digits, optional fraction.
    size_t i = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
    bool digits = false, nonZero = false, point = false;
    for (; i < t.size(); ++i) {
        if (t[i] == '.' && !point) {
            point = true;
        } else if (t[i] >= '0' && t[i] <= '9') {
            digits = true;
            nonZero = nonZero || t[i] != '0';
        } else {
            return fallback;
        }
    }
    return digits ? nonZero : fallback;
}

size_t Utf8Length(std::string_view s) {
    size_t chars = 0;
    for (size_t i = 0; i < s.size(); i += std::max<size_t>(Utf8CharAt(s, i), 1)) ++chars;
    return chars;
}

size_t Utf8PrefixBytes(std::string_view s, size_t chars) {
    size_t i = 0;
    for (; i < s.size() && chars > 0; --chars) i += std::max<size_t>(Utf8CharAt(s, i), 1);
    return i;
}

bool IsValidUtf8(std::string_view s) {
    for (size_t i = 0, n = 0; i < s.size(); i += n)
        if ((n = Utf8CharAt(s, i)) == 0) return false;
    return true;
}

namespace {

// UTF-16 code units of bytes in the given byte order; an odd last byte is dropped.
std::u16string Utf16Units(std::string_view bytes, bool bigEndian) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        units += static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
    }
    return units;
}

}  // namespace

std::string WindowsTextToUtf8(std::string_view s) {
    if (StartsWith(s, "\xFF\xFE")) return Utf16ToUtf8(Utf16Units(s.substr(2), false));
    if (StartsWith(s, "\xFE\xFF")) return Utf16ToUtf8(Utf16Units(s.substr(2), true));
    if (StartsWith(s, "\xEF\xBB\xBF")) return std::string(s.substr(3));
    if (IsValidUtf8(s)) return std::string(s);
    std::string out;
    out.reserve(s.size() + s.size() / 2);
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        AppendUtf8(out, c >= 0x80 && c < 0xA0 ? Cp1252High[c - 0x80] : c);
    }
    return out;
}
