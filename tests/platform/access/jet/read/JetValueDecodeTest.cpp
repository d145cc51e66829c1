// Stored bytes of each column kind decoded into values: exact decimals, text forms, dates.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/access/jet/UJetTableDef.h"
#include "platform/access/jet/UJetValueCodec.h"
#include "platform/os/UErrors.h"

namespace {

TJetField Decode(TJetType type, const std::vector<unsigned char>& raw, int scale = 0,
                 bool calculated = false) {
    TJetColumn c;
    c.Name = "c";
    c.Type = type;
    c.Scale = static_cast<std::uint8_t>(scale);
    c.Calculated = calculated;
    TJetField f;
    f.Data = "the previous value";  // a decode replaces what the field held
    DecodeField(c, raw.data(), raw.size(), nullptr, f);
    return f;
}

std::vector<unsigned char> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

template <typename T>
std::vector<unsigned char> Raw(T value) {
    std::vector<unsigned char> raw(sizeof value);
    std::memcpy(raw.data(), &value, sizeof value);
    return raw;
}

}  // namespace

TEST(JetValueDecode, CurrencyIsExactTextOfTheScaledInteger) {
    struct Case {
        std::int64_t Raw;
        const char* Expected;
    };
    const Case cases[] = {{35000, "3.5000"},
                          {0, "0.0000"},
                          {-1, "-0.0001"},
                          {420000, "42.0000"},
                          {INT64_MAX, "922337203685477.5807"},
                          {INT64_MIN, "-922337203685477.5808"}};
    for (const auto& c : cases) {
        TJetField f = Decode(TJetType::Currency, Raw(c.Raw));
        EXPECT_EQ(f.Kind, TJetValueKind::Decimal);
        EXPECT_EQ(f.Data, c.Expected) << c.Raw;
    }
}

TEST(JetValueDecode, DecimalSignMagnitudeWordsWithScale) {
    auto make = [](bool negative, std::uint32_t hi, std::uint32_t mid2, std::uint32_t mid1,
                   std::uint32_t lo) {
        std::vector<unsigned char> raw(17);
        raw[0] = negative ? 0x80 : 0;
        std::uint32_t words[4] = {hi, mid2, mid1, lo};
        for (int w = 0; w < 4; ++w)
            for (int b = 0; b < 4; ++b) raw[1 + w * 4 + b] = static_cast<unsigned char>(words[w] >> (8 * b));
        return raw;
    };
    EXPECT_EQ(Decode(TJetType::Decimal, make(true, 0, 0, 0, 4)).Data, "-4");
    EXPECT_EQ(Decode(TJetType::Decimal, make(false, 0, 0, 0, 12345), 2).Data, "123.45");
    EXPECT_EQ(Decode(TJetType::Decimal, make(false, 0, 0, 0, 5), 3).Data, "0.005");
    EXPECT_EQ(Decode(TJetType::Decimal, make(true, 0, 0, 0, 0), 2).Data, "0.00");
    // 2^64 + 1: the third word counts 2^32 units.
    EXPECT_EQ(Decode(TJetType::Decimal, make(false, 0, 1, 0, 1)).Data, "18446744073709551617");
    EXPECT_EQ(Decode(TJetType::Decimal, make(false, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF), 10).Data,
              "7922816251426433759.3543950335");
}

// The decimal of a calculated value: reserved, scale, sign, high 32 bits, low 64 bits.
TEST(JetValueDecode, CalculatedDecimalLayout) {
    auto make = [](int scale, bool negative, std::uint32_t hi, std::uint64_t lo) {
        std::vector<unsigned char> raw(16);
        raw[2] = static_cast<unsigned char>(scale);
        raw[3] = negative ? 0x80 : 0;
        std::memcpy(raw.data() + 4, &hi, 4);
        std::memcpy(raw.data() + 8, &lo, 8);
        return raw;
    };
    EXPECT_EQ(Decode(TJetType::Decimal, make(6, false, 0, 50325000), 0, true).Data, "50.325000");
    EXPECT_EQ(Decode(TJetType::Decimal, make(2, true, 0, 5), 0, true).Data, "-0.05");
    // 2^64 + 1: the high word counts 2^64 units.
    EXPECT_EQ(Decode(TJetType::Decimal, make(0, false, 1, 1), 0, true).Data, "18446744073709551617");
    EXPECT_THROW(Decode(TJetType::Decimal, make(29, false, 0, 1), 0, true), EError);  // scale past 28
}

