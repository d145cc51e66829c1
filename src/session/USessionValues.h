#pragma once
// The value encodings of session files: delimited lists, "-1"/"0" truth values of map strings,
// SQL text on one line.
#include <string>
#include <vector>

// Items joined with ","; an item holding a blank, a comma or a double quote is enclosed in double
// quotes with inner quotes doubled.
std::string JoinDelimited(const std::vector<std::string>& items);
// The reverse of JoinDelimited; an empty text gives no items.
std::vector<std::string> SplitDelimited(const std::string& text);

const char* MapBoolText(bool value);
// A number is true when not 0; "True"/"False" in any case; anything else fails with
// "'%s' is not a valid boolean value".
bool MapTextToBool(const std::string& text);
// A whole number, else "'%s' is not a valid integer value".
int TextToInt(const std::string& text);

// Every line break (CR LF, CR or LF) becomes "{<br>}", and back.
std::string SqlToValue(const std::string& sql);
std::string ValueToSql(const std::string& value);

// Text lists joined and compared as the session files hold them.
std::string JoinText(const std::vector<std::string>& items, const std::string& separator);
