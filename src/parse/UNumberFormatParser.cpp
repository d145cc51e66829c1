/*
 * Number text is handled in two passes: DetectNumberFormat picks a TNumberFormat from the raw
 * value, and ConvertNumber rewrites the value as plain decimal text for that format. Formats that
 * do not depend on the target go through ConvertShared. SQL mode writes a point as the decimal
 * mark, while DB mode keeps or inserts the DecimalSeparator captured when the parser was built.
 * Enclosing quotes are stripped only after conversion.
 */
#include "parse/UNumberFormatParser.h"

#include <algorithm>
#include <cstdint>

#include "parse/UQuotedText.h"
#include "platform/os/UErrors.h"
#include "platform/os/ULocaleSettings.h"
#include "platform/os/UTextUtil.h"

namespace {

// Only an exact whole-word match counts: "yes" matches, while "yess" or "1" do not.
bool IsBooleanWord(const std::string& lower) {
    for (const char* word : {"true", "false", "y", "n", "yes", "no", "是", "否"})
        if (lower == word) return true;
    return false;
}

// Only digits and uppercase A-F are allowed, and at least one letter must appear: "1F" is hex,
// "123" stays a normal number, and "1f" is not hex.
bool IsHexNumber(const std::string& text) {
    if (text.empty()) return false;
    bool letter = false;
    for (char c : text) {
        if (c >= 'A' && c <= 'F')
            letter = true;
        else if (c < '0' || c > '9')
            return false;
    }
    return letter;
}

// Any value that is not one of the true words becomes "0", so "no", "否" and "false" all give 0.
std::string BooleanToDigit(const std::string& text) {
    std::string lower = LowerCase(Trim(text));
    return (lower == "true" || lower == "y" || lower == "yes" || lower == "是") ? "1" : "0";
}

// Sixteen hex digits fill a signed 64-bit integer; more do not fit.
std::string HexToDecimal(const std::string& text) {
    if (text.size() > 16) throw EError("'" + text + "' is not a valid integer value");
    uint64_t value = 0;
    // Digits are folded in from the most significant one: "1F" gives 1*16+15 = 31.
    for (char c : text) value = value * 16 + static_cast<uint64_t>(c <= '9' ? c - '0' : c - 'A' + 10);
    return std::to_string(static_cast<int64_t>(value));
}

// The text comes back unchanged when the marker is absent, so "US$5" gives "5" and "5" stays "5".
std::string AfterFirst(const std::string& text, const std::string& marker) {
    size_t pos = text.find(marker);
    return pos == std::string::npos ? text : text.substr(pos + marker.size());
}

// NumberInt(7) -> 7. Trimmed first, so that a blank after the ")" does not leave the ")" behind.
std::string UnwrapCall(const std::string& text, const std::string& opening) {
    std::string inner = AfterFirst(Trim(text), opening);
    // Only one closing parenthesis is dropped; when the opening marker is absent, the whole
    // trimmed text is kept.
    if (!inner.empty() && inner.back() == ')') inner.pop_back();
    return inner;
}

std::string RemoveChar(std::string text, char c) {
    text.erase(std::remove(text.begin(), text.end(), c), text.end());
    return text;
}

std::string ReplaceChar(std::string text, char from, char to) {
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

// 1.234,56- -> -1234.56
std::string EuropeanToPlain(std::string text) {
    // A trailing minus moves to the front, keeping everything before the first '-'. Then the
    // points, used as thousands marks, are dropped and the comma becomes the decimal point.
    if (EndsWith(text, "-")) text = std::string("-").append(text, 0, text.find('-'));
    return ReplaceChar(RemoveChar(text, '.'), ',', '.');
}

std::string ConvertShared(const std::string& text, TNumberFormat format) {
    switch (format) {
        case nfBoolean:
            return BooleanToDigit(text);
        case nfHex:
            return HexToDecimal(text);
        case nfDollar:
            return AfterFirst(text, "$");
        case nfNumberInt:
            return UnwrapCall(text, "NumberInt(");
        case nfNumberLong:
            return UnwrapCall(text, "NumberLong(");
        default:
            return text;
    }
}

}  // namespace

// The array is indexed by the enumeration's value, so its order must follow the declaration order
// of TNumberFormat.
std::string NumberFormatName(TNumberFormat format) {
    static const char* const names[] = {"nfUndefined", "nfNethedland", "nfBoolean",    "nfHex",
                                        "nfDollar",    "nfNumberInt",  "nfNumberLong", "nfNormal"};
    return names[format];
}

// The separator is read once, so later changes to the locale settings do not reach an existing
// parser.
TNumberFormatParser::TNumberFormatParser() : DecimalSeparator(FormatSettings().DecimalSeparator) {}

// A trailing minus decides on its own. Otherwise, a comma followed by anything but three
// characters marks a decimal comma unless another comma follows: "1,5" counts, "1,234,567" does
// not. Exactly three characters after the comma are a decimal part only in "0,125"-style text or
// when the locale itself uses a comma.
bool TNumberFormatParser::IsDecimalCommaNumber(const std::string& text) const {
    if (EndsWith(text, "-")) return true;
    size_t comma = text.find(',');
    if (comma == std::string::npos || comma + 1 == text.size()) return false;
    std::string after = text.substr(comma + 1);
    if (after.size() != 3) return after.find(',') == std::string::npos;
    return text.compare(0, comma, "0") == 0 || DecimalSeparator == ',';
}

// Order matters. The decimal-comma test runs first, so "1,5" never reaches the other tests. Hex is
// tested on the untrimmed text, so surrounding blanks make a hex value normal.
TNumberFormat TNumberFormatParser::DetectNumberFormat(const std::string& text) const {
    if (IsDecimalCommaNumber(text)) return nfNethedland;
    std::string trimmed = Trim(text);
    if (IsBooleanWord(LowerCase(trimmed))) return nfBoolean;
    if (IsHexNumber(text)) return nfHex;
    if (StartsWith(trimmed, "$") || StartsWith(trimmed, "US$")) return nfDollar;
    if (StartsWith(trimmed, "NumberInt")) return nfNumberInt;
    if (StartsWith(trimmed, "NumberLong")) return nfNumberLong;
    return nfNormal;
}

std::string TNumberFormatParser::SqlConvert(const std::string& text, TNumberFormat format) const {
    if (format == nfNethedland) return EuropeanToPlain(text);
    // Commas here are thousands marks: "1,234.5" gives "1234.5".
    if (format == nfNormal) return RemoveChar(text, ',');
    return ConvertShared(text, format);
}

std::string TNumberFormatParser::DBConvert(const std::string& text, TNumberFormat format) const {
    std::string result;
    // With a comma locale, decimal-comma text is kept as given and a normal value's point becomes
    // a comma.
    if (format == nfNethedland)
        result = DecimalSeparator == ',' ? text : EuropeanToPlain(text);
    else if (format == nfNormal)
        result = DecimalSeparator == ',' ? ReplaceChar(text, '.', ',') : RemoveChar(text, ',');
    else
        result = ConvertShared(text, format);
    // A point locale changes nothing here; any other real separator takes the place of the point
    // left by the steps above.
    if (DecimalSeparator != '\0' && DecimalSeparator != ' ' && DecimalSeparator != ',')
        result = ReplaceChar(result, '.', DecimalSeparator);
    return result;
}

std::string TNumberFormatParser::ConvertNumber(const std::string& text, TNumberFormat format,
                                               const std::string& mode) const {
    // Any mode other than exactly "DB" (case-sensitive) gives SQL text.
    std::string result = mode == "DB" ? DBConvert(text, format) : SqlConvert(text, format);
    // Single quotes go before double quotes, each pair once, and the blanks they enclosed are
    // trimmed last.
    return Trim(DequoteText(DequoteText(result, '\''), '"'));
}
