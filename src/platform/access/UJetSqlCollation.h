#pragma once
// Access's text rules: comparison that ignores case (but not accents), an alphabetic order that puts
// accented letters next to their base letter, and upper/lower case beyond ASCII (Latin, Greek,
// Cyrillic). Registered in SQLite as the collation "jet".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

std::vector<uint32_t> JetCodePoints(std::string_view utf8);
std::string JetUtf8(const std::vector<uint32_t>& codePoints);
uint32_t JetLowerChar(uint32_t c);
uint32_t JetUpperChar(uint32_t c);
std::string JetUpper(std::string_view utf8);
std::string JetLower(std::string_view utf8);
// <0, 0, >0 as Access orders the two texts; 0 for texts that differ only in case.
int JetCompareText(std::string_view a, std::string_view b);

void RegisterJetCollation(sqlite3* db);
