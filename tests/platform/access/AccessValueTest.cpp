#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "platform/access/UAccessValue.h"

TEST(AccessDate, DecodesTheRawDayCountIncludingDatesBefore1900) {
    struct Case {
        double Days;
        const char* Expected;
    };
    // Known points of the Access calendar: day 0 is 1899-12-30; a negative day keeps a positive time.
    const Case cases[] = {
        {0.0, "1899-12-30 00:00:00"},          {-1.25, "1899-12-29 06:00:00"},
        {-365.5, "1898-12-30 12:00:00"},       {1.5, "1899-12-31 12:00:00"},
        {60.0, "1900-02-28 00:00:00"},         {61.0, "1900-03-01 00:00:00"},
        {36526.0, "2000-01-01 00:00:00"},      {27293.0, "1974-09-21 00:00:00"},
        {-657434.0, "0100-01-01 00:00:00"},    {2958465.99998843, "9999-12-31 23:59:59"},
        {1.9999999999, "1900-01-01 00:00:00"}, {-1.9999999999, "1899-12-30 00:00:00"},
        {0.000011574, "1899-12-30 00:00:01"},
        {-657434.5, "0100-01-01 12:00:00"},    {-657434.99999, "0100-01-01 23:59:59"},
    };
    for (const auto& c : cases) {
        TDalDateTime dt;
        ASSERT_TRUE(AccessDateToDateTime(c.Days, dt)) << c.Days;
        EXPECT_EQ(DalDateTimeText(dt), c.Expected) << c.Days;
    }
    TDalDateTime dt;
    EXPECT_FALSE(AccessDateToDateTime(3e6, dt));
    EXPECT_FALSE(AccessDateToDateTime(-657435.0, dt));   // 99-12-31
    EXPECT_FALSE(AccessDateToDateTime(2958466.0, dt));   // 10000-01-01
    EXPECT_FALSE(AccessDateToDateTime(2958465.999999999, dt));  // rounds into 10000
    EXPECT_FALSE(AccessDateToDateTime(-1e9, dt));
    EXPECT_FALSE(AccessDateToDateTime(std::numeric_limits<double>::quiet_NaN(), dt));
}

TEST(AccessDate, LiteralDatesRoundTrip) {
    for (TDalDateTime dt : {TDalDateTime{1899, 12, 29, 6, 0, 0, 0}, TDalDateTime{1812, 6, 18, 23, 59, 58, 0},
                            TDalDateTime{2024, 2, 29, 12, 30, 0, 0}}) {
        TDalDateTime back;
        ASSERT_TRUE(AccessDateToDateTime(DateTimeToAccessDate(dt), back));
        EXPECT_EQ(back, dt) << DalDateTimeText(dt);
    }
}

// "<days since 0001-01-01>:<100 ns units since midnight>:7", 19 digits each, as the file holds it.
TEST(AccessExtendedDate, DaysAndTicksWithinYearsOneTo9999) {
    auto raw = [](const std::string& days, const std::string& ticks) {
        std::string pad(19, '0');
        return pad.substr(days.size()) + days + ":" + pad.substr(ticks.size()) + ticks + ":7" + std::string(1, '\0');
    };
    struct Case {
        std::string Raw;
        const char* Expected;  // null: refused
    };
    const Case cases[] = {
        {raw("0", "0"), "0001-01-01 00:00:00.000000000"},
        {raw("737954", "819123456789"), "2021-06-14 22:45:12.345678900"},
        {raw("3652058", "863999999999"), "9999-12-31 23:59:59.999999900"},
        {raw("3652059", "0"), nullptr},             // 10000-01-01
        {raw("1", "864000000000"), nullptr},        // a whole day of ticks
        {raw("12x", "0"), nullptr},
        {raw("1", "0").substr(0, 39), nullptr},     // cut short
    };
    for (const auto& c : cases) {
        TDalDateTime dt;
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.Raw.data());
        bool ok = ExtendedDateToDateTime(bytes, c.Raw.size(), dt);
        EXPECT_EQ(ok, c.Expected != nullptr) << c.Raw;
        if (ok && c.Expected) EXPECT_EQ(DalTimeStampText(dt), c.Expected) << c.Raw;
    }
}

