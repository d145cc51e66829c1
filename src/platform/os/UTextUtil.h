#pragma once
// Small text helpers shared by every layer (ASCII case rules, trimming, splitting).
#include <string>
#include <string_view>
#include <vector>

std::string LowerCase(std::string_view s);
std::string UpperCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);
bool ContainsText(std::string_view haystack, std::string_view needle);  // case-insensitive
std::string Trim(std::string_view s);
// Trim without a copy: a view into s.
std::string_view TrimView(std::string_view s);
bool StartsWith(std::string_view s, std::string_view prefix);
bool EndsWith(std::string_view s, std::string_view suffix);
std::vector<std::string> SplitString(std::string_view s, char separator);
std::string ReplaceAll(std::string s, std::string_view from, std::string_view to);
// The text as one word for a POSIX shell: in single quotes, each ' written '\''.
std::string ShellQuote(const std::string& text);
// The whole trimmed text as a decimal integer in range, else the fallback.
int StrToIntDef(std::string_view s, int fallback);
// "A number other than 0 or the word True in any case is true, 0 or False is false."
bool StrToBoolDef(std::string_view s, bool fallback);

// UTF-8 counted in characters (code points). A malformed byte counts as one character.
size_t Utf8Length(std::string_view s);
// The bytes of the first `chars` characters of s (all of s when it is shorter).
size_t Utf8PrefixBytes(std::string_view s, size_t chars);
bool IsValidUtf8(std::string_view s);
// Text from a Windows peer as UTF-8: a UTF-16 byte order mark (little or big endian) means UTF-16,
// a UTF-8 one UTF-8 (the mark is dropped); otherwise valid UTF-8 stays as it is, and anything else
// is Windows-1252, converted.
std::string WindowsTextToUtf8(std::string_view s);
