/*
 * Tests the date format detector, which maps one text value to a format name from an ordered table
 * of rows, or to "Cannot Detect", and the base parser's sampling of a whole column built on it.
 * The first test pins the table: its length, each row's name, and that each row is the first to
 * match its own sample, so a reordered or added row shows up here. The other tests cover ambiguous
 * and wrapped inputs, local designators and month names, and sample columns with gaps, junk and
 * short rows.
 */
#include "LocaleGuard.h"
#include "TestSupport.h"
#include "parse/UDateFormatDetector.h"
#include "parse/UDateFormatParser.h"

namespace {

// One input text and the format name the detector must return for it.
struct TDetectCase {
    const char* Value;
    const char* Format;
};

// One value for every format, in table order: each must reach its own row past all earlier ones.
const TDetectCase kOnePerRow[] = {
    {"06/MAY/2014:10:20:30 +0800", "dd/mon/yyyy:hh24:mi:ss TZR"},
    {"MAY 06 2014 10:20PM", "mon dd yyyy hh:miAM"},
    {"05/06/2014", "mm/dd/yyyy"},
    {"2014.05.06", "yyyy.mm.dd"},
    {"13/05/2014", "dd/mm/yyyy"},
    {"06.05.2014", "dd.mm.yyyy"},
    {"06-05-2014", "dd-mm-yyyy"},
    {"06 MAY 2014", "dd mon yyyy"},
    {"MAY 06, 2014", "mon dd, yyyy"},
    {"10:20:30", "hh24:mi:ss"},
    {"MAY 06 2014 10:20:30:123PM", "mon dd yyyy hh:mi:ss:fffAM"},
    {"05-13-2014", "mm-dd-yyyy"},
    {"2014/05/06", "yyyy/mm/dd"},
    {"20140506", "yyyymmdd"},
    {"20140506102030", "yyyymmddhh24miss"},
    {"06 MAY 2014 10:20:30:123", "dd mon yyyy hh24:mi:ss:fff"},
    {"10:20:30:123", "hh24:mi:ss:fff"},
    {"10:20:30 PM", "hh24:mi:ss AM"},
    {"2014-05-06 10:20:30", "yyyy-mm-dd hh24:mi:ss"},
    {"2014-05-06 10:20", "yyyy-mm-dd hh24:mi"},
    {"20140506 10:20:30", "yyyymmdd hh24:mi:ss"},
    {"2014-05-06 10:20:30.1", "yyyy-mm-dd hh24:mi:ss.f"},
    {"2014-05-06 10:20:30.12", "yyyy-mm-dd hh24:mi:ss.ff"},
    {"2014-05-06 10:20:30.123", "yyyy-mm-dd hh24:mi:ss.fff"},
    {"2014-05-06T10:20:30.123", "yyyy-mm-ddThh24:mi:ss.fff"},
    {"2014.05.06 10:20:30.123", "yyyy.mm.dd hh24:mi:ss.fff"},
    {"2014 05 06 10:20:30", "yyyy mm dd hh24:mi:ss"},
    {"05/06/14", "mm/dd/yy"},
    {"14.05.06", "yy.mm.dd"},
    {"13/05/14", "dd/mm/yy"},
    {"06.05.45", "dd.mm.yy"},
    {"06-05-14", "dd-mm-yy"},
    {"06 MAY 14", "dd mon yy"},
    {"MAY 06, 14", "mon dd, yy"},
    {"05-13-14", "mm-dd-yy"},
    {"45/05/06", "yy/mm/dd"},
    {"140506", "yymmdd"},
    {"201405", "yyyymm"},
    {"2014-05", "yyyy-mm"},
    {"05/06/14 10:20:30 PM", "mm/dd/yy hh:mi:ss AM"},
    {"2014-05-06", "yyyy-mm-dd"},
    {"06/05/2014 10:20:30", "dd/mm/yyyy hh24:mi:ss"},
    {"05.06.2014 10.20.30", "mm.dd.yyyy hh24.mi.ss"},
    {"2014/05/06 10:20", "yyyy/mm/dd hh24:mi"},
    {"06/05/2014 10:20", "dd/mm/yyyy hh24:mi"},
    {"06-MAY-14", "dd-mon-yy"},
    {"2014/05/06 PM 10:20:30", "yyyy/mm/dd AM hh:mi:ss"},
    {"2014-05-06 PM 10:20:30", "yyyy-mm-dd AM hh:mi:ss"},
    {"2014-05-06-10.20.30.123456", "yyyy-mm-dd-hh24.mi.ss.ffffff"},
    {"2014-05-06 10:20:30.123456", "yyyy-mm-dd hh24:mi:ss.ffffff"},
    {"2014-05-06 10:20:30.1234567", "yyyy-mm-dd hh24:mi:ss.fffffff"},
    {"2014-05-06 10:20:30.123456789", "yyyy-mm-dd hh24:mi:ss.fffffffff"},
    {"2014-05-06 10:20:30.1234567 +08:00", "yyyy-mm-dd hh24:mi:ss.fffffff TZR"},
    {"2014-05-06 10:20:30.123456+08:00", "yyyy-mm-dd hh24:mi:ss.ffffffTZR"},
    {"TUE, 06 MAY 2014", "dy, dd mon yyyy"},
    {"TUE, 06 MAY 2014 10:20:30 +0800", "dy, dd mon yyyy hh24:mi:ss TZR"},
    {"TUE MAY 06 2014 10:20:30 GMT+0800", "dy mon dd yyyy hh24:mi:ss GMTTZR"},
    {"TUE MAY 06 10:20:30 +0800 2014", "dy mon dd hh24:mi:ss TZR yyyy"},
    {"ISODATE(\"2014-05-06T10:20:30.123Z\")", "ISODate"},
    {"2014-05-06 10:20:30+08:00", "yyyy-mm-dd hh24:mi:ssTZR"},
    {"2014-05-06 10:20:30Z", "yyyy-mm-dd hh24:mi:ssZ"},
    {"2014-05-06T10:20:30Z", "yyyy-mm-ddThh24:mi:ssZ"},
    {"2014-05-06T10:20:30.123Z", "yyyy-mm-ddThh24:mi:ss.fffZ"},
    {"2014-05-06T10:20:30.123456Z", "yyyy-mm-ddThh24:mi:ss.ffffffZ"},
    {"2014-05-06T10:20:30.123456", "yyyy-mm-ddThh24:mi:ss.ffffff"},
    {"2014-05-06T10:20:30", "yyyy-mm-ddThh24:mi:ss"},
    {"2014-05-06T10:20:30-05:00", "yyyy-mm-ddThh24:mi:ssTZR"},
    {"2014-05-06T10:20:30.123+08:00", "yyyy-mm-ddThh24:mi:ss.fffTZR"},
    {"06.05.2014.", "dd.mm.yyyy."},
    {"06.05.2014. 10:20:30", "dd.mm.yyyy. hh24:mi:ss"},
    {"06.05.2014 10:20:30", "dd.mm.yyyy hh24:mi:ss"},
    {"2014/05/06 10:20:30", "yyyy/mm/dd hh24:mi:ss"},
    {"05/06/14 10:20:30", "mm/dd/yy hh24:mi:ss"},
    {"14-05-06 10:20", "dd-mm-yy hh24:mi"},
    {"05/06/2014 10:20:30 PM", "mm/dd/yyyy hh:mi:ss AM"},
    {"13/05/2014 10:20:30 PM", "dd/mm/yyyy hh:mi:ss AM"},
    {"05/06/14 10:20 PM", "mm/dd/yy hh:mi AM"},
    {"06/05/2014 10.20", "dd/mm/yyyy hh24.mi"},
    {"2014_05_06_10:20:30", "yyyy_mm_dd_hh24:mi:ss"},
    {"2014_05_06 10:20:30", "yyyy_mm_dd hh24:mi:ss"},
    {"2014_05_06 10_20_30", "yyyy_mm_dd hh24_mi_ss"},
    {"2014:05:06", "yyyy:mm:dd"},
    {"2014:05:06 10:20:30", "yyyy:mm:dd hh24:mi:ss"},
    {"2014:05:06 10:20:30+08:00", "yyyy:mm:dd hh24:mi:ssTZR"},
    {"2014-05-06 10:20:30 UTC", "yyyy-mm-dd hh24:mi:ss UTC"},
    {"0.5", "Excel Time"},
    {"41765", "Excel Date"},
    {"41765.75", "Excel DateTime"},
};

}  // namespace

