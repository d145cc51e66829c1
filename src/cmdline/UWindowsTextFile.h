#pragma once
// Text files that may come from Windows (workspace lists, SQL scripts): a byte-order mark selects
// UTF-8 or UTF-16; otherwise valid UTF-8 stays as it is and anything else is read as Windows-1252.
#include <string>
#include <vector>

// The whole file as UTF-8 without byte-order mark; fails with "Cannot open file ..." when unreadable.
std::string ReadWindowsTextFile(const std::string& fileName);
// The lines of the text; a line ends at LF or CR LF, and a final line break starts no empty line.
std::vector<std::string> SplitTextLines(const std::string& text);
// Windows-1252 bytes as UTF-8.
std::string Windows1252ToUtf8(const std::string& bytes);
