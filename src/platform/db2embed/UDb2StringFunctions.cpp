#include <algorithm>
#include <cctype>
#include <clocale>
#include <cwctype>
#include <vector>

#include <locale.h>

#include "UDb2FunctionSupport.h"
#include "UDb2Values.h"
#include "platform/os/UUtf16.h"

namespace {

[[noreturn]] void OutOfRange() {
    throw TDb2Error("22011", -138, "A numeric argument of a built-in string function is out of range.");
}

size_t SequenceLength(unsigned char lead) {
    return lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
}

// Where each string unit of s starts, and s's size last: bytes for OCTETS, characters for CODEUNITS32,
// UTF-16 code units for CODEUNITS16 (a character outside the BMP starts two).
std::vector<size_t> UnitStarts(const std::string& s, const std::string& units) {
    std::vector<size_t> starts;
    starts.reserve(s.size() + 1);
    for (size_t i = 0; i < s.size();) {
        size_t length = units == "OCTETS" ? 1 : std::min(SequenceLength(s[i]), s.size() - i);
        starts.push_back(i);
        if (units == "CODEUNITS16" && length == 4) starts.push_back(i);
        i += length;
    }
    starts.push_back(s.size());
    return starts;
}

// Units [from, to) of s.
std::string Slice(const std::string& s, const std::vector<size_t>& starts, int64_t from, int64_t to) {
    return s.substr(starts[from], starts[to] - starts[from]);
}

int64_t Count(const std::vector<size_t>& starts) {
    return static_cast<int64_t>(starts.size()) - 1;
}

void Result(sqlite3_context* ctx, const std::string& s, bool binary) {
    if (binary)
        sqlite3_result_blob64(ctx, s.data(), s.size(), SQLITE_TRANSIENT);
    else
        sqlite3_result_text64(ctx, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

bool AnyNull(int argc, sqlite3_value** argv) {
    return std::any_of(argv, argv + argc,
                       [](sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; });
}

// A string's units when none are named: bytes of a binary string, characters of text.
struct TString {
    explicit TString(sqlite3_value* v)
        : Binary(sqlite3_value_type(v) == SQLITE_BLOB),
          Text(ValueBytes(v)),
          Starts(UnitStarts(Text, Binary ? "OCTETS" : "CODEUNITS32")) {}
    char Pad() const { return Binary ? '\0' : ' '; }
    bool Binary;
    std::string Text;
    std::vector<size_t> Starts;
};

// db2_substr(string, start[, length], length attribute or -1): the range is checked against the length
// attribute, an explicit length pads.
void FnSubstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    Guard(ctx, [&] {
        if (AnyNull(argc - 1, argv)) return sqlite3_result_null(ctx);
        TString s(argv[0]);
        int64_t n = Count(s.Starts), start = sqlite3_value_int64(argv[1]),
                attribute = sqlite3_value_int64(argv[argc - 1]);
        if (start < 1 || (attribute >= 0 && start > attribute)) OutOfRange();
        int64_t from = std::min(start - 1, n);
        if (argc == 3) return Result(ctx, Slice(s.Text, s.Starts, from, n), s.Binary);
        int64_t length = sqlite3_value_int64(argv[2]);
        if (length < 0 || (attribute >= 0 && length > attribute - start + 1)) OutOfRange();
        int64_t to = std::min(from + length, n);
        std::string out = Slice(s.Text, s.Starts, from, to);
        out.append(length - (to - from), s.Pad());
        Result(ctx, out, s.Binary);
    });
}

// LEFT and RIGHT pad the string on the right so that the substring exists.
void LeftOrRight(sqlite3_context* ctx, sqlite3_value** argv, bool left) {
    Guard(ctx, [&] {
        if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
        TString s(argv[0]);
        int64_t n = Count(s.Starts), length = sqlite3_value_int64(argv[1]);
        if (length < 0) OutOfRange();
        int64_t take = std::min(length, n);
        std::string out = left ? Slice(s.Text, s.Starts, 0, take) : Slice(s.Text, s.Starts, n - take, n);
        out.append(length - take, s.Pad());
        Result(ctx, out, s.Binary);
    });
}

void FnLeft(sqlite3_context* ctx, int, sqlite3_value** argv) {
    LeftOrRight(ctx, argv, true);
}
void FnRight(sqlite3_context* ctx, int, sqlite3_value** argv) {
    LeftOrRight(ctx, argv, false);
}

// db2_length(string, units)
void FnLengthIn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (AnyNull(1, argv)) return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, Count(UnitStarts(ValueBytes(argv[0]), ValueText(argv[1]))));
}