TEST(DateFormatDetectorTest, EveryRowIsReachedInTableOrder) {
    TDateFormatDetector detector;
    const auto& rows = detector.Rows();
    // The table must hold exactly one sample per detector row, so a new row needs a matching
    // sample at the same position.
    ASSERT_EQ(rows.size(), std::size(kOnePerRow));
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].FormatName, kOnePerRow[i].Format) << "row " << i + 1;
        // Detect returns the first row that fits, so each sample is chosen to fail every earlier
        // row; for example "05-13-2014" puts 13 in the month place of the earlier dd-mm-yyyy row,
        // so only mm-dd-yyyy takes it.
        EXPECT_EQ(detector.Detect(kOnePerRow[i].Value), kOnePerRow[i].Format) << kOnePerRow[i].Value;
    }
}

TEST(DateFormatDetectorTest, AmbiguousAndWrappedValues) {
    TDateFormatDetector detector;
    // Worked case "201513": read as yymmdd its month is 15 and read as yyyymm its month is 13, so
    // no row fits and six digits are too many for a serial.
    const TDetectCase cases[] = {
        {"01/02/2014", "mm/dd/yyyy"},  // month first wins
        {"13/02/2014", "dd/mm/yyyy"},
        {"140506", "yymmdd"},         // before year-month
        {"201513", "Cannot Detect"},  // neither month position fits, too long for a serial
        {"2014", "Excel Date"},
        {"0.5", "Excel Time"},  // before the date-time serial
        {"123456", "Cannot Detect"},
        {"jan 5, 2014", "mon dd, yyyy"},  // upper-cased first
        {"\"2014-05-06\"", "yyyy-mm-dd"},
        {"  '2014-05-06'  ", "yyyy-mm-dd"},
        {"isodate(\"2014-05-06T10:20:30Z\")", "ISODate"},
        {"ISODate garbage", "ISODate"},  // anchored at the start only
        {"2014-05-06t10:20:30z", "yyyy-mm-ddThh24:mi:ssZ"},
        {"2014-05-06 10:20:30+08:00", "yyyy-mm-dd hh24:mi:ssTZR"},
        {"2014-5-6 1:2:3", "yyyy-mm-dd hh24:mi:ss"},
        {"2014-05-06 25:00:00", "Cannot Detect"},
        {"hello", "Cannot Detect"},
        {"", "Cannot Detect"},
    };
    // Likewise "123456" reads month 34 as yymmdd and month 56 as yyyymm, so it also ends as Cannot
    // Detect, while the four digits of "2014" are still taken as an Excel Date serial.
    for (const TDetectCase& c : cases) EXPECT_EQ(detector.Detect(c.Value), c.Format) << c.Value;
}

