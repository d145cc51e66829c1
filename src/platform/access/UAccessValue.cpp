#include "platform/access/UAccessValue.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include <zlib.h>

#include "platform/os/UUtf16.h"

namespace {

// 1899-12-30 counted from 1970-01-01.
constexpr int64_t AccessEpoch = -25569;

uint32_t Le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// Digits of an unsigned 128-bit value with scale digits after the point.
std::string ScaledText(unsigned __int128 magnitude, bool negative, int scale) {
    // Digits are collected backwards, with the point and the sign, then turned round.
    std::string text;
    bool nonZero = magnitude != 0;
    int written = 0;
    do {
        if (scale > 0 && written == scale) text += '.';
        text += static_cast<char>('0' + static_cast<int>(magnitude % 10));
        magnitude /= 10;
        ++written;
    } while (magnitude || written <= scale);
    if (negative && nonZero) text += '-';
    return std::string(text.rbegin(), text.rend());
}

}  // namespace

int64_t DaysFromCivil(int year, int month, int day) {
    int64_t y = year - (month <= 2);
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

bool AccessDateToDateTime(double days, TDalDateTime& out) {
    // Access itself keeps dates within the years 100 to 9999, at any time of their first and last day
    // (the time of a day before 1899-12-30 counts away from zero: 100-01-01 12:00 is -657434.5).
    constexpr int64_t FirstDay = -657434, LastDay = 2958465;
    if (!std::isfinite(days) || days <= FirstDay - 1.0 || days >= LastDay + 1.0) return false;
    double whole = std::trunc(days);
    auto day = static_cast<int64_t>(whole);
    auto seconds = static_cast<int64_t>(std::llround(std::fabs(days - whole) * 86400.0));
    if (seconds >= 86400) {
        seconds -= 86400;
        day += 1;
    }
    if (day > LastDay) return false;
    out = {};
    CivilFromDays(day + AccessEpoch, out.Year, out.Month, out.Day);
    out.Hour = static_cast<int>(seconds / 3600);
    out.Minute = static_cast<int>(seconds / 60 % 60);
    out.Second = static_cast<int>(seconds % 60);
    return true;
}

bool ExtendedDateToDateTime(const unsigned char* raw, size_t len, TDalDateTime& out) {
    constexpr size_t Digits = 19;
    auto number = [&](size_t from, int64_t& value) {
        value = 0;
        for (size_t i = from; i < from + Digits; ++i) {
            if (raw[i] < '0' || raw[i] > '9') return false;
            value = value * 10 + (raw[i] - '0');
            if (value > 999'999'999'999) return false;  // far past any valid day count or time of day
        }
        return true;
    };
    int64_t days = 0, ticks = 0;
    if (len < 2 * Digits + 2 || raw[Digits] != ':' || raw[2 * Digits + 1] != ':' || !number(0, days) ||
        !number(Digits + 1, ticks))
        return false;
    const int64_t firstDay = DaysFromCivil(1, 1, 1);
    constexpr int64_t TicksPerDay = 864'000'000'000;
    if (days > DaysFromCivil(9999, 12, 31) - firstDay || ticks >= TicksPerDay) return false;
    out = {};
    CivilFromDays(firstDay + days, out.Year, out.Month, out.Day);
    int64_t seconds = ticks / 10'000'000;
    out.Hour = static_cast<int>(seconds / 3600);
    out.Minute = static_cast<int>(seconds / 60 % 60);
    out.Second = static_cast<int>(seconds % 60);
    out.Fraction = static_cast<int>(ticks % 10'000'000 * 100);
    return true;
}

double DateTimeToAccessDate(const TDalDateTime& v) {
    double day = static_cast<double>(DaysFromCivil(v.Year, v.Month, v.Day) - AccessEpoch);
    double time = (v.Hour * 3600 + v.Minute * 60 + v.Second) / 86400.0;
    return day >= 0 ? day + time : day - time;
}

std::string MoneyToText(const unsigned char* raw) {
    int64_t value;
    std::memcpy(&value, raw, 8);
    bool negative = value < 0;
    auto magnitude = negative ? static_cast<unsigned __int128>(-(static_cast<__int128>(value)))
                              : static_cast<unsigned __int128>(value);
    return ScaledText(magnitude, negative, 4);
}

std::string NumericToText(const unsigned char* raw, int scale) {
    unsigned __int128 magnitude = 0;
    for (int word = 0; word < 4; ++word) magnitude = magnitude << 32 | Le32(raw + 1 + word * 4);
    if (scale < 0 || scale > 38) scale = 0;
    return ScaledText(magnitude, (raw[0] & 0x80) != 0, scale);
}

std::string OleDecimalToText(const unsigned char* raw) {
    uint64_t low;
    std::memcpy(&low, raw + 8, 8);
    unsigned __int128 magnitude = static_cast<unsigned __int128>(Le32(raw + 4)) << 64 | low;
    return ScaledText(magnitude, (raw[3] & 0x80) != 0, raw[2]);
}

std::string GuidToText(const unsigned char* k) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", k[3], k[2],
                  k[1], k[0], k[5], k[4], k[7], k[6], k[8], k[9], k[10], k[11], k[12], k[13], k[14], k[15]);
    return buf;
}

