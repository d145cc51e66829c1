#pragma once
// Access's Format function and the texts CStr and Str make of values. Named formats ("Long Date",
// "Currency", "Yes/No", ...) follow the user's regional settings (TJetRegion); custom formats take date
// parts (d m y h n s q w, AM/PM, A/P, AMPM), number pictures of up to four sections (0 # . , % E) and
// text placeholders (@ & < > !).
#include <string>

#include "platform/dal/UDalTypes.h"

std::string JetFormatDate(const TDalDateTime& value, const std::string& format);
// A number; a date format shows it as the date of Access's day count.
std::string JetFormatNumber(double value, const std::string& format);
// A text: through its placeholders, or as the number or date it holds when the format is for those.
std::string JetFormatText(const std::string& value, const std::string& format);
// What Format gives for Null: the last section of a four-section number format or a two-section text
// format; false (Null) for other formats.
bool JetFormatNull(const std::string& format, std::string& out);

// CStr of a date: its short date and long time, each only when the value has it.
std::string JetDateText(const TDalDateTime& value);
// CStr and Str of a number: at most 15 significant digits, "1E+20" beyond them.
std::string JetNumberText(double value, char decimalSeparator);
