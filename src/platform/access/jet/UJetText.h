#pragma once
// UTF-8 and the UCS-2 (UTF-16LE) text of Jet4 files, including its compressed form. Internal to
// the Jet writer.
#include <cstdint>
#include <string>
#include <vector>

std::vector<std::uint8_t> Utf8ToUcs2(const std::string& text);
std::string Ucs2ToUtf8(const std::uint8_t* data, std::size_t size);
// Text column bytes as stored: plain UCS-2, or compressed when they start with FF FE.
std::string JetTextToUtf8(const std::uint8_t* data, std::size_t size);
// Characters (UTF-16 code units) a UTF-8 text takes.
std::size_t Ucs2Length(const std::string& text);
