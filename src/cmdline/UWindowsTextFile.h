#pragma once
// Text files that may come from Windows (workspace lists, SQL scripts): a UTF-16 byte-order mark
// selects UTF-16; anything else is read by the Windows text rule (UTF-8 BOM, UTF-8, Windows-1252).
#include <string>
#include <vector>

// The whole file as UTF-8 without byte-order mark; fails with "Cannot open file ..." when unreadable.
std::string ReadWindowsTextFile(const std::string& fileName);
// The lines of the text; a line ends at LF or CR LF, and a final line break starts no empty line.
std::vector<std::string> SplitTextLines(const std::string& text);
