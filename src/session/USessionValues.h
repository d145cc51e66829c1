#pragma once
// The value encodings of session files: delimited lists, "-1"/"0" truth values of map strings,
// SQL text on one line.
#include <string>
#include <vector>

#include "db/UNameValueList.h"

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

// Each entry as a line "\r\n" + name + "=" + value, for the log and for comparing lists as text.
std::string NameValueLines(const TNameValueList& list);

// The first non-empty value among the keys, in order (older key names follow the current one).
std::string ReadFirstOf(const std::string& fileName, const std::string& section,
                        const std::vector<std::string>& keys);

// One table pair of a "Tables To Tables" session.
struct TItemMapItem {
    bool Include = false;
    std::string Source;
    std::string Dest;  // or "To Be Created"
    bool operator==(const TItemMapItem&) const = default;
};

// "TableMaps": entries "-1;source;dest" joined with "|"; older files use "#" when no ";" occurs.
// Only included items are returned. A bad truth value fails with the boolean error.
std::vector<TItemMapItem> ParseTableMaps(const std::string& text);
// Fails, naming the text, when it holds one of the separators a map value cannot keep.
void CheckMapName(const std::string& text, const std::string& separators, const std::string& key);
