/*
 * Turns the writer's values into the bytes a column stores, checking them against the column's
 * type and limits, and turns stored bytes back into reader fields and writer values. Exact numbers
 * (Currency, Decimal) go through 128-bit integers scaled by a power of ten and come back as
 * decimal text. GUIDs go through their braced text form, and dates convert between Access day
 * numbers, civil dates and text. Failures throw EError naming the column.
 */
#include "platform/access/jet/UJetValueCodec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/access/jet/UJetBytes.h"
#include "platform/access/jet/UJetText.h"
#include "platform/os/UCivilDate.h"
#include "platform/os/UErrors.h"
#include "platform/os/UTextUtil.h"

namespace {

using i128 = __int128;

// Days from 1899-12-30, the epoch of Access day numbers, to 1970-01-01.
constexpr std::int64_t AccessEpoch = 25569;

[[noreturn]] void BadValue(const TJetColumn& c, const std::string& why) {
    throw EError("Invalid value for column " + c.Name + ": " + why);
}

// An exact decimal text scaled to `scale` digits after the point (extra digits rounded half up).
i128 ParseScaled(const TJetColumn& c, const std::string& text, int scale) {
    // Accepts a sign, digits and at most one point. Digits past `scale` are dropped, and the first
    // of them decides rounding: "12.345" at scale 2 reads 1234, sees 5, and gives 1235. Negative
    // values round their magnitude, so "-12.345" gives -1235. Empty text, a lone sign or point,
    // and any other character throw.
    std::string s = Trim(text);
    bool negative = false;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    i128 v = 0;
    int fraction = -1, digits = 0;
    bool roundUp = false;
    for (; i < s.size(); ++i) {
        char ch = s[i];
        if (ch == '.' && fraction < 0) {
            fraction = 0;
            continue;
        }
        if (ch < '0' || ch > '9') BadValue(c, "not a number: " + text);
        ++digits;
        if (fraction >= 0 && fraction >= scale) {
            if (fraction == scale) roundUp = ch >= '5';
            ++fraction;
            continue;
        }
        // Checked before multiplying, so v * 10 + 9 stays far below the i128 limit.
        if (v > (i128(1) << 120)) BadValue(c, "out of range: " + text);
        v = v * 10 + (ch - '0');
        if (fraction >= 0) ++fraction;
    }
    if (digits == 0) BadValue(c, "not a number: " + text);
    // Pads missing fraction digits: "7" at scale 4 gives 70000.
    for (int f = std::max(fraction, 0); f < scale; ++f) v *= 10;
    if (roundUp) ++v;
    return negative ? -v : v;
}

// Digits are written backwards from the end of a buffer; the 64-bit part of the magnitude, all a
// currency ever has, is divided without 128-bit arithmetic.
std::string FormatScaled(i128 v, int scale) {
    // -12345 at scale 2 puts 5, 4, the point, then 3, 2, 1, giving "-123.45".
    const bool negative = v < 0;
    unsigned __int128 magnitude =
        negative ? -static_cast<unsigned __int128>(v) : static_cast<unsigned __int128>(v);
    char buffer[320];  // 39 digits, the point, the sign and the zeros of a scale up to 255
    char* const end = buffer + sizeof buffer;
    char* p = end;
    int written = 0;
    const auto put = [&](unsigned digit) {
        if (scale > 0 && written == scale) *--p = '.';
        *--p = static_cast<char>('0' + digit);
        ++written;
    };
    while (magnitude > UINT64_MAX) {
        put(static_cast<unsigned>(magnitude % 10));
        magnitude /= 10;
    }
    auto low = static_cast<std::uint64_t>(magnitude);
    do {
        put(static_cast<unsigned>(low % 10));
        low /= 10;
    } while (low != 0 || written <= scale);
    if (negative) *--p = '-';
    return std::string(p, end);
}

i128 Pow10(int n) {
    i128 v = 1;
    while (n-- > 0) v *= 10;
    return v;
}

std::int64_t ToInteger(const TJetColumn& c, const TJetValue& v) {
    // True is -1, as Access stores it.
    if (auto b = std::get_if<bool>(&v)) return *b ? -1 : 0;
    if (auto i = std::get_if<std::int64_t>(&v)) return *i;
    if (auto d = std::get_if<double>(&v)) {
        // The bound keeps the rounded value inside int64. Halves round away from zero.
        if (!std::isfinite(*d) || std::fabs(*d) > 9.2e18) BadValue(c, "out of range");
        return std::llround(*d);
    }
    if (auto s = std::get_if<std::string>(&v)) {
        // Text is rounded to a whole number: "2.5" gives 3, "-2.5" gives -3.
        i128 x = ParseScaled(c, *s, 0);
        if (x > std::numeric_limits<std::int64_t>::max() || x < std::numeric_limits<std::int64_t>::min())
            BadValue(c, "out of range: " + *s);
        return static_cast<std::int64_t>(x);
    }
    BadValue(c, "not a number");
}

double ToDouble(const TJetColumn& c, const TJetValue& v) {
    if (auto d = std::get_if<double>(&v)) return *d;
    if (auto i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    if (auto b = std::get_if<bool>(&v)) return *b ? -1 : 0;
    if (auto s = std::get_if<std::string>(&v)) {
        double d = 0;
        if (!ParseDouble(*s, d)) BadValue(c, "not a number: " + *s);
        return d;
    }
    BadValue(c, "not a number");
}

i128 ToScaled(const TJetColumn& c, const TJetValue& v, int scale) {
    if (auto s = std::get_if<std::string>(&v)) return ParseScaled(c, *s, scale);
    // An integer 3 at scale 4 becomes 30000.
    if (auto i = std::get_if<std::int64_t>(&v)) return i128(*i) * Pow10(scale);
    if (auto b = std::get_if<bool>(&v)) return *b ? -Pow10(scale) : 0;
    double d = ToDouble(c, v);
    if (!std::isfinite(d) || std::fabs(d) > 1e28) BadValue(c, "out of range");
    char buf[400];
    // The double is printed with exactly `scale` fraction digits, then parsed: 1.5 at scale 4
    // reads "1.5000" and gives 15000. The 1e28 bound keeps the printed text within buf.
    auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, scale);
    return ParseScaled(c, std::string(buf, r.ptr), scale);
}

// The lowest n bytes, least significant first: -1 with n 2 gives FF FF.
TJetBytes IntBytes(std::uint64_t v, std::size_t n) {
    TJetBytes b(n);
    for (std::size_t k = 0; k < n; ++k) b[k] = static_cast<std::uint8_t>(v >> (8 * k));
    return b;
}

template <typename T>
TJetBytes RawBytes(T v) {
    TJetBytes b(sizeof v);
    std::memcpy(b.data(), &v, sizeof v);
    return b;
}

template <typename T>
T FromRaw(const TJetBytes& b) {
    T v{};
    // Bytes shorter than T give a zero value.
    if (b.size() >= sizeof v) std::memcpy(&v, b.data(), sizeof v);
    return v;
}

int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}": the first three groups are stored little-endian.
TJetBytes GuidBytes(const TJetColumn& c, const std::string& text) {
    // Braces are optional. With the dashes at 8, 13, 18 and 23 removed, 32 hex digits of either
    // case remain. The swaps reverse the first group's 4 bytes and each of the next two 2-byte
    // groups: 00112233-4455-6677 is stored as 33 22 11 00 55 44 77 66.
    std::string hex;
    std::string s = Trim(text);
    if (s.size() == 38 && s.front() == '{' && s.back() == '}') s = s.substr(1, 36);
    if (s.size() != 36 || s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-')
        BadValue(c, "not a GUID: " + text);
    for (char ch : s)
        if (ch != '-') hex += ch;
    TJetBytes b(16);
    for (std::size_t k = 0; k < 16; ++k) {
        int hi = HexDigit(hex[2 * k]), lo = HexDigit(hex[2 * k + 1]);
        if (hi < 0 || lo < 0) BadValue(c, "not a GUID: " + text);
        b[k] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    std::swap(b[0], b[3]);
    std::swap(b[1], b[2]);
    std::swap(b[4], b[5]);
    std::swap(b[6], b[7]);
    return b;
}

std::string GuidText(TJetBytes b) {
    // Undoes the stored order of the first three groups, then prints upper-case hex with dashes
    // before bytes 4, 6, 8 and 10.
    std::swap(b[0], b[3]);
    std::swap(b[1], b[2]);
    std::swap(b[4], b[5]);
    std::swap(b[6], b[7]);
    std::string s = "{";
    const char* digits = "0123456789ABCDEF";
    for (std::size_t k = 0; k < 16; ++k) {
        if (k == 4 || k == 6 || k == 8 || k == 10) s += '-';
        s += digits[b[k] >> 4];
        s += digits[b[k] & 15];
    }
    return s + "}";
}

TJetBytes DecimalBytes(i128 v) {
    // 17 bytes: a sign byte (0x80 when negative), then the magnitude as four 32-bit words, most
    // significant word first. The value 1 gives the words 0, 0, 0, 1.
    TJetBytes b(17, 0);
    if (v < 0) {
        b[0] = 0x80;
        v = -v;
    }
    auto u = static_cast<unsigned __int128>(v);
    for (int word = 0; word < 4; ++word) {
        auto part = static_cast<std::uint32_t>(u >> (32 * (3 - word)));
        Put32(&b[1 + 4 * word], part);
    }
    return b;
}

i128 DecimalValue(const TJetBytes& b) {
    unsigned __int128 u = 0;
    // The inverse of DecimalBytes; b must hold at least 17 bytes.
    for (int word = 0; word < 4; ++word) u = (u << 32) | Get32(&b[1 + 4 * word]);
    i128 v = static_cast<i128>(u);
    return (b[0] & 0x80) ? -v : v;
}

bool TextIsTrue(const TJetColumn& c, const std::string& text) {
    // Words are compared in lower case. Other text is read as a number rounded to a whole one:
    // "0.4" is false, while "0.5" and "-3" are true.
    std::string s = LowerCase(Trim(text));
    if (s == "true" || s == "yes" || s == "on") return true;
    if (s == "false" || s == "no" || s == "off") return false;
    return ParseScaled(c, s, 0) != 0;
}

}  // namespace

// Numbers in texts always use '.', whatever the process locale says.
bool ParseDouble(const std::string& text, double& value) {
    std::string t = Trim(text);
    // from_chars takes no leading '+', so it is removed. The whole text must be consumed, so
    // "1.5x" fails, and "1e3" gives 1000.
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    auto r = std::from_chars(t.data(), t.data() + t.size(), value);
    return !t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size();
}

bool IsNull(const TJetValue& v) {
    return std::holds_alternative<std::monostate>(v);
}

std::optional<TJetBytes> EncodeValue(const TJetColumn& c, const TJetValue& v) {
    // A Boolean column always yields a byte. NULL stores 0, text goes through TextIsTrue, and a
    // number is true when it rounds to a value other than zero.
    if (c.Type == TJetType::Boolean) {
        bool on = false;
        if (auto b = std::get_if<bool>(&v))
            on = *b;
        else if (auto s = std::get_if<std::string>(&v))
            on = TextIsTrue(c, *s);
        else if (!IsNull(v))
            on = ToInteger(c, v) != 0;
        return TJetBytes{static_cast<std::uint8_t>(on ? 1 : 0)};
    }
    if (IsNull(v)) return std::nullopt;
    switch (c.Type) {
        case TJetType::Byte:
        case TJetType::Short:
        case TJetType::Long: {
            std::int64_t x = ToInteger(c, v);
            // Checks the Byte, Short or Long limits, then stores the low c.Length bytes: Short -2
            // stores FE FF.
            std::int64_t lo = c.Type == TJetType::Byte ? 0 : c.Type == TJetType::Short ? -32768 : INT32_MIN;
            std::int64_t hi = c.Type == TJetType::Byte ? 255 : c.Type == TJetType::Short ? 32767 : INT32_MAX;
            if (x < lo || x > hi) BadValue(c, "out of range: " + std::to_string(x));
            return IntBytes(static_cast<std::uint64_t>(x), c.Length);
        }
        case TJetType::Currency: {
            // Four fraction digits: "12.34" stores 123400 as 8 bytes.
            i128 x = ToScaled(c, v, 4);
            if (x > INT64_MAX || x < INT64_MIN) BadValue(c, "out of range");
            return IntBytes(static_cast<std::uint64_t>(static_cast<std::int64_t>(x)), 8);
        }
        case TJetType::Single: {
            double d = ToDouble(c, v);
            // Up to half a unit past the largest Single rounds to it (the reader prints it rounded up).
            const double limit = std::ldexp(2.0 - std::ldexp(1.0, -24), 127);
            // Only finite values are held to the limit. Infinities and NaN are stored as floats.
            if (std::isfinite(d) && std::fabs(d) >= limit) BadValue(c, "out of range");
            return RawBytes(static_cast<float>(d));
        }
        case TJetType::Double:
            return RawBytes(ToDouble(c, v));
        case TJetType::DateTime: {
            // Text goes through JetDateFromText. Numbers are taken as day numbers.
            if (auto s = std::get_if<std::string>(&v)) return RawBytes(JetDateFromText(*s));
            return RawBytes(ToDouble(c, v));
        }
        case TJetType::Decimal: {
            i128 x = ToScaled(c, v, c.Scale);
            // The check comes after scaling: with precision 5 and scale 2, "999.999" rounds to
            // 100000, which reaches 10^5 and fails.
            if ((x < 0 ? -x : x) >= Pow10(c.Precision)) BadValue(c, "more digits than the precision allows");
            return DecimalBytes(x);
        }
        case TJetType::Guid: {
            if (auto b = std::get_if<TJetBytes>(&v)) {
                // Bytes are stored as given, already in stored order.
                if (b->size() != 16) BadValue(c, "a GUID has 16 bytes");
                return *b;
            }
            if (auto s = std::get_if<std::string>(&v)) return GuidBytes(c, *s);
            BadValue(c, "not a GUID");
        }
        case TJetType::Text:
        case TJetType::Memo: {
            std::string text;
            if (auto s = std::get_if<std::string>(&v))
                text = *s;
            else if (auto i = std::get_if<std::int64_t>(&v))
                text = std::to_string(*i);
            else if (auto d = std::get_if<double>(&v)) {
                char buf[40];
                // to_chars gives the shortest text that reads back to the same double.
                text.assign(buf, std::to_chars(buf, buf + sizeof buf, *d).ptr);
            } else if (auto b = std::get_if<bool>(&v))
                text = *b ? "True" : "False";
            else
                BadValue(c, "not a text");
            TJetBytes u = Utf8ToUcs2(text);
            // c.Length counts UCS-2 bytes, so the limit in characters is half of it, and a
            // character above U+FFFF takes two.
            if (c.Type == TJetType::Text && u.size() > c.Length)
                BadValue(c, "longer than " + std::to_string(c.Length / 2) + " characters");
            return u;
        }
        case TJetType::Binary:
        case TJetType::OleObject: {
            TJetBytes b;
            if (auto p = std::get_if<TJetBytes>(&v))
                b = *p;
            else if (auto s = std::get_if<std::string>(&v))
                b.assign(s->begin(), s->end());
            else
                BadValue(c, "not binary data");
            // Text is taken as its UTF-8 bytes. Only Binary is held to c.Length.
            if (c.Type == TJetType::Binary && b.size() > c.Length)
                BadValue(c, "longer than " + std::to_string(c.Length) + " bytes");
            return b;
        }
        case TJetType::Boolean:
        case TJetType::BigInt:
        case TJetType::DateTimeExtended:
        case TJetType::Complex:
        case TJetType::Unknown:
            break;
    }
    BadValue(c, "unsupported type");
}

TJetValue DecodeValue(const TJetColumn& c, const std::optional<TJetBytes>& stored) {
    // Absent or empty bytes read as false.
    if (c.Type == TJetType::Boolean) return stored && !stored->empty() && (*stored)[0] != 0;
    if (!stored) return std::monostate{};
    TJetField f;
    // Without a code page, text is read as UCS-2.
    DecodeField(c, stored->data(), stored->size(), nullptr, f);
    switch (f.Kind) {
        case TJetValueKind::Null:
            return std::monostate{};
        case TJetValueKind::Boolean:
            return f.Int != 0;
        case TJetValueKind::Integer:
            return f.Int;
        case TJetValueKind::Double:
        case TJetValueKind::DateTime:
            // A DateTime comes back as its day number, not as the split date.
            return f.Dbl;
        case TJetValueKind::Decimal:
        case TJetValueKind::Text:
            return f.Data;
        case TJetValueKind::Bytes:
            return TJetBytes(f.Data.begin(), f.Data.end());
    }
    return std::monostate{};
}

namespace {

[[noreturn]] void DamagedValue(const TJetColumn& c) {
    throw EError("damaged value of column " + c.Name + ": shorter than its type");
}

template <typename T>
T Fixed(const TJetColumn& c, const std::uint8_t* data, std::size_t size) {
    // Copied with memcpy, since row bytes need not be aligned. Bytes beyond sizeof(T) are ignored.
    if (size < sizeof(T)) DamagedValue(c);
    T v;
    std::memcpy(&v, data, sizeof v);
    return v;
}

void SetInteger(TJetField& f, std::int64_t v) {
    f.Kind = TJetValueKind::Integer;
    f.Int = v;
}

void SetText(TJetField& f, TJetValueKind kind, std::string text) {
    f.Kind = kind;
    f.Data = std::move(text);
}

// A decimal as Windows keeps it in a calculated value: 2 reserved bytes, the scale, the sign
// (0x80 negative), then a 96-bit magnitude as a high 32-bit and a low 64-bit word.
std::string OleDecimalText(const TJetColumn& c, const std::uint8_t* data, std::size_t size) {
    // Scale 2, sign 0x80, high word 0 and low word 12345 print "-123.45". Scales past 28 are taken
    // as damage.
    if (size < 16 || data[2] > 28) DamagedValue(c);
    std::uint64_t low;
    std::memcpy(&low, data + 8, 8);
    i128 magnitude = static_cast<i128>((static_cast<unsigned __int128>(Get32(data + 4)) << 64) | low);
    return FormatScaled((data[3] & 0x80) ? -magnitude : magnitude, data[2]);
}

// Date/Time Extended: ASCII "<19 digits of days since 0001-01-01>:<19 digits of 100 ns units
// since midnight>:...". False when malformed or past 9999.
bool ExtendedDate(const std::uint8_t* data, std::size_t size, TJetDateTime& out) {
    // Each field is exactly 19 digits. A value above 999,999,999,999 before a digit is added
    // fails, which keeps the arithmetic in range.
    constexpr std::size_t Digits = 19;
    auto number = [&](std::size_t from, std::int64_t& value) {
        value = 0;
        for (std::size_t i = from; i < from + Digits; ++i) {
            if (data[i] < '0' || data[i] > '9' || value > 999'999'999'999) return false;
            value = value * 10 + (data[i] - '0');
        }
        return true;
    };
    std::int64_t days = 0, ticks = 0;
    constexpr std::int64_t TicksPerDay = 864'000'000'000;
    if (size < 2 * Digits + 2 || data[Digits] != ':' || data[2 * Digits + 1] != ':' || !number(0, days) ||
        !number(Digits + 1, ticks) || ticks >= TicksPerDay)
        return false;
    const std::int64_t first = DaysFromCivil(1, 1, 1);
    if (days > DaysFromCivil(9999, 12, 31) - first) return false;
    // Day 0 is 0001-01-01. Ticks of 36,000,000,000 are 3600 seconds, giving 01:00:00, and the
    // leftover ticks give nanoseconds at 100 each.
    CivilFromDays(first + days, out.Year, out.Month, out.Day);
    std::int64_t seconds = ticks / 10'000'000;
    out.Hour = static_cast<int>(seconds / 3600);
    out.Minute = static_cast<int>(seconds / 60 % 60);
    out.Second = static_cast<int>(seconds % 60);
    out.Nanosecond = static_cast<int>(ticks % 10'000'000 * 100);
    return true;
}

}  // namespace

void DecodeField(const TJetColumn& c, const std::uint8_t* data, std::size_t size, TJetCodePage* codePage,
                 TJetField& f) {
    switch (c.Type) {
        case TJetType::Boolean:
            // Only the first byte counts, and an empty value is false.
            SetInteger(f, size > 0 && data[0] != 0);
            f.Kind = TJetValueKind::Boolean;
            return;
        case TJetType::Byte:
            SetInteger(f, Fixed<std::uint8_t>(c, data, size));
            return;
        case TJetType::Short:
            SetInteger(f, Fixed<std::int16_t>(c, data, size));
            return;
        case TJetType::Long:
        // A Complex key is read as a 32-bit integer.
        case TJetType::Complex:
            SetInteger(f, Fixed<std::int32_t>(c, data, size));
            return;
        case TJetType::BigInt:
            SetInteger(f, Fixed<std::int64_t>(c, data, size));
            return;
        case TJetType::Currency:
            // A stored 123400 prints as "12.3400".
            SetText(f, TJetValueKind::Decimal, FormatScaled(Fixed<std::int64_t>(c, data, size), 4));
            return;
        case TJetType::Single:
            f.Kind = TJetValueKind::Double;
            f.Dbl = Fixed<float>(c, data, size);
            return;
        case TJetType::Double:
            f.Kind = TJetValueKind::Double;
            f.Dbl = Fixed<double>(c, data, size);
            return;
        case TJetType::DateTime:
            f.Dbl = Fixed<double>(c, data, size);
            // A day number outside the years Access knows stays a number.
            f.Kind = JetDaysToDateTime(f.Dbl, f.Date) ? TJetValueKind::DateTime : TJetValueKind::Double;
            return;
        case TJetType::Decimal:
            // Calculated decimals use the Windows layout and carry their own scale. Stored ones
            // take the column's scale.
            if (c.Calculated) {
                SetText(f, TJetValueKind::Decimal, OleDecimalText(c, data, size));
            } else {
                if (size < 17) DamagedValue(c);
                SetText(f, TJetValueKind::Decimal,
                        FormatScaled(DecimalValue(TJetBytes(data, data + 17)), c.Scale));
            }
            return;
        case TJetType::Guid:
            if (size < 16) DamagedValue(c);
            SetText(f, TJetValueKind::Text, GuidText(TJetBytes(data, data + 16)));
            return;
        case TJetType::Text:
        case TJetType::Memo:
            f.Kind = TJetValueKind::Text;
            // A code page means Jet3 bytes. Without one, the text is UCS-2, plain or compressed.
            if (codePage)
                codePage->ToUtf8(data, size, f.Data);
            else
                JetTextToUtf8(data, size, f.Data);
            return;
        case TJetType::DateTimeExtended:
            if (ExtendedDate(data, size, f.Date)) {
                f.Kind = TJetValueKind::DateTime;
                return;
            }
            // As stored, so that this value fails where it is used, not the whole table.
            SetText(f, TJetValueKind::Text, std::string(data, std::find(data, data + size, 0)));
            return;
        case TJetType::Binary:
        case TJetType::OleObject:
        case TJetType::Unknown:
            break;
    }
    // Binary, OLE and unknown types give their bytes as they are.
    f.Kind = TJetValueKind::Bytes;
    f.Data.assign(reinterpret_cast<const char*>(data), size);
}

bool JetDaysToDateTime(double value, TJetDateTime& out) {
    // Access keeps dates within the years 100 to 9999, at any time of their first and last day.
    constexpr double FirstDay = -657434, LastDay = 2958465;
    // The bounds reject values a whole day outside the range. The year check at the end catches
    // values that round past it.
    if (!std::isfinite(value) || value <= FirstDay - 1 || value >= LastDay + 1) return false;
    double whole = std::trunc(value);
    auto days = static_cast<std::int64_t>(whole);
    // The fraction is taken as a magnitude, so -1.25 gives day -1 at 06:00. Milliseconds are
    // rounded to the nearest one.
    auto millis = static_cast<std::int64_t>(std::llround(std::fabs(value - whole) * 86'400'000.0));
    // Midnight after the day, also before 1899-12-30, where the day counts down but its time up.
    if (millis >= 86'400'000) {
        millis -= 86'400'000;
        days += 1;
    }
    out = {};
    CivilFromDays(days - AccessEpoch, out.Year, out.Month, out.Day);
    out.Hour = static_cast<int>(millis / 3'600'000);
    out.Minute = static_cast<int>(millis / 60'000 % 60);
    out.Second = static_cast<int>(millis / 1000 % 60);
    out.Nanosecond = static_cast<int>(millis % 1000 * 1'000'000);
    return out.Year >= 100 && out.Year <= 9999;
}

int JetDaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // 1900 is not a leap year and 2000 is. The month must be 1 to 12.
    return month == 2 && leap ? 29 : days[(month - 1) % 12];
}

double JetDateFromText(const std::string& text) {
    std::string s = Trim(text);
    int y = 1899, mo = 12, d = 30, h = 0, mi = 0, se = 0;
    bool ok = false;
    int n = 0;
    // Accepts "y-m-d", "y-m-d h:m:s" or "h:m:s". A date followed by anything but a full time
    // fails, and a time alone keeps day 0.
    if (std::sscanf(s.c_str(), "%d-%d-%d%n", &y, &mo, &d, &n) == 3) {
        ok = true;
        if (n < static_cast<int>(s.size())) ok = std::sscanf(s.c_str() + n, " %d:%d:%d", &h, &mi, &se) == 3;
    } else if (std::sscanf(s.c_str(), "%d:%d:%d", &h, &mi, &se) == 3) {
        ok = true;
    }
    // Only years 100 to 9999 are accepted, and the day is checked against its month.
    if (!ok || mo < 1 || mo > 12 || d < 1 || y < 100 || y > 9999 || d > JetDaysInMonth(y, mo) || h < 0 ||
        h > 23 || mi < 0 || mi > 59 || se < 0 || se > 59)
        throw EError("Invalid date: " + text);
    return JetDateTimeToDays(TJetDateTime{y, mo, d, h, mi, se, 0});
}

double JetDateTimeToDays(const TJetDateTime& v) {
    // Day 0 is 1899-12-30. A time of 12:30:00 adds 45000 / 86400, about 0.5208.
    const auto days = static_cast<double>(DaysFromCivil(v.Year, v.Month, v.Day) + AccessEpoch);
    const double fraction = (v.Hour * 3600 + v.Minute * 60 + v.Second) / 86400.0;
    // Before 1899-12-30 the time still counts forward: -1.25 is 1899-12-29 06:00.
    return days < 0 ? days - fraction : days + fraction;
}

std::string JetDateToText(double value) {
    double whole = std::trunc(value);
    double fraction = std::fabs(value - whole);
    // Rounds to the nearest second, and a fraction that rounds to a whole day carries into the
    // next day: 0.5 prints 1899-12-30 12:00:00.
    auto seconds = static_cast<std::int64_t>(std::llround(fraction * 86400.0));
    auto days = static_cast<std::int64_t>(whole);
    if (seconds >= 86400) {
        seconds -= 86400;
        days += 1;
    }
    int y, m, d;
    CivilFromDays(days - AccessEpoch, y, m, d);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return buf;
}
