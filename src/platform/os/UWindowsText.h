#pragma once
// Text files written on Windows: a UTF-8 BOM means UTF-8, other valid UTF-8 is UTF-8, anything
// else is Windows-1252 (the ANSI code page of the Windows peers).
#include <string>

bool IsValidUtf8(const std::string& text);
// The file's text as UTF-8, without a BOM.
std::string WindowsTextToUtf8(std::string text);