TEST(JetValueDecode, Utf16AndCompressedText) {
    struct Case {
        std::vector<unsigned char> Raw;
        std::string Expected;
    };
    const Case cases[] = {
        {{'a', 0, 0xE4, 0, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE, 'b', 0, 'c', 0},
         "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"
         "bc"},
        {{0xFF, 0xFE, 'a', 'b', 0xE4}, "ab\xC3\xA4"},
        // A 0 byte switches to two-byte units and back.
        {{0xFF, 0xFE, 'a', 0, 0xAC, 0x20, 0, 'b'},
         "a\xE2\x82\xAC"
         "b"},
        // A lone surrogate is no character: never invalid UTF-8, compressed or not.
        {{0x3D, 0xD8, 'x', 0}, "\xEF\xBF\xBDx"},
        {{0xFF, 0xFE, 0, 0x3D, 0xD8, 0, 'x'}, "\xEF\xBF\xBDx"},
        // A unit whose low byte is ASCII but whose high byte is not ends a run of ASCII.
        {{'x', 0, 'A', 0x01, 'y', 0}, "x\xC5\x81y"},  // U+0141
    };
    for (const auto& c : cases) {
        TJetField f = Decode(TJetType::Text, c.Raw);
        EXPECT_EQ(f.Kind, TJetValueKind::Text);
        EXPECT_EQ(f.Data, c.Expected);
    }
}

TEST(JetValueDecode, GuidIsMixedEndianText) {
    TJetField f = Decode(TJetType::Guid, {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66, 0x88, 0x99, 0xAA,
                                          0xBB, 0xCC, 0xDD, 0xEE, 0xFF});
    EXPECT_EQ(f.Data, "{00112233-4455-6677-8899-AABBCCDDEEFF}");
}

// "<days since 0001-01-01>:<100 ns units since midnight>:7", 19 digits each, as the file holds it;
// a value that is no date goes on as its text.
TEST(JetValueDecode, ExtendedDateWithinYearsOneTo9999) {
    auto raw = [](const std::string& days, const std::string& ticks) {
        std::string pad(19, '0');
        return pad.substr(days.size()) + days + ":" + pad.substr(ticks.size()) + ticks + ":7" +
               std::string(1, '\0');
    };
    struct Case {
        std::string Raw;
        const char* Expected;  // "y-m-d h:m:s.ns"; null: not a date
    };
    const Case cases[] = {
        {raw("0", "0"), "1-1-1 0:0:0.0"},
        {raw("737954", "819123456789"), "2021-6-14 22:45:12.345678900"},
        {raw("3652058", "863999999999"), "9999-12-31 23:59:59.999999900"},
        {raw("3652059", "0"), nullptr},       // 10000-01-01
        {raw("1", "864000000000"), nullptr},  // a whole day of ticks
        {raw("12x", "0"), nullptr},
        {raw("1", "0").substr(0, 39), nullptr},  // cut short
    };
    for (const auto& c : cases) {
        TJetField f = Decode(TJetType::DateTimeExtended, Bytes(c.Raw));
        if (!c.Expected) {
            EXPECT_EQ(f.Kind, TJetValueKind::Text) << c.Raw;
            continue;
        }
        ASSERT_EQ(f.Kind, TJetValueKind::DateTime) << c.Raw;
        const TJetDateTime& d = f.Date;
        char text[64];
        std::snprintf(text, sizeof text, "%d-%d-%d %d:%d:%d.%d", d.Year, d.Month, d.Day, d.Hour, d.Minute,
                      d.Second, d.Nanosecond);
        EXPECT_STREQ(text, c.Expected) << c.Raw;
    }
}
