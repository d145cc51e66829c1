/*
 * Tests the number format parser, which classifies a text as one of the TNumberFormat kinds and
 * converts it to plain number text in two modes named SQL and DB. Results depend on the locale's
 * decimal separator, which the parser takes when it is constructed.
 */
#include "LocaleGuard.h"
#include "TestSupport.h"
#include "parse/UNumberFormatParser.h"
#include "platform/os/UErrors.h"

namespace {

// Input text, the kind it must be detected as, and its SQL and DB conversions.
struct TNumberCase {
    const char* Text;
    TNumberFormat Format;
    const char* Sql;
    const char* DB;
};

// Converts with the detected kind rather than the expected one, so a wrong detection also shows in
// the conversion checks; kinds are compared by name so failures print readably.
void CheckCases(const std::vector<TNumberCase>& cases) {
    TNumberFormatParser parser;
    for (const TNumberCase& c : cases) {
        TNumberFormat format = parser.DetectNumberFormat(c.Text);
        EXPECT_EQ(NumberFormatName(format), NumberFormatName(c.Format)) << c.Text;
        EXPECT_EQ(parser.ConvertNumber(c.Text, format, "SQL"), c.Sql) << c.Text;
        EXPECT_EQ(parser.ConvertNumber(c.Text, format, "DB"), c.DB) << c.Text;
    }
}

}  // namespace

// With a decimal point, a comma between groups of three digits is a thousands mark and is removed,
// and a trailing minus makes the number negative. Lower-case cafe is not taken as hex, and sixteen
// hex digits wrap as a signed 64-bit value, all F giving -1. Quotes and outer blanks are stripped,
// NumberInt is recognised only in its capitalised spelling, and a dollar value keeps its commas.
TEST(NumberFormatParserTest, PointDecimalLocale) {
    TLocaleGuard locale("en_US.UTF-8");
    CheckCases({
        {"1.234,56", nfNethedland, "1234.56", "1234.56"},
        {"1.234,56-", nfNethedland, "-1234.56", "-1234.56"},
        {"123-", nfNethedland, "-123", "-123"},
        {"0,125", nfNethedland, "0.125", "0.125"},
        {"1,234", nfNormal, "1234", "1234"},
        {"1,234,567", nfNormal, "1234567", "1234567"},
        {"12.5", nfNormal, "12.5", "12.5"},
        {"1,", nfNormal, "1", "1"},
        {"", nfNormal, "", ""},
        {"  YES ", nfBoolean, "1", "1"},
        {"False", nfBoolean, "0", "0"},
        {"是", nfBoolean, "1", "1"},
        {"否", nfBoolean, "0", "0"},
        {"1A", nfHex, "26", "26"},
        {"CAFE", nfHex, "51966", "51966"},
        {"cafe", nfNormal, "cafe", "cafe"},
        {"123", nfNormal, "123", "123"},
        {"7FFFFFFFFFFFFFFF", nfHex, "9223372036854775807", "9223372036854775807"},
        {"FFFFFFFFFFFFFFFF", nfHex, "-1", "-1"},
        {"US$12.50", nfDollar, "12.50", "12.50"},
        {"$1,200", nfDollar, "1,200", "1,200"},
        {"NumberLong(42)", nfNumberLong, "42", "42"},
        {" NumberInt(7) ", nfNumberInt, "7", "7"},
        {"numberint(7)", nfNormal, "numberint(7)", "numberint(7)"},
        {"'42'", nfNormal, "42", "42"},
        {"\"4,5\"", nfNethedland, "4.5", "4.5"},
        {"' 42 '", nfNormal, "42", "42"},
    });
}

// With a decimal comma, three digits after the comma are decimals, and DB mode keeps the comma.
TEST(NumberFormatParserTest, CommaDecimalLocale) {
    // For example "1,234" is one point two three four here, so SQL writes 1.234 while DB keeps
    // 1,234.
    TLocaleGuard locale("de_DE.UTF-8");
    CheckCases({
        {"1,234", nfNethedland, "1.234", "1,234"},
        {"1.234,56", nfNethedland, "1234.56", "1.234,56"},
        {"1,234,567", nfNormal, "1234567", "1,234,567"},
        {"1.5", nfNormal, "1.5", "1,5"},
        {"1A", nfHex, "26", "26"},
        {"yes", nfBoolean, "1", "1"},
    });
}

// The separator is read when the parser is built: the checks run after the guard's block has
// closed and still see the comma.
TEST(NumberFormatParserTest, SeparatorIsTakenAtCreation) {
    std::unique_ptr<TNumberFormatParser> parser;
    {
        TLocaleGuard locale("de_DE.UTF-8");
        parser = std::make_unique<TNumberFormatParser>();
    }
    EXPECT_EQ(parser->DecimalSeparator, ',');
    EXPECT_EQ(parser->DetectNumberFormat("1,234"), nfNethedland);
}

// Seventeen hex digits pass detection but exceed 64 bits, so conversion throws EError instead of
// wrapping.
TEST(NumberFormatParserTest, HexBeyondSixtyFourBitsFails) {
    TLocaleGuard locale("C");
    TNumberFormatParser parser;
    ASSERT_EQ(parser.DetectNumberFormat("1FFFFFFFFFFFFFFFF"), nfHex);
    EXPECT_THROW(parser.ConvertNumber("1FFFFFFFFFFFFFFFF", nfHex, "SQL"), EError);
}
