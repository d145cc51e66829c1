#include "cmdline/USqlPasswordMask.h"

#include <regex>

#include "platform/os/UTextUtil.h"

namespace {

const std::regex& PasswordPattern() {
    // A literal: quoted in ' or " (doubled quotes inside), or a run of characters up to a blank or ";".
    static const std::string literal = R"(('(?:[^']|'')*'?|"(?:[^"]|"")*"?|[^\s;]+))";
    static const std::regex pattern(R"((\bUSER\s+\S+\s+USING\s+|\bPASSWORD\b\s*=?\s*))" + literal,
                                    std::regex::icase);
    return pattern;
}

// The literal without its enclosing quotes.
std::string Unquoted(const std::string& literal) {
    if (literal.size() >= 2 && (literal.front() == '\'' || literal.front() == '"') &&
        literal.back() == literal.front())
        return literal.substr(1, literal.size() - 2);
    return literal;
}

}  // namespace

std::string MaskSqlPasswords(const std::string& sql) {
    return std::regex_replace(sql, PasswordPattern(), "$1******");
}

std::string MaskSqlPasswordValues(const std::string& text, const std::string& sql) {
    std::string masked = text;
    for (std::sregex_iterator it(sql.begin(), sql.end(), PasswordPattern()), end; it != end; ++it)
        for (const std::string& value : {(*it)[2].str(), Unquoted((*it)[2].str())})
            if (!value.empty()) masked = ReplaceAll(masked, value, "******");
    return masked;
}
