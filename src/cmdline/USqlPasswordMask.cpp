#include "cmdline/USqlPasswordMask.h"

#include <regex>

std::string MaskSqlPasswords(const std::string& sql) {
    // A literal: quoted in ' or " (doubled quotes inside), or a run of characters up to a blank or ";".
    static const std::string literal = R"(('(?:[^']|'')*'?|"(?:[^"]|"")*"?|[^\s;]+))";
    static const std::regex pattern(R"((\bUSER\s+\S+\s+USING\s+|\bPASSWORD\b\s*=?\s*))" + literal,
                                    std::regex::icase);
    return std::regex_replace(sql, pattern, "$1******");
}
