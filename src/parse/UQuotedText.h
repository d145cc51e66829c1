#pragma once
// Removing one pair of enclosing quotes from a value, as the parsers accept quoted source values.
#include <string>

// 'it''s' -> it's: when the text starts and ends with the quote, the enclosing pair goes and every
// doubled quote inside becomes one; any other text comes back unchanged.
std::string DequoteText(const std::string& text, char quote);