TEST(AccessMoney, ExactTextOfTheScaledInteger) {
    struct Case {
        int64_t Raw;
        const char* Expected;
    };
    const Case cases[] = {{35000, "3.5000"}, {0, "0.0000"}, {-1, "-0.0001"}, {420000, "42.0000"},
                          {INT64_MAX, "922337203685477.5807"}, {INT64_MIN, "-922337203685477.5808"}};
    for (const auto& c : cases) {
        unsigned char raw[8];
        std::memcpy(raw, &c.Raw, 8);
        EXPECT_EQ(MoneyToText(raw), c.Expected) << c.Raw;
    }
}

TEST(AccessDecimal, SignMagnitudeWordsWithScale) {
    auto make = [](bool negative, uint32_t hi, uint32_t mid2, uint32_t mid1, uint32_t lo) {
        std::vector<unsigned char> raw(17);
        raw[0] = negative ? 0x80 : 0;
        uint32_t words[4] = {hi, mid2, mid1, lo};
        for (int w = 0; w < 4; ++w)
            for (int b = 0; b < 4; ++b) raw[1 + w * 4 + b] = static_cast<unsigned char>(words[w] >> (8 * b));
        return raw;
    };
    EXPECT_EQ(NumericToText(make(true, 0, 0, 0, 4).data(), 0), "-4");
    EXPECT_EQ(NumericToText(make(false, 0, 0, 0, 12345).data(), 2), "123.45");
    EXPECT_EQ(NumericToText(make(false, 0, 0, 0, 5).data(), 3), "0.005");
    EXPECT_EQ(NumericToText(make(true, 0, 0, 0, 0).data(), 2), "0.00");
    // 2^64 + 1: the third word counts 2^32 units.
    EXPECT_EQ(NumericToText(make(false, 0, 1, 0, 1).data(), 0), "18446744073709551617");
    EXPECT_EQ(NumericToText(make(false, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF).data(), 10),
              "7922816251426433759.3543950335");
}

// The decimal of a calculated value: reserved, scale, sign, high 32 bits, low 64 bits.
TEST(AccessDecimal, CalculatedValueLayout) {
    auto make = [](int scale, bool negative, uint32_t hi, uint64_t lo) {
        std::vector<unsigned char> raw(16);
        raw[2] = static_cast<unsigned char>(scale);
        raw[3] = negative ? 0x80 : 0;
        std::memcpy(raw.data() + 4, &hi, 4);
        std::memcpy(raw.data() + 8, &lo, 8);
        return raw;
    };
    EXPECT_EQ(OleDecimalToText(make(6, false, 0, 50325000).data()), "50.325000");
    EXPECT_EQ(OleDecimalToText(make(2, true, 0, 5).data()), "-0.05");
    // 2^64 + 1: the high word counts 2^64 units.
    EXPECT_EQ(OleDecimalToText(make(0, false, 1, 1).data()), "18446744073709551617");
}

TEST(AccessText, Utf16AndCompressedUnicode) {
    // The text replaces what the string held before.
    const auto text = [](const unsigned char* raw, size_t len) {
        std::string out = "the previous value";
        JetUnicodeToUtf8(raw, len, out);
        return out;
    };
    const unsigned char plain[] = {'a', 0, 0xE4, 0, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE, 'b', 0, 'c', 0};
    EXPECT_EQ(text(plain, sizeof plain), "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80" "bc");
    const unsigned char compressed[] = {0xFF, 0xFE, 'a', 'b', 0xE4};
    EXPECT_EQ(text(compressed, sizeof compressed), "ab\xC3\xA4");
    // A 0 byte switches to two-byte units and back.
    const unsigned char mixed[] = {0xFF, 0xFE, 'a', 0, 0xAC, 0x20, 0, 'b'};
    EXPECT_EQ(text(mixed, sizeof mixed), "a\xE2\x82\xAC" "b");
    const unsigned char loneSurrogate[] = {0x3D, 0xD8, 'x', 0};
    EXPECT_EQ(text(loneSurrogate, sizeof loneSurrogate), "\xEF\xBF\xBDx");
    // A unit whose low byte is ASCII but whose high byte is not ends a run of ASCII.
    const unsigned char asciiLowByte[] = {'x', 0, 'A', 0x01, 'y', 0};
    EXPECT_EQ(text(asciiLowByte, sizeof asciiLowByte), "x\xC5\x81y");  // U+0141
}

TEST(AccessGuid, MixedEndianText) {
    const unsigned char raw[16] = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                                   0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    EXPECT_EQ(GuidToText(raw), "{00112233-4455-6677-8899-AABBCCDDEEFF}");
}
