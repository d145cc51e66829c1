#include "schema/UDB2DefaultValue.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/os/UTextUtil.h"
#include "schema/UDBFieldTypeMap.h"

namespace {

enum class TColumnKind { Integer, Decimal, Float, Bytes, Characters, Lob, Date, Time, Timestamp, Other };

TColumnKind KindOf(const std::string& type) {
    std::string base = TypeBaseName(type);
    for (const char* name : {"smallint", "integer", "int", "bigint"})
        if (base == name) return TColumnKind::Integer;
    if (base == "decimal" || base == "numeric" || base == "dec") return TColumnKind::Decimal;
    if (base == "real" || base == "double" || base == "float") return TColumnKind::Float;
    if (base == "char" || base == "character" || base == "varchar") return TColumnKind::Bytes;
    if (base == "graphic" || base == "vargraphic" || base == "nchar" || base == "nvarchar")
        return TColumnKind::Characters;
    for (const char* name : {"clob", "dbclob", "nclob", "long varchar", "long vargraphic"})
        if (base == name) return TColumnKind::Lob;
    if (base == "date") return TColumnKind::Date;
    if (base == "time") return TColumnKind::Time;
    if (base == "timestamp") return TColumnKind::Timestamp;
    return TColumnKind::Other;
}

bool IsNumeric(TColumnKind kind) {
    return kind == TColumnKind::Integer || kind == TColumnKind::Decimal || kind == TColumnKind::Float;
}

// Optional sign, digits, at most one point; the sign "+" is dropped.
std::optional<std::string> NumberLiteral(const std::string& text) {
    size_t start = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    bool digits = false, point = false;
    for (size_t i = start; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            digits = true;
        else if (text[i] == '.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    if (!digits) return std::nullopt;
    return text[0] == '+' ? text.substr(1) : text;
}

size_t CharCount(const std::string& text) {
    size_t count = 0;
    for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// The text between enclosing quotes (either kind), inner doubled quotes undoubled; nothing when a
// lone quote stands inside (an expression such as "a" & "b").
std::optional<std::string> Unquoted(const std::string& text) {
    if (text.size() < 2 || (text[0] != '"' && text[0] != '\'') || text.back() != text[0]) return std::nullopt;
    char quote = text[0];
    std::string inner;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == quote) {
            if (i + 2 >= text.size() || text[i + 1] != quote) return std::nullopt;
            ++i;
        }
        inner += text[i];
    }
    return inner;
}

// A number the column can hold exactly: integers in range, decimals within precision and scale.
bool NumberFits(const std::string& number, const std::string& type, TColumnKind kind) {
    std::string digits = number[0] == '-' ? number.substr(1) : number;
    size_t point = digits.find('.');
    size_t whole = point == std::string::npos ? digits.size() : point;
    size_t fraction = point == std::string::npos ? 0 : digits.size() - point - 1;
    if (kind == TColumnKind::Integer) {
        if (fraction > 0 || whole > 19) return false;
        long long limit = TypeBaseName(type) == "smallint" ? 32767LL
                          : TypeBaseName(type) == "bigint" ? 9223372036854775807LL
                                                           : 2147483647LL;
        errno = 0;
        long long value = std::strtoll(number.c_str(), nullptr, 10);
        return errno == 0 && value <= limit && value >= -limit - 1;
    }
    if (kind == TColumnKind::Decimal) {
        size_t open = type.find('(');
        std::vector<std::string> parts =
            open == std::string::npos ? std::vector<std::string>{}
                                      : SplitString(type.substr(open + 1, type.find(')') - open - 1), ',');
        int precision = parts.empty() ? 5 : StrToIntDef(Trim(parts[0]), 5);
        int scale = parts.size() < 2 ? 0 : StrToIntDef(Trim(parts[1]), 0);
        return static_cast<int>(whole) <= precision - scale && static_cast<int>(fraction) <= scale;
    }
    return true;
}

std::optional<std::string> TextLiteral(const std::string& text, const std::string& type, TColumnKind kind) {
    int length = 0;
    bool limited =
        (kind == TColumnKind::Bytes || kind == TColumnKind::Characters) && TypeLength(type, length);
    size_t size = kind == TColumnKind::Bytes ? text.size() : CharCount(text);
    if (limited && size > static_cast<size_t>(length)) return std::nullopt;
    return "'" + ReplaceAll(text, "'", "''") + "'";
}

std::optional<std::string> NumberDefault(const std::string& number, const std::string& type, TColumnKind kind,
                                         bool yesNo) {
    if (yesNo) return std::strtod(number.c_str(), nullptr) != 0 ? "1" : "0";
    if (IsNumeric(kind)) {
        if (!NumberFits(number, type, kind)) return std::nullopt;
        return number;
    }
    if (kind == TColumnKind::Bytes || kind == TColumnKind::Characters || kind == TColumnKind::Lob)
        return TextLiteral(number, type, kind);
    return std::nullopt;
}

enum class TRegister { None, Timestamp, Date, Time };

// Now(), Date(), Time() and the DB2 forms this translation gives, blanks and case aside.
TRegister RegisterOf(const std::string& text) {
    std::string word = UpperCase(ReplaceAll(text, " ", ""));
    if (word == "NOW()" || word == "CURRENTTIMESTAMP" || word == "CURRENT_TIMESTAMP")
        return TRegister::Timestamp;
    if (word == "DATE()" || word == "CURRENTDATE" || word == "CURRENT_DATE" ||
        word == "TIMESTAMP(CURRENTDATE)")
        return TRegister::Date;
    if (word == "TIME()" || word == "CURRENTTIME" || word == "CURRENT_TIME") return TRegister::Time;
    return TRegister::None;
}

std::optional<std::string> RegisterDefault(TRegister reg, TColumnKind kind) {
    if (reg == TRegister::Timestamp && kind == TColumnKind::Timestamp) return "CURRENT TIMESTAMP";
    if (reg == TRegister::Date && kind == TColumnKind::Date) return "CURRENT DATE";
    // Today at midnight, as Access's Date() gives on a date-and-time column.
    if (reg == TRegister::Date && kind == TColumnKind::Timestamp) return "TIMESTAMP(CURRENT DATE)";
    if (reg == TRegister::Time && kind == TColumnKind::Time) return "CURRENT TIME";
    return std::nullopt;
}

std::optional<int> YesNoWord(const std::string& text) {
    for (const char* word : {"yes", "true", "on"})
        if (SameText(text, word)) return 1;
    for (const char* word : {"no", "false", "off"})
        if (SameText(text, word)) return 0;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> DB2DefaultExpression(const std::string& value, const std::string& type,
                                                bool yesNo) {
    std::string text = Trim(value);
    if (StartsWith(text, "=")) text = Trim(text.substr(1));
    if (text.empty() || SameText(text, "null")) return "";
    TColumnKind kind = KindOf(type);
    if (std::optional<std::string> inner = Unquoted(text)) {
        if (kind == TColumnKind::Bytes || kind == TColumnKind::Characters || kind == TColumnKind::Lob)
            return TextLiteral(*inner, type, kind);
        if (std::optional<std::string> number = NumberLiteral(Trim(*inner)))
            return NumberDefault(*number, type, kind, yesNo);
        return std::nullopt;
    }
    if (std::optional<std::string> number = NumberLiteral(text))
        return NumberDefault(*number, type, kind, yesNo);
    if (std::optional<int> flag = YesNoWord(text))
        return IsNumeric(kind) ? std::optional<std::string>(std::to_string(*flag)) : std::nullopt;
    if (TRegister reg = RegisterOf(text); reg != TRegister::None) return RegisterDefault(reg, kind);
    return std::nullopt;
}