// db2_substring(string, start[, length], units): the units from start that lie inside the string, unpadded.
void FnSubstring(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    Guard(ctx, [&] {
        if (AnyNull(argc - 1, argv)) return sqlite3_result_null(ctx);
        std::string s = ValueBytes(argv[0]);
        auto starts = UnitStarts(s, ValueText(argv[argc - 1]));
        int64_t n = Count(starts), start = sqlite3_value_int64(argv[1]);
        int64_t last = n;
        if (argc == 4) {
            int64_t length = sqlite3_value_int64(argv[2]);
            if (length < 0) OutOfRange();
            last = std::min(n, start + length - 1);
        }
        int64_t from = std::max<int64_t>(start, 1) - 1;
        Result(ctx, from >= last ? std::string() : Slice(s, starts, from, last),
               sqlite3_value_type(argv[0]) == SQLITE_BLOB);
    });
}

// db2_locate(search, source, start, units): the position in units, 0 when not found.
void FnLocateIn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (AnyNull(3, argv)) return sqlite3_result_null(ctx);
    std::string needle = ValueBytes(argv[0]), hay = ValueBytes(argv[1]);
    auto starts = UnitStarts(hay, ValueText(argv[3]));
    int64_t start = std::max<int64_t>(1, sqlite3_value_int64(argv[2]));
    if (start > Count(starts) + 1) return sqlite3_result_int(ctx, 0);
    size_t at = hay.find(needle, starts[start - 1]);
    if (at == std::string::npos) return sqlite3_result_int(ctx, 0);
    sqlite3_result_int64(ctx, std::lower_bound(starts.begin(), starts.end(), at) - starts.begin() + 1);
}

// --- letters -----------------------------------------------------------------------------------

std::u32string Decode(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        size_t length = std::min(SequenceLength(s[i]), s.size() - i);
        char32_t c = length == 1 ? static_cast<unsigned char>(s[i])
                                 : static_cast<unsigned char>(s[i]) & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out += c;
        i += length;
    }
    return out;
}

std::string Encode(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) AppendUtf8(out, c);
    return out;
}

// Unicode's case mappings, whatever locale the application set.
locale_t UnicodeLocale() {
    static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

char32_t MapCase(char32_t c, bool upper) {
    if (locale_t locale = UnicodeLocale())
        return static_cast<char32_t>(upper ? towupper_l(c, locale) : towlower_l(c, locale));
    if (c >= 0x80) return c;
    return static_cast<char32_t>(upper ? std::toupper(static_cast<int>(c))
                                       : std::tolower(static_cast<int>(c)));
}

void CaseOf(sqlite3_context* ctx, sqlite3_value** argv, bool upper) {
    if (AnyNull(1, argv)) return sqlite3_result_null(ctx);
    std::u32string text = Decode(ValueText(argv[0]));
    for (char32_t& c : text) c = MapCase(c, upper);
    Result(ctx, Encode(text), false);
}

void FnUpper(sqlite3_context* ctx, int, sqlite3_value** argv) {
    CaseOf(ctx, argv, true);
}
void FnLower(sqlite3_context* ctx, int, sqlite3_value** argv) {
    CaseOf(ctx, argv, false);
}

// TRANSLATE(string, to, from[, pad]): each character found in `from` becomes the one at its place in `to`,
// or the pad character (a blank) where `to` is shorter.
void FnTranslate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
    std::u32string text = Decode(ValueText(argv[0])), to = Decode(ValueText(argv[1])),
                   from = Decode(ValueText(argv[2]));
    std::u32string padText = argc > 3 ? Decode(ValueText(argv[3])) : U" ";
    char32_t pad = padText.empty() ? U' ' : padText[0];
    for (char32_t& c : text) {
        size_t at = from.find(c);
        if (at != std::u32string::npos) c = at < to.size() ? to[at] : pad;
    }
    Result(ctx, Encode(text), false);
}

}  // namespace

void RegisterDb2StringFunctions(sqlite3* db) {
    struct TFn {
        const char* Name;
        int Args;
        void (*Fn)(sqlite3_context*, int, sqlite3_value**);
    };
    static const TFn functions[] = {
        {"db2_substr", 3, FnSubstr},       {"db2_substr", 4, FnSubstr},
        {"db2_left", 2, FnLeft},           {"db2_right", 2, FnRight},
        {"db2_length", 2, FnLengthIn},     {"db2_substring", 3, FnSubstring},
        {"db2_substring", 4, FnSubstring}, {"db2_locate", 4, FnLocateIn},
        {"db2_upper", 1, FnUpper},         {"db2_lower", 1, FnLower},
        {"db2_translate", 3, FnTranslate}, {"db2_translate", 4, FnTranslate},
    };
    for (const auto& f : functions)
        sqlite3_create_function_v2(db, f.Name, f.Args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, f.Fn,
                                   nullptr, nullptr, nullptr);
}
