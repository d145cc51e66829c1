/*
 * Reads and writes 16- and 32-bit little-endian integers at a byte pointer or at the end of a byte
 * vector, appends one byte vector to another, and packs a page number and a row number into one
 * 32-bit row pointer and unpacks them.
 */
#pragma once
// Little-endian field access inside Jet pages. Internal to the Jet writer.
#include <cstdint>
#include <cstring>
#include <vector>

inline std::uint16_t Get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t Get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
// Only the low 16 bits of v are stored. Put32 and Append32 rely on this when they pass v >> 16 for
// the upper half.
inline void Put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void Put32(std::uint8_t* p, std::uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}
inline void Append16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Append32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    Append16(b, v);
    Append16(b, v >> 16);
}

inline void AppendBytes(std::vector<std::uint8_t>& b, const std::vector<std::uint8_t>& more) {
    // Returning early on an empty vector means &b[at] is never taken when at equals the new size.
    if (more.empty()) return;
    std::size_t at = b.size();
    b.resize(at + more.size());
    std::memcpy(&b[at], more.data(), more.size());
}

// A row address: page in the upper 24 bits, row number in the low 8.
inline std::uint32_t RowPointer(std::uint32_t page, std::uint32_t row) {
    // Neither part is masked, so page must fit in 24 bits and row in 8. Example: page 3, row 5
    // gives 0x305, and PointerPage and PointerRow give back 3 and 5.
    return (page << 8) | row;
}
inline std::uint32_t PointerPage(std::uint32_t ptr) {
    return ptr >> 8;
}
inline std::uint32_t PointerRow(std::uint32_t ptr) {
    return ptr & 0xFF;
}
