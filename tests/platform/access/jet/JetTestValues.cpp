/*
 * Turns writer values into the text the reader tests compare. Nulls become "NULL", booleans become
 * 1 or 0, and doubles are formatted as dates only for DateTime columns. Byte arrays become
 * uppercase hex, two digits per byte.
 */
#include "JetTestValues.h"

#include <charconv>

#include "platform/access/jet/UJetValueCodec.h"

std::string HexOf(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (unsigned char b : bytes) {
        // High nibble first, so byte 0x1F becomes "1F".
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

std::string ShowValue(const TJetValue& v, TJetType type) {
    if (std::holds_alternative<std::monostate>(v)) return "NULL";
    if (auto b = std::get_if<bool>(&v)) return *b ? "1" : "0";
    if (auto i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    if (auto d = std::get_if<double>(&v)) {
        if (type == TJetType::DateTime) return JetDateToText(*d);
        char buf[40];
        // to_chars gives the shortest text that reads back as the same double, for example 3.5
        // becomes "3.5".
        auto r = std::to_chars(buf, buf + sizeof buf, *d);
        return std::string(buf, r.ptr);
    }
    if (auto s = std::get_if<std::string>(&v)) return *s;
    // Any value left after the checks above must be TJetBytes; std::get throws otherwise.
    const TJetBytes& b = std::get<TJetBytes>(v);
    return HexOf(std::string(b.begin(), b.end()));
}
