#pragma once
// UTF-8 <-> UTF-16 for text held as UTF-16 by drivers, file formats and stored passwords.
#include <cstddef>
#include <string>

// Malformed UTF-8 becomes U+FFFD.
std::u16string Utf8ToUtf16(const std::string& text);
// A lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const std::u16string& units);
// UTF-16 code units in native byte order, as a driver wrote them.
std::string Utf16BytesToUtf8(const std::string& bytes);
// UTF-16LE code units (as files keep them) appended as UTF-8; a lone surrogate becomes U+FFFD.
void AppendUtf16LeToUtf8(const unsigned char* data, size_t units, std::string& out);
// One code point as UTF-8, appended.
void AppendUtf8(std::string& out, char32_t codePoint);
