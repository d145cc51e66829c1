/*
 * Implements Access's text handling on Unicode code points. JetCodePoints decodes UTF-8,
 * JetLowerChar and JetUpperChar map case, and JetUtf8 encodes again. JetCompareText first compares
 * primary weights, where case is folded and accented Latin letters weigh as their base letter.
 * Only when those tie does it compare the lowered code points, so accents break the tie. The
 * SQLite collation "jet" passes its byte ranges straight to JetCompareText.
 */
#include "platform/access/UJetSqlCollation.h"

#include <sqlite3.h>

#include <algorithm>

namespace {

// The base letter of U+00C0..U+017F ('.' where there is none): the primary sort weight.
constexpr std::string_view LatinBase =
    "aaaaaa.ceeeeiiii.nooooo.ouuuuy..aaaaaa.ceeeeiiii.nooooo.ouuuuy.yaaaaaaccccccccddddeeeeeeeeeegggggggghh.."
    "iiiiiiiii."
    "..jjkk.llllll..llnnnnnn...oooooo..rrrrrrsssssssstttt..uuuuuuuuuuuuwwyyyzzzzzz.";

// Punctuation first, then digits, then letters (accented ones with their base letter), then the rest.
uint32_t PrimaryWeight(uint32_t lower) {
    // ASCII punctuation keeps its own code (below 0x1000). Digits go to 0x1000 plus their code,
    // and lowered letters go to 0x2000 plus four times their code, so punctuation < digits <
    // letters.
    if (lower < 128) {
        if (lower >= '0' && lower <= '9') return 0x1000 + lower;
        if (lower >= 'a' && lower <= 'z') return 0x2000 + lower * 4;
        return lower;
    }
    // An accented Latin letter with a base letter gets that letter's exact weight, so "é" and "e"
    // tie on primary weight.
    if (lower >= 0xC0 && lower < 0x180 && LatinBase[lower - 0xC0] != '.')
        return 0x2000 + static_cast<uint32_t>(LatinBase[lower - 0xC0]) * 4;
    // Everything else sorts after all letters (the highest letter weight is 0x2000 + 4 × 'z', well
    // below 0x10000), in code-point order.
    return 0x10000 + lower;
}

// Walks both texts on lowered code points, using weights when primary is set. When one text is a
// prefix of the other, the shorter comes first: "ab" sorts before "abc".
int Compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, bool primary) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        uint32_t x = JetLowerChar(a[i]), y = JetLowerChar(b[i]);
        if (primary) x = PrimaryWeight(x), y = PrimaryWeight(y);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// SQLite collation callback: the lengths are in bytes and the texts are not NUL-terminated, which
// is why explicit sizes are passed.
int Collate(void*, int na, const void* a, int nb, const void* b) {
    return JetCompareText({static_cast<const char*>(a), static_cast<size_t>(na)},
                          {static_cast<const char*>(b), static_cast<size_t>(nb)});
}

}  // namespace

// Decodes leniently: the lead byte gives up to three continuation bytes, and decoding stops early
// at any byte not of the form 10xxxxxx, which then starts the next code point. A stray byte
// becomes a code point with its own value. Example "é" (C3 A9): extra 1, cp = 0xC3 & 0x1F = 0x03,
// then (0x03 << 6) | 0x29 = 0xE9.
std::vector<uint32_t> JetCodePoints(std::string_view s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        uint32_t cp = extra ? c & (0x3F >> extra) : c;
        size_t j = i + 1;
        for (; j < s.size() && j <= i + static_cast<size_t>(extra) &&
               (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80;
             ++j)
            cp = (cp << 6) | (static_cast<unsigned char>(s[j]) & 0x3F);
        out.push_back(cp);
        i = j;
    }
    return out;
}

