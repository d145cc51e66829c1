/*
 * Matchers decide whether a column gets a suggested date format. The base answers nothing, and the
 * table matcher sends every question to its table structure's type map and date parser, so it uses
 * the parser that structure's SetDBType last chose.
 */
#include "read/UDateFormatMatcher.h"

#include "read/UTableStruct.h"

std::string TDateFormatMatcher::DetectForColumn(size_t /*column*/, const TSampleRows& /*rows*/) {
    return "";
}

std::string TDateFormatMatcher::SuggestFormat(const std::string& name, size_t column,
                                              const TSampleRows& rows) {
    // The checks run cheapest first; the base matcher stops at IsEnabled.
    if (!IsEnabled() || !IsDateField(name) || !Parser()) return "";
    return DetectForColumn(column, rows);
}

std::vector<std::string> TDateFormatMatcher::FormatChoices() {
    TDateFormatParser* parser = Parser();
    return parser ? parser->DisplayFormats() : std::vector<std::string>();
}

TDateFormatParser* TTableDateFormatMatcher::Parser() {
    return &FTableStruct.DateParser();
}

std::string TTableDateFormatMatcher::DetectForColumn(size_t column, const TSampleRows& rows) {
    return FTableStruct.DateParser().DetectFromSamples(rows, column);
}

bool TTableDateFormatMatcher::IsDateField(const std::string& name) const {
    return FTableStruct.IsDateField(name);
}
