#include "platform/dal/UDalTypes.h"

#include <charconv>
#include <cstdio>

#include "platform/os/UErrors.h"

namespace {

std::string FloatText(double v, TFieldType type) {
    char buf[64];
    // Single values print in their own precision, so 1.1 stays "1.1" and does not become 1.10000002.
    auto r = type == TFieldType::ftSingle ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(v))
                                          : std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string WithSeparator(std::string s, char decimalSeparator) {
    if (decimalSeparator != '.')
        for (char& c : s)
            if (c == '.') c = decimalSeparator;
    return s;
}

std::string DateText(const TDalDateTime& v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", v.Year, v.Month, v.Day);
    return buf;
}

std::string TimeText(const TDalDateTime& v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", v.Hour, v.Minute, v.Second);
    return buf;
}

void PutDigits(char* at, int value, int width) {
    for (int i = width - 1; i >= 0; --i, value /= 10) at[i] = static_cast<char>('0' + value % 10);
}

bool InRange(int value, int most) {
    return value >= 0 && value <= most;
}

// The usual dates and times without printf, which costs more than the rest of a row's reading.
bool FastDateTimeText(const TDalDateTime& v, std::string& text) {
    if (!InRange(v.Year, 9999) || !InRange(v.Month, 99) || !InRange(v.Day, 99) || !InRange(v.Hour, 99) ||
        !InRange(v.Minute, 99) || !InRange(v.Second, 99))
        return false;
    text.assign("0000-00-00 00:00:00");
    PutDigits(&text[0], v.Year, 4);
    PutDigits(&text[5], v.Month, 2);
    PutDigits(&text[8], v.Day, 2);
    PutDigits(&text[11], v.Hour, 2);
    PutDigits(&text[14], v.Minute, 2);
    PutDigits(&text[17], v.Second, 2);
    return true;
}

}  // namespace

std::string DalDateTimeText(const TDalDateTime& value) {
    std::string text;
    if (FastDateTimeText(value, text)) return text;
    return DateText(value) + " " + TimeText(value);
}

std::string DalTimeStampText(const TDalDateTime& value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, ".%09d", value.Fraction);
    return DalDateTimeText(value) + buf;
}

std::string BytesToHex(const std::string& bytes) {
    static const char Digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += Digits[c >> 4];
        out += Digits[c & 15];
    }
    return out;
}

std::string HexToBytes(const std::string& hex) {
    const auto fail = [&]() -> int {
        throw EError("Not hexadecimal bytes: '" + hex.substr(0, 40) + (hex.size() > 40 ? "...'" : "'"));
    };
    const auto digit = [&](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return fail();
    };
    if (hex.size() % 2 != 0) fail();
    std::string bytes(hex.size() / 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(digit(hex[2 * i]) * 16 + digit(hex[2 * i + 1]));
    return bytes;
}

std::string DalValueText(const TDalValue& value, TFieldType type, char decimalSeparator) {
    switch (value.Kind) {
        case TDalValueKind::Null:
            return "";
        case TDalValueKind::Integer:
            if (type == TFieldType::ftBoolean) return value.Int ? "True" : "False";
            return std::to_string(value.Int);
        case TDalValueKind::Double:
            return WithSeparator(FloatText(value.Dbl, type), decimalSeparator);
        case TDalValueKind::Decimal:
            return WithSeparator(value.Data, decimalSeparator);
        case TDalValueKind::DateTime:
            if (type == TFieldType::ftDate) return DateText(value.DateTime);
            if (type == TFieldType::ftTime) return TimeText(value.DateTime);
            if (type == TFieldType::ftTimeStamp) return DalTimeStampText(value.DateTime);
            return DalDateTimeText(value.DateTime);
        case TDalValueKind::Bytes:
        case TDalValueKind::Text:
            return value.Data;
    }
    return "";
}