// Picks one to four bytes by the size of each code point; for well-formed input it reverses
// JetCodePoints.
std::string JetUtf8(const std::vector<uint32_t>& cps) {
    std::string out;
    for (uint32_t c : cps) {
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800)
            out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        else if (c < 0x10000)
            out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                    static_cast<char>(0x80 | (c & 0x3F))};
        else
            out += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                    static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
    return out;
}

uint32_t JetLowerChar(uint32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
    // Latin-1 capitals from 0xC0 to 0xDE move up by 32, except 0xD7, the multiplication sign.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x130) return 'i';
        if (c == 0x178) return 0xFF;
        // In these two Latin Extended-A runs the capitals sit at odd code points; in the rest of
        // the block they sit at even ones (the line below). 0x130 lowers to plain 'i' and 0x178 to
        // 0xFF.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c % 2 ? c + 1 : c;
        // Characters with no case partner map to themselves.
        if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        return c % 2 ? c : c + 1;
    }
    // Greek capitals move up by 32, skipping the unassigned 0x3A2; the accented capitals need
    // their own offsets below.
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 37;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 63;
    // Cyrillic А..Я move up by 32, and the 0x400..0x40F series moves up by 80 into 0x450..0x45F.
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

// Mirrors JetLowerChar. 0xFF uppercases to 0x178, the dotless 0x131 to 'I', and the final sigma
// 0x3C2 to 0x3A3, like the ordinary sigma.
uint32_t JetUpperChar(uint32_t c) {
    if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 32 : c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x131) return 'I';
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c % 2 ? c : c - 1;
        if (c == 0x130 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        return c % 2 ? c - 1 : c;
    }
    if (c >= 0x3B1 && c <= 0x3C9) return c == 0x3C2 ? 0x3A3 : c - 32;
    if (c == 0x3AC) return 0x386;
    if (c >= 0x3AD && c <= 0x3AF) return c - 37;
    if (c == 0x3CC) return 0x38C;
    if (c == 0x3CD || c == 0x3CE) return c - 63;
    if (c >= 0x430 && c <= 0x44F) return c - 32;
    if (c >= 0x450 && c <= 0x45F) return c - 80;
    return c;
}

std::string JetUpper(std::string_view s) {
    auto cps = JetCodePoints(s);
    for (auto& c : cps) c = JetUpperChar(c);
    return JetUtf8(cps);
}

std::string JetLower(std::string_view s) {
    auto cps = JetCodePoints(s);
    for (auto& c : cps) c = JetLowerChar(c);
    return JetUtf8(cps);
}

// The fast path compares ASCII bytes by primary weight alone. This is enough because lowered ASCII
// characters all have different weights, so a secondary pass could not separate them.
int JetCompareText(std::string_view a, std::string_view b) {
    // ASCII texts, the common case, without decoding.
    size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    // Stops at the first byte that has the high bit set in either text; only the rest from there
    // is decoded.
    for (; i < n && !((a[i] | b[i]) & 0x80); ++i) {
        uint32_t x = PrimaryWeight(JetLowerChar(static_cast<unsigned char>(a[i])));
        uint32_t y = PrimaryWeight(JetLowerChar(static_cast<unsigned char>(b[i])));
        if (x != y) return x < y ? -1 : 1;
    }
    // Equal over the shorter length with no non-ASCII byte met: the shorter text sorts first, and
    // equal lengths compare equal.
    if (i == n) return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
    auto x = JetCodePoints(a.substr(i)), y = JetCodePoints(b.substr(i));
    // "resume" against "résumé" ties on primary weight; the secondary pass then puts 'e' (0x65)
    // before 'é' (0xE9), so "resume" sorts first.
    if (int primary = Compare(x, y, true)) return primary;
    return Compare(x, y, false);  // accents tell apart what letters alone do not
}

void RegisterJetCollation(sqlite3* db) {
    // Registers on the given connection only and passes no user data, so Collate ignores its first
    // parameter.
    sqlite3_create_collation(db, "jet", SQLITE_UTF8, nullptr, Collate);
}
