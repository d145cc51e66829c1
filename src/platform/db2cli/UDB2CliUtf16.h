#pragma once
// UTF-8 <-> UTF-16 for text that travels through the CLI's wide ("W") buffers.
#include <string>

// Malformed UTF-8 becomes U+FFFD.
std::u16string Utf8ToUtf16(const std::string& text);
// UTF-16 code units in native byte order, as the driver wrote them; a lone surrogate becomes U+FFFD.
std::string Utf16BytesToUtf8(const std::string& bytes);
