/*
 * Converts text between UTF-8 and the forms Jet files store: UTF-16LE units, the compressed form
 * that switches between single bytes and two-byte units, and Jet3 code page bytes through iconv.
 * Invalid UTF-8 input throws an EError.
 */
#include "platform/access/jet/UJetText.h"

#include <iconv.h>

#include <cerrno>

#include "platform/os/UErrors.h"
#include "platform/os/UUtf16.h"

namespace {

// The lead byte gives the number of continuation bytes (110xxxxx one, 1110xxxx two, 11110xxx
// three). A stray continuation byte, a sequence cut short by the end of the text or a byte not of
// the form 10xxxxxx throws.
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

// Code points from U+10000 become surrogate pairs: U+1F600 less 0x10000 is 0xF600, giving 0xD83D
// then 0xDE00. Each unit is written low byte first.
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

std::string Ucs2ToUtf8(const std::uint8_t* data, std::size_t size) {
    std::string out;
    out.reserve(size / 2);
    AppendUtf16LeToUtf8(data, size / 2, out);
    return out;
}

// Compressed text: single bytes stand for characters below 256; a zero byte switches between
// single bytes and plain two-byte units.
void JetTextToUtf8(const std::uint8_t* data, std::size_t size, std::string& out) {
    out.clear();
    // Without the FF FE mark the bytes are plain UTF-16LE, and an odd last byte is dropped.
    if (size < 2 || data[0] != 0xFF || data[1] != 0xFE) {
        AppendUtf16LeToUtf8(data, size / 2, out);
        return;
    }
    bool compressed = true;
    for (std::size_t i = 2; i < size;) {
        if (data[i] == 0) {
            compressed = !compressed;
            ++i;
        } else if (compressed) {
            AppendUtf8(out, data[i++]);
        } else {
            // Two-byte units run until one whose first byte is zero, which the outer loop then
            // reads as the switch back. Reading stops when fewer than two bytes remain.
            std::size_t start = i;
            while (i + 1 < size && data[i] != 0) i += 2;
            AppendUtf16LeToUtf8(data + start, (i - start) / 2, out);
            if (i + 1 >= size) break;
        }
    }
}

std::string JetTextToUtf8(const std::uint8_t* data, std::size_t size) {
    std::string out;
    JetTextToUtf8(data, size, out);
    return out;
}

TJetCodePage::TJetCodePage(int codePage) {
    // A code page of zero or less means 1252. A name iconv does not know falls back to CP1252
    // before failing.
    iconv_t conv = iconv_open("UTF-8", ("CP" + std::to_string(codePage > 0 ? codePage : 1252)).c_str());
    if (conv == reinterpret_cast<iconv_t>(-1)) conv = iconv_open("UTF-8", "CP1252");
    if (conv == reinterpret_cast<iconv_t>(-1)) throw EError("The system cannot convert Windows-1252 text");
    FConverter = conv;
}

TJetCodePage::~TJetCodePage() {
    iconv_close(static_cast<iconv_t>(FConverter));
}

void TJetCodePage::ToUtf8(const std::uint8_t* data, std::size_t size, std::string& out) {
    auto conv = static_cast<iconv_t>(FConverter);
    // Four output bytes per input byte leave room for any single-byte character. The unused room
    // is cut off at the end.
    out.resize(size * 4);
    char* in = const_cast<char*>(reinterpret_cast<const char*>(data));
    std::size_t inLeft = size, outLeft = out.size();
    char* to = out.data();
    iconv(conv, nullptr, nullptr, nullptr, nullptr);
    // A byte iconv cannot convert is passed over and written as '?', and conversion resumes after
    // it. Running out of room ends the conversion.
    while (inLeft > 0 && iconv(conv, &in, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1)) {
        if (errno == E2BIG) break;
        ++in;
        --inLeft;
        *to++ = '?';
        --outLeft;
    }
    out.resize(out.size() - outLeft);
}
