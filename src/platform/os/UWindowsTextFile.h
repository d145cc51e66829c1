#pragma once
// Reading the text files the product is given (session, ini, workspace and SQL files), which may
// come from Windows: decoded by WindowsTextToUtf8, the one place of that rule.
#include <string>
#include <vector>

// The file's bytes; fails with "Cannot open file "<name>": <reason>" or "Cannot read file "<name>":
// <reason>" (a folder: "Is a directory").
std::string ReadFileBytes(const std::string& fileName);
// The whole file as UTF-8 without byte-order mark; fails as ReadFileBytes does.
std::string ReadWindowsTextFile(const std::string& fileName);
// The lines of the text; a line ends at LF or CR LF, and a final line break starts no empty line.
std::vector<std::string> SplitTextLines(const std::string& text);
