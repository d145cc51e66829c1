/*
 * Converts rows between the engine's value text and DB2 DEL lines. TDelFormat collects the
 * MODIFIED BY options and is copied into each writer and reader. DelColumn maps a CLI column type
 * to a kind. TDelWriter formats each value by the kind at its position. TDelReader splits input
 * into rows of optional fields, and DelValueForColumn turns each field back into the engine's
 * form.
 */
#include "UDelFormat.h"

#include <strings.h>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "UClpCommandText.h"

namespace {

using EKind = TDelColumn::EKind;

bool StartsWithNoCase(const std::string& text, const char* prefix, std::string& rest) {
    size_t n = std::char_traits<char>::length(prefix);
    if (text.size() < n || strncasecmp(text.c_str(), prefix, n) != 0) return false;
    rest = text.substr(n);
    return true;
}

[[noreturn]] void InvalidModifier(const std::string& modifier) {
    throw std::runtime_error("SQL3192N  In the filetmod a user specified format \"" + modifier +
                             "\" is not valid.");
}

// The delimiter a modifier names: one character, or its code as 0xJJ.
char DelimiterOf(const std::string& modifier, const std::string& value) {
    // A quote character may be written doubled: chardel''.
    if (value.size() == 1 || (value.size() == 2 && value[0] == value[1])) return value[0];
    // The code form is exactly four characters after 0x or 0X: "0x7C" parses 7C as hex, 124, which
    // is '|'. Anything else, even an empty value, throws.
    if (value.size() == 4 && (value.compare(0, 2, "0x") == 0 || value.compare(0, 2, "0X") == 0) &&
        std::isxdigit(static_cast<unsigned char>(value[2])) &&
        std::isxdigit(static_cast<unsigned char>(value[3])))
        return static_cast<char>(std::strtol(value.c_str() + 2, nullptr, 16));
    InvalidModifier(modifier);
}

std::string Replaced(std::string text, char from, char to) {
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

// "-12.5" in DECIMAL(7,2): "-00012.50"; the point stays when the scale is 0.
std::string DecimalField(const std::string& value, const TDelColumn& column) {
    char sign = !value.empty() && value[0] == '-' ? '-' : '+';
    size_t start = value.find_first_not_of("+- ");
    std::string digits = start == std::string::npos ? "" : value.substr(start);
    size_t point = digits.find('.');
    std::string whole = digits.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : digits.substr(point + 1);
    // Short parts are zero-padded and long ones kept whole. DECIMAL(7,2) pads the integer part to
    // 5 digits and the fraction to 2, so "-12.5" gives "-00012.50". Only a leading '-' makes the
    // sign negative.
    int wholeDigits = column.Precision - column.Scale;
    if (static_cast<int>(whole.size()) < wholeDigits) whole.insert(0, wholeDigits - whole.size(), '0');
    if (static_cast<int>(fraction.size()) < column.Scale)
        fraction.append(column.Scale - fraction.size(), '0');
    // The point stays for scale 0: "7" in DECIMAL(3,0) gives "+007.".
    return sign + whole + "." + fraction;
}

// "12.345": "+1.23450000000000E+001".
std::string FloatField(const std::string& value) {
    char text[64];
    std::snprintf(text, sizeof text, "%+.14E", std::strtod(value.c_str(), nullptr));
    std::string field = text;
    size_t e = field.find('E');
    // printf writes at least two exponent digits, so 12.345 first prints as
    // "+1.23450000000000E+01". A two-digit exponent gets a 0 after its sign; a three-digit one, or
    // a text with no E, is returned as printed.
    if (e == std::string::npos || field.size() - e != 4) return field;
    return field.insert(e + 2, "0");
}

bool IsDigits(const std::string& text, size_t count) {
    return text.size() == count && std::all_of(text.begin(), text.end(), [](char c) {
               return std::isdigit(static_cast<unsigned char>(c));
           });
}

}  // namespace

// DECIMAL and NUMERIC keep the size as precision and the digits as scale for padding; every type
// not listed is written as delimited text.
TDelColumn DelColumn(SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits) {
    switch (sqlType) {
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT:
        case SQL_TINYINT:
        case SQL_BOOLEAN:
        case SQL_DECFLOAT:
            return {EKind::Number};
        case SQL_DECIMAL:
        case SQL_NUMERIC:
            return {EKind::Decimal, static_cast<int>(size), digits};
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return {EKind::Float};
        case SQL_TYPE_DATE:
        case SQL_DATE:
            return {EKind::Date};
        case SQL_TYPE_TIME:
        case SQL_TIME:
            return {EKind::Time};
        case SQL_TYPE_TIMESTAMP:
        case SQL_TIMESTAMP:
            return {EKind::Timestamp};
        default:
            return {EKind::Text};
    }
}

// coldel and chardel match as case-insensitive prefixes with the delimiter after them; a later
// modifier of the same kind overrides an earlier one.
void TDelFormat::AddModifier(const std::string& modifier) {
    std::string value;
    if (StartsWithNoCase(modifier, "coldel", value))
        FColumnDelimiter = DelimiterOf(modifier, value);
    else if (StartsWithNoCase(modifier, "chardel", value))
        FCharDelimiter = DelimiterOf(modifier, value);
    else if (strcasecmp(modifier.c_str(), "nochardel") == 0)
        FCharDelimited = false;
    else if (strcasecmp(modifier.c_str(), "datesiso") == 0)
        FDatesIso = true;
    else
        InvalidModifier(modifier);
}

TDelWriter::TDelWriter(std::ostream& out, const TDelFormat& format, std::vector<TDelColumn> columns)
    : FOut(out), FFormat(format), FColumns(std::move(columns)) {}

std::string TDelWriter::Delimited(const std::string& text) const {
    return FFormat.CharDelimited() ? Enclosed(text, FFormat.CharDelimiter()) : text;
}

std::string TDelWriter::Field(const std::string& value, const TDelColumn& column) const {
    switch (column.Kind) {
        case EKind::Number:
            return value;
        case EKind::Decimal:
            return DecimalField(value, column);
        case EKind::Float:
            return FloatField(value);
        case EKind::Date: {
            // With datesiso the "YYYY-MM-DD" text goes out enclosed; otherwise the hyphens are
            // dropped, giving a bare "YYYYMMDD".
            if (FFormat.DatesIso()) return Delimited(value);
            std::string date = value;
            date.erase(std::remove(date.begin(), date.end(), '-'), date.end());
            return date;
        }
        case EKind::Time:
            return Delimited(Replaced(value, ':', '.'));
        case EKind::Timestamp:
            // "YYYY-MM-DD HH:MM:SS.ffffff" becomes "YYYY-MM-DD-HH.MM.SS.ffffff"; times likewise
            // turn colons into dots.
            return Delimited(Replaced(Replaced(value, ' ', '-'), ':', '.'));
        case EKind::Text:
            break;
    }
    return Delimited(value);
}

// Each field is formatted by the column at the same index, so a row must not have more fields than
// the writer has columns. A NULL writes nothing between its delimiters.
void TDelWriter::Write(const TDelRow& row) {
    for (size_t i = 0; i < row.size(); ++i) {
        if (i) FOut << FFormat.ColumnDelimiter();
        if (row[i]) FOut << Field(*row[i], FColumns[i]);
    }
    FOut << '\n';
}

// The caller has seen the opening delimiter with peek, and it is dropped here. A doubled delimiter
// stands for one and a single one closes the string. Newlines stay as text, and end of input also
// closes the string.
std::string TDelReader::DelimitedString() {
    std::string text;
    FIn.get();
    for (int c; (c = FIn.get()) != EOF;) {
        if (c == FFormat.CharDelimiter()) {
            if (FIn.peek() != FFormat.CharDelimiter()) break;
            FIn.get();
        }
        text += static_cast<char>(c);
    }
    return text;
}

std::optional<std::string> TDelReader::Field(bool& rowEnds) {
    while (FIn.peek() == ' ' && FFormat.ColumnDelimiter() != ' ') FIn.get();
    bool delimited = FFormat.CharDelimited() && FIn.peek() == FFormat.CharDelimiter();
    std::optional<std::string> value;
    if (delimited) value = DelimitedString();
    std::string rest;
    int c;
    // The rest up to the next delimiter, newline or end is consumed, and dropped for a quoted
    // field.
    while ((c = FIn.get()) != EOF && c != '\n' && c != FFormat.ColumnDelimiter())
        rest += static_cast<char>(c);
    // A trailing column delimiter therefore leaves the row open, adding a last NULL field.
    rowEnds = c != FFormat.ColumnDelimiter();
    if (delimited) return value;
    // An all-blank unquoted field trims to empty (find_last_not_of gives npos, plus one is 0) and
    // reads as NULL, while a quoted "" stays an empty string.
    rest.erase(rest.find_last_not_of(" \r") + 1);
    if (rest.empty()) return std::nullopt;
    return rest;
}

bool TDelReader::Next(TDelRow& fields) {
    fields.clear();
    while (FIn.peek() == '\n' || FIn.peek() == '\r') FIn.get();
    // Line breaks are skipped before the end test, so trailing ones do not make an empty row.
    if (FIn.peek() == EOF) return false;
    for (bool rowEnds = false; !rowEnds;) fields.push_back(Field(rowEnds));
    return true;
}

std::optional<std::string> DelValueForColumn(const std::optional<std::string>& field,
                                             const TDelColumn& column) {
    if (!field) return field;
    std::string value = *field;
    switch (column.Kind) {
        case EKind::Date:
            if (IsDigits(value, 8))
                return value.substr(0, 4) + "-" + value.substr(4, 2) + "-" + value.substr(6);
            break;
        case EKind::Number:
        case EKind::Decimal:
        case EKind::Float:
            // "+00012." loses the plus and the bare trailing point, giving "00012"; a lone "." is
            // kept.
            if (!value.empty() && value[0] == '+') value.erase(0, 1);
            if (value.size() > 1 && value.back() == '.') value.pop_back();
            break;
        default:
            break;
    }
    return value;
}