void AppendUtf16ToUtf8(const unsigned char* raw, size_t units, std::string& out) {
    for (size_t i = 0; i < units; ++i) {
        uint32_t u = raw[2 * i] | raw[2 * i + 1] << 8;
        if (u < 0x80) {  // a run of ASCII, most text, copied without the general encoder
            size_t end = i + 1;
            while (end < units && raw[2 * end + 1] == 0 && raw[2 * end] < 0x80) ++end;
            const size_t at = out.size();
            out.resize(at + end - i);
            for (size_t k = i; k < end; ++k) out[at + k - i] = static_cast<char>(raw[2 * k]);
            i = end - 1;
            continue;
        }
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units) {
            uint32_t lo = raw[2 * i + 2] | raw[2 * i + 3] << 8;
            if (lo >= 0xDC00 && lo < 0xE000) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                ++i;
                continue;
            }
        }
        AppendUtf8(out, u >= 0xD800 && u < 0xE000 ? 0xFFFD : u);
    }
}

void JetUnicodeToUtf8(const unsigned char* raw, size_t len, std::string& out) {
    out.clear();
    if (len >= 2 && raw[0] == 0xFF && raw[1] == 0xFE) {
        // Compressed: runs of one-byte characters (high byte 0) and of UTF-16 units, switched by a 0 byte.
        bool compressed = true;
        size_t i = 2;
        while (i < len) {
            if (raw[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed && raw[i] < 0x80) {
                out += static_cast<char>(raw[i++]);
            } else if (compressed) {
                AppendUtf8(out, raw[i++]);
            } else if (i + 1 < len) {
                size_t start = i;
                while (i + 1 < len && raw[i] != 0) i += 2;
                AppendUtf16ToUtf8(raw + start, (i - start) / 2, out);
                if (i + 1 >= len) break;
            } else {
                break;
            }
        }
        return;
    }
    AppendUtf16ToUtf8(raw, len / 2, out);
}

namespace {

uint32_t AttachmentWord(const std::string& data, size_t at) {
    auto byte = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(data[at + k])); };
    return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

// Attachments are small enough to unpack whole; the unpacked length is stored ahead.
constexpr uint32_t MaxAttachmentBytes = 0x7FFFFFFF;

}  // namespace

std::string AttachmentFileContents(const std::string& stored) {
    const EUniError damaged("The stored data of an attachment is damaged");
    if (stored.size() < 8) throw damaged;
    uint32_t packed = AttachmentWord(stored, 0), length = AttachmentWord(stored, 4);
    if (packed > 1 || length > MaxAttachmentBytes) throw damaged;
    std::string data;
    if (packed) {
        data.resize(length);
        uLongf out = length;
        if (uncompress(reinterpret_cast<Bytef*>(data.data()), &out, reinterpret_cast<const Bytef*>(stored.data() + 8),
                       stored.size() - 8) != Z_OK || out != length)
            throw damaged;
    } else {
        data = stored.substr(8);
    }
    if (data.size() < 12) throw damaged;
    uint32_t header = AttachmentWord(data, 0);
    if (header < 12 || header > data.size()) throw damaged;
    return data.substr(header);
}