// Korean designators are words without digits, so they fill the AM/PM position.
TEST(DateFormatDetectorTest, LocalDesignatorsAndMonthNames) {
    TDateFormatDetector detector;
    EXPECT_EQ(detector.Detect("2014-05-06 \xEC\x98\xA4\xED\x9B\x84 01:30:00"), "yyyy-mm-dd AM hh:mi:ss");
    // A non-ASCII month abbreviation is matched as a month name, so the value lands on the dd mon
    // yyyy row.
    EXPECT_EQ(detector.Detect("06 M\xC3\xA4r 2014"), "dd mon yyyy");
}

// DetectFromSamples gives a display format and falls back to the default pattern, while
// DetectFromSamplesRaw gives the detector's own answer; the raw form spells the failure in
// capitals when there are no rows or some row lacks the column.
TEST(DateFormatDetectorTest, SampleColumns) {
    TLocaleGuard locale("C");
    TDateFormatParser base;
    // Each case holds sample rows, the column to read, and the expected display and raw results.
    struct TSampleCase {
        TSampleRows Rows;
        size_t Column;
        const char* Display;
        const char* Raw;
    } cases[] = {
        {{{"x", "2014-05-06"}, {"y", "N/A"}, {"z", ""}}, 1, "yyyy-mm-dd", "Cannot Detect"},
        {{{"2014-05-06"}, {"05/06/2014"}}, 0, "mm/dd/yyyy", "mm/dd/yyyy"},  // the last value decides
        {{{"2014-05-06"}, {"junk"}}, 0, "yyyy-mm-dd hh24:mi:ss", "Cannot Detect"},
        {{{""}, {"n/a"}}, 0, "yyyy-mm-dd hh24:mi:ss", "Cannot Detect"},
        {{{"2014-05-06"}, {""}}, 0, "yyyy-mm-dd", "yyyy-mm-dd"},
        {{}, 0, "yyyy-mm-dd hh24:mi:ss", "CANNOT DETECT"},
        {{{"2014-05-06"}}, 1, "yyyy-mm-dd hh24:mi:ss", "CANNOT DETECT"},
        {{{"a", ""}, {"2014-05-06"}}, 1, "yyyy-mm-dd hh24:mi:ss", "CANNOT DETECT"},  // short rows
    };
    // Empty cells are passed over: "2014-05-06" followed by "" still yields yyyy-mm-dd in both
    // forms, while a trailing "junk" makes the raw result fail and the display fall back to the
    // default.
    for (const TSampleCase& c : cases) {
        EXPECT_EQ(base.DetectFromSamples(c.Rows, c.Column), c.Display) << c.Display;
        EXPECT_EQ(base.DetectFromSamplesRaw(c.Rows, c.Column), c.Raw) << c.Raw;
    }
}
