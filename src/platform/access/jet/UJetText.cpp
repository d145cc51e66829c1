#include "platform/access/jet/UJetText.h"

#include "platform/os/UErrors.h"
#include "platform/os/UUtf16.h"

namespace {

std::vector<char32_t> DecodeUtf8(const std::string& s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + extra > s.size() - 1) throw EError("Invalid UTF-8 text");
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) throw EError("Invalid UTF-8 text");
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> Utf8ToUcs2(const std::string& text) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size() * 2);
    auto unit = [&](char32_t u) {
        out.push_back(static_cast<std::uint8_t>(u));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    };
    for (char32_t cp : DecodeUtf8(text)) {
        if (cp >= 0x10000) {
            cp -= 0x10000;
            unit(0xD800 + (cp >> 10));
            unit(0xDC00 + (cp & 0x3FF));
        } else {
            unit(cp);
        }
    }
    return out;
}

std::size_t Ucs2Length(const std::string& text) { return Utf8ToUcs2(text).size() / 2; }

std::string Ucs2ToUtf8(const std::uint8_t* data, std::size_t size) {
    std::string out;
    out.reserve(size / 2);
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        char32_t u = data[i] | (data[i + 1] << 8);
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < size) {
            char32_t lo = data[i + 2] | (data[i + 3] << 8);
            if (lo >= 0xDC00 && lo < 0xE000) {
                u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                i += 2;
            }
        }
        AppendUtf8(out, u);
    }
    return out;
}

// Compressed text: single bytes stand for characters below 256; a zero byte switches between
// single bytes and plain two-byte units.
std::string JetTextToUtf8(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || data[0] != 0xFF || data[1] != 0xFE) return Ucs2ToUtf8(data, size);
    std::vector<std::uint8_t> units;
    bool compressed = true;
    for (std::size_t i = 2; i < size;) {
        if (data[i] == 0) {
            compressed = !compressed;
            ++i;
        } else if (compressed) {
            units.push_back(data[i++]);
            units.push_back(0);
        } else if (i + 1 < size) {
            units.push_back(data[i]);
            units.push_back(data[i + 1]);
            i += 2;
        } else {
            break;
        }
    }
    return Ucs2ToUtf8(units.data(), units.size());
}
