/*
 * Tests the date format parsers: the base class and its DB2 and Access subclasses rewrite a date
 * text written in a named format into the form each target expects, resolve the format they
 * actually used, map format names to display and database spellings, and turn text into a
 * date-time value. Each test fixes the locale with a guard, because month names, AM/PM designators
 * and the decimal separator come from it. The last tests cover the free helpers for durations,
 * remaining-time estimates and date placeholders in file names.
 */
#include "LocaleGuard.h"
#include "TestSupport.h"
#include "parse/UAccessDateFormatParser.h"
#include "parse/UDB2DateFormatParser.h"
#include "platform/os/UErrors.h"

namespace {

// One input text, the format it is written in, and the text the parser must return.
struct TTextCase {
    const char* Value;
    const char* Format;
    const char* Expected;
};

// Runs every case through ParseDateText on the same parser and prints value and format on a
// failure.
void CheckParse(TDateFormatParser& parser, const std::vector<TTextCase>& cases) {
    for (const TTextCase& c : cases)
        EXPECT_EQ(parser.ParseDateText(c.Value, c.Format), c.Expected) << c.Value << " / " << c.Format;
}

// kKoreanPM and kKoreanAM hold UTF-8 byte strings that the locale test joins into date values.
const char* const kKoreanPM = "\xEC\x98\xA4\xED\x9B\x84";
const char* const kKoreanAM = "\xEC\x98\xA4\xEC\xA0\x84";

}  // namespace

// DB2 output keeps the value's own layout but drops what DB2 cannot take: the ISO T becomes a
// blank, a trailing Z, a zone offset and an ISODate wrapper go, and month names are lower-cased.
// Excel serials count days, so 41765.75 is 2014-05-06 plus 0.75 of a day, 18:00:00, and serial 1
// maps to 1899-12-31. Empty text stays empty for any format, and text that fits no rule comes back
// unchanged.
TEST(DateFormatParserTest, DB2Values) {
    TLocaleGuard locale("en_US.UTF-8");
    TDB2DateFormatParser parser;
    // Unreadable serials do not throw here: "abc" as Excel Time and "nan" as Excel DateTime both
    // give 00:00:00, unlike the out-of-range serials tested further down.
    CheckParse(
        parser,
        {
            {"", "yyyy-mm-dd hh24:mi:ss", ""},
            {"", "Excel Date", ""},
            {"", "detect per record", ""},
            {"2014-05-06 10:20:30", "yyyy-mm-dd hh24:mi:ss", "2014-05-06 10:20:30"},
            {"2014-05-06 10:20:30", "YYYY-MM-DD HH24:MI:SS", "2014-05-06 10:20:30"},
            {"2014-05-06T10:20:30.123Z", "yyyy-mm-ddThh24:mi:ss.fffZ", "2014-05-06 10:20:30.123"},
            {"2014-05-06T10:20:30.123Z", "YYYY-MM-DDTHH24:MI:SS.FF3Z", "2014-05-06 10:20:30.123"},
            {"ISODate(\"2014-05-06T10:20:30.123Z\")", "ISODate", "2014-05-06 10:20:30.123"},
            {"ISODate(\"2014-05-06T10:20:30.123+08:00\")", "ISODATE", "2014-05-06 10:20:30.123"},
            {"2014-05-06 10:20:30+08:00", "yyyy-mm-dd hh24:mi:ssTZR", "2014-05-06 10:20:30"},
            // Digits glued to the time are seconds or a fraction, not a zone.
            {"ISODate(\"2014-05-06T10:20:30.123\")", "ISODate", "2014-05-06 10:20:30.123"},
            {"2014-05-06 10:20:30", "yyyy-mm-dd hh24:mi:ssTZR", "2014-05-06 10:20:30"},
            {"06/May/2014:10:20:30 0800", "dd/mon/yyyy:hh24:mi:ss TZR", "06/may/2014:10:20:30"},
            {"2014-05-06 10:20:30.1234567 -0530", "yyyy-mm-dd hh24:mi:ss.fffffff TZR",
             "2014-05-06 10:20:30.1234567"},
            {"06/May/2014:10:20:30 +0800", "dd/mon/yyyy:hh24:mi:ss TZR", "06/may/2014:10:20:30"},
            {"Tue May 06 2014 10:20:30 GMT+0800", "dy mon dd yyyy hh24:mi:ss GMTTZR",
             "Tue may 06 2014 10:20:30"},
            // The zone goes and the year after it stays.
            {"Tue May 06 10:20:30 +0800 2014", "dy mon dd hh24:mi:ss TZR yyyy", "Tue may 06 10:20:30 2014"},
            {"Tue May 06 10:20:30 -05:30 2014", "DY MON DD HH24:MI:SS TZR YYYY", "Tue may 06 10:20:30 2014"},
            {"1", "Excel Date", "1899-12-31"},
            {"41765", "Excel Date", "2014-05-06"},
            {"1.5", "Excel DateTime", "1899-12-31 12:00:00"},
            {"41765.75", "EXCEL DATETIME", "2014-05-06 18:00:00"},
            {"0.25", "Excel Time", "06:00:00"},
            {"abc", "Excel Time", "00:00:00"},
            {"nan", "Excel DateTime", "00:00:00"},
            {"06 May 2014", "dd mon yyyy", "06 may 2014"},
            {"May 06, 2014", "MON DD, YYYY", "may 06, 2014"},
            // An upper-case month or day name keeps its "T"; only the ISO separator becomes a blank.
            {"06-OCT-14", "dd-mon-yy", "06-OCT-14"},
            {"10:20:30 PM", "hh24:mi:ss AM", "10:20:30 PM"},
            {"not a date", "yyyy-mm-dd", "not a date"},
        });
}

// EffectiveFormat reports the format the last ParseDateText call used: DB2 spellings such as FF3
// resolve to the lower-case fff form, "detect per record" resolves to the detected name or Cannot
// Detect, and an unknown name passes through as given.
TEST(DateFormatParserTest, FormatResolution) {
    TLocaleGuard locale("C");
    TDB2DateFormatParser parser;
    const TTextCase cases[] = {
        {"2014-05-06 10:20:30.123", "YYYY-MM-DD HH24:MI:SS.FF3", "yyyy-mm-dd hh24:mi:ss.fff"},
        {"2014-05-06 10:20:30.123", "yyyy-mm-dd hh24:mi:ss.FF3", "yyyy-mm-dd hh24:mi:ss.fff"},
        {"2014-05-06 10:20:30.123", "yyyy-mm-dd hh24:mi:ss.fff", "yyyy-mm-dd hh24:mi:ss.fff"},
        {"2014-05-06T10:20:30Z", "Detect Per Record", "yyyy-mm-ddThh24:mi:ssZ"},
        {"junk", "detect per record", "Cannot Detect"},
        {"2014-05-06", "my own format", "my own format"},
    };
    for (const TTextCase& c : cases) {
        // The returned text is ignored; only the format left behind is checked, so this call must
        // come before EffectiveFormat.
        parser.ParseDateText(c.Value, c.Format);
        EXPECT_EQ(parser.EffectiveFormat(), c.Expected) << c.Format;
    }
    // Detect per record both picks the ISO Z format and rewrites the value with it, dropping the T
    // and the Z.
    EXPECT_EQ(parser.ParseDateText("2014-05-06T10:20:30Z", "detect per record"), "2014-05-06 10:20:30");
}

// Serials too large or too negative for a date throw with the value quoted in the message, rather
// than giving 00:00:00 as unreadable text does.
TEST(DateFormatParserTest, ExcelSerialOutOfRangeFails) {
    TLocaleGuard locale("C");
    TDB2DateFormatParser parser;
    // ErrorOf gives the message of the error the lambda raises, so the exact wording is part of
    // what is tested.
    EXPECT_EQ(ErrorOf([&] { parser.ParseDateText("3000000", "Excel Date"); }),
              "'3000000' is not a valid date and time");
    EXPECT_EQ(ErrorOf([&] { parser.ParseDateText("-700000.5", "Excel DateTime"); }),
              "'-700000.5' is not a valid date and time");
}

// The base parser passes every format through unchanged in both directions. DB2 display
// upper-cases and writes fractions as FF with a digit count, so fffffffff becomes FF9; Access
// display writes hh for hh24 and n for each fraction digit. DB2 database formats also drop the T,
// Z and zone parts, and an Excel or ISODate name maps to the pattern of the value it produces.
TEST(DateFormatParserTest, DisplayAndDatabaseFormats) {
    TLocaleGuard locale("C");
    TDateFormatParser base;
    TDB2DateFormatParser db2;
    TAccessDateFormatParser access;
    // Defaults differ per target: DB2 in capitals, Access with hh in place of hh24.
    EXPECT_EQ(base.DefaultFormat(), "yyyy-mm-dd hh24:mi:ss");
    EXPECT_EQ(db2.DefaultFormat(), "YYYY-MM-DD HH24:MI:SS");
    EXPECT_EQ(access.DefaultFormat(), "yyyy-mm-dd hh:mi:ss");

    struct TFormatCase {
        const char* Format;
        const char* DB2Display;
        const char* AccessDisplay;
        const char* DB2Database;
    } cases[] = {
        {"yyyy-mm-dd hh24:mi:ss.fff", "YYYY-MM-DD HH24:MI:SS.FF3", "yyyy-mm-dd hh:mi:ss.nnn",
         "YYYY-MM-DD HH24:MI:SS.FF3"},
        {"yyyy-mm-ddThh24:mi:ss.fffZ", "YYYY-MM-DDTHH24:MI:SS.FF3Z", "yyyy-mm-ddThh:mi:ss.nnnZ",
         "YYYY-MM-DD HH24:MI:SS.FF3"},
        {"yyyy-mm-dd hh24:mi:ss.fffffffff", "YYYY-MM-DD HH24:MI:SS.FF9", "yyyy-mm-dd hh:mi:ss.nnnnnnnnn",
         "YYYY-MM-DD HH24:MI:SS.FF9"},
        {"ISODate", "ISODATE", "ISODate", "YYYY-MM-DD HH24:MI:SS.FF3"},
        {"Excel Date", "EXCEL DATE", "Excel Date", "YYYY-MM-DD"},
        {"Excel DateTime", "EXCEL DATETIME", "Excel DateTime", "YYYY-MM-DD HH24:MI:SS"},
        {"Excel Time", "EXCEL TIME", "Excel Time", "HH24:MI:SS"},
        {"yyyy-mm-dd hh24:mi:ssTZR", "YYYY-MM-DD HH24:MI:SSTZR", "yyyy-mm-dd hh:mi:ssTZR",
         "YYYY-MM-DD HH24:MI:SS"},
        {"dd/mon/yyyy:hh24:mi:ss TZR", "DD/MON/YYYY:HH24:MI:SS TZR", "dd/mon/yyyy:hh:mi:ss TZR",
         "DD/MON/YYYY:HH24:MI:SS"},
        {"mm/dd/yyyy hh:mi:ss AM", "MM/DD/YYYY HH:MI:SS AM", "mm/dd/yyyy hh:mi:ss AM",
         "MM/DD/YYYY HH:MI:SS AM"},
        {"dd-mon-yy", "DD-MON-YY", "dd-mon-yy", "DD-MON-YY"},
        // The statement builder recognises "auto detect" in any case; it must come through whole.
        {"auto detect", "AUTO DETECT", "auto detect", "AUTO DETECT"},
    };
    // Every format is checked through all five mappings, so a new entry needs all four columns
    // filled.
    for (const TFormatCase& c : cases) {
        EXPECT_EQ(base.ToDisplayFormat(c.Format), c.Format);
        EXPECT_EQ(base.ToDatabaseFormat(c.Format), c.Format);
        EXPECT_EQ(db2.ToDisplayFormat(c.Format), c.DB2Display);
        EXPECT_EQ(access.ToDisplayFormat(c.Format), c.AccessDisplay);
        EXPECT_EQ(db2.ToDatabaseFormat(c.Format), c.DB2Database);
    }

    // The DB2 choice list opens with Auto Detect in mixed case, unlike the upper-cased AUTO DETECT
    // that ToDisplayFormat gives, and ends with the Excel DateTime entry.
    const auto& choices = db2.DisplayFormats();
    ASSERT_FALSE(choices.empty());
    EXPECT_EQ(choices.front(), "Auto Detect");
    EXPECT_EQ(choices[1], "DD/MON/YYYY:HH24:MI:SS TZR");
    EXPECT_EQ(choices.back(), "EXCEL DATETIME");
    // Position 24 of the Access list is fixed, so inserting an earlier entry moves it and fails
    // this check.
    EXPECT_EQ(access.DisplayFormats()[24], "yyyy-mm-dd hh:mi:ss.nnn");
}

// DetectDisplayFormat detects a value and writes the result in the target's spelling, falling back
// to the target's default when nothing matches; an N/A and an empty cell after a date still give
// the date's format.
TEST(DateFormatParserTest, DetectDisplayFormat) {
    TLocaleGuard locale("C");
    TDB2DateFormatParser db2;
    TAccessDateFormatParser access;
    EXPECT_EQ(db2.DetectDisplayFormat("2014-05-06 10:20:30.123"), "YYYY-MM-DD HH24:MI:SS.FF3");
    EXPECT_EQ(access.DetectDisplayFormat("2014-05-06 10:20:30.123"), "yyyy-mm-dd hh:mi:ss.nnn");
    EXPECT_EQ(db2.DetectDisplayFormat("junk"), "YYYY-MM-DD HH24:MI:SS");
    EXPECT_EQ(db2.DetectFromSamples({{"2014-05-06"}, {"N/A"}, {""}}, 0), "YYYY-MM-DD");
    EXPECT_EQ(db2.DetectFromSamples({{"junk"}}, 0), "YYYY-MM-DD HH24:MI:SS");
}

// Two-digit-year forms are reordered year first, so "06/05/14" as dd/mm/yy gives 14-05-06, yet
// "6/5/14" and "6 May 14" stay as given. yyyymm gains day 01, the seven-digit 2014056 is left
// alone, and fractions, zones and day names are dropped from date-times.
TEST(DateFormatParserTest, AccessValues) {
    TLocaleGuard locale("en_US.UTF-8");
    TAccessDateFormatParser parser;
    CheckParse(
        parser,
        {
            {"", "yyyymmdd", ""},
            {"2014.05.06", "yyyy.mm.dd", "2014-05-06"},
            {"06.05.2014", "dd.mm.yyyy", "06-05-2014"},
            {"20140506", "yyyymmdd", "2014-05-06"},
            {"2014056", "yyyymmdd", "2014056"},
            {"201405", "yyyymm", "2014-05-01"},
            {"140506", "yymmdd", "14-05-06"},
            {"06/05/14", "dd/mm/yy", "14-05-06"},
            {"06-05-14", "dd-mm-yy", "14-05-06"},
            {"6/5/14", "dd/mm/yy", "6/5/14"},
            {"14/05/06", "yy/mm/dd", "14-05-06"},
            {"06 May 14", "dd mon yy", "14 may 06"},
            {"6 May 14", "dd mon yy", "6 may 14"},
            {"May 6, 14", "mon dd, yy", "14 may 6"},
            {"2014-05-06T10:20:30.123", "yyyy-mm-ddThh24:mi:ss.fff", "2014-05-06 10:20:30"},
            {"05.06.2014 10.20.30", "mm.dd.yyyy hh24.mi.ss", "05/06/2014 10:20:30"},
            {"06.05.2014 10:20:30", "dd.mm.yyyy hh24:mi:ss", "2014-05-06 10:20:30"},
            {"20140506 10:20:30", "yyyymmdd hh24:mi:ss", "2014-05-06 10:20:30"},
            {"2014_05_06_10:20:30", "yyyy_mm_dd_hh24:mi:ss", "2014-05-06 10:20:30"},
            {"2014_05_06 10:20:30", "yyyy_mm_dd hh24:mi:ss", "2014-05-06 10:20:30"},
            {"2014_05_06 10_20_30", "yyyy_mm_dd hh24_mi_ss", "2014-05-06 10:20:30"},
            {"2014-05-06-10.20.30.123456", "yyyy-mm-dd-hh24.mi.ss.ffffff", "2014-05-06 10.20.30"},
            {"2014-05-06 10.20.30.12", "yyyy-mm-dd hh24.mi.ss.ff", "2014-05-06 10.20.30"},
            {"2014.05.06 10:20:30.123", "yyyy.mm.dd hh24:mi:ss.fff", "2014-05-06 10:20:30"},
            {"20140506102030", "yyyymmddhh24miss", "2014-05-06 10:20:30"},
            {"06.05.2014.", "dd.mm.yyyy.", "2014-05-06"},
            {"06.05.2014. 10:20:30", "dd.mm.yyyy. hh24:mi:ss", "2014-05-06 10:20:30"},
            {"2014:05:06", "yyyy:mm:dd", "2014-05-06"},
            {"2014:05:06 10:20:30", "yyyy:mm:dd hh24:mi:ss", "2014-05-06 10:20:30"},
            {"2014:05:06 10:20:30+08:00", "yyyy:mm:dd hh24:mi:ssTZR", "2014-05-06 10:20:30"},
            {"06/May/2014:10:20:30 +0800", "dd/mon/yyyy:hh24:mi:ss TZR", "06/may/2014 10:20:30"},
            {"2014-05-06 10:20:30 UTC", "yyyy-mm-dd hh24:mi:ss UTC", "2014-05-06 10:20:30"},
            {"Tue May 06 10:20:30 +0800 2014", "dy mon dd hh24:mi:ss TZR yyyy", "may 06 2014 10:20:30"},
            {"Tue, 06 May 2014", "dy, dd mon yyyy", "06 may 2014"},
            {"Tue, 06 May 2014 10:20:30 +0800", "dy, dd mon yyyy hh24:mi:ss TZR", "06 may 2014 10:20:30"},
            {"May 06 2014 10:20:30:123PM", "mon dd yyyy hh:mi:ss:fffAM", "may 06 2014 10:20:30PM"},
            {"ISODate(\"2014-05-06T10:20:30.123Z\")", "ISODate", "2014-05-06 10:20:30"},
            {"2014-05-06 10:20:30.1234567", "yyyy-mm-dd hh:mi:ss.nnnnnnn", "2014-05-06 10:20:30"},
            {"41765.75", "Excel DateTime", "2014-05-06 18:00:00"},
        });
}

// A locale whose designators are not "AM"/"PM" (Korean) and one without any (German).
TEST(DateFormatParserTest, LocalDesignatorsAndMonthNames) {
    {
        // Under the Korean locale the local designators are read and written out as PM or AM, both
        // for a named format and for detection per record.
        TLocaleGuard locale("ko_KR.UTF-8");
        TDB2DateFormatParser db2;
        TAccessDateFormatParser access;
        std::string pm = std::string("2014-05-06 ") + kKoreanPM + " 01:30:00";
        std::string am = std::string("2014-05-06 ") + kKoreanAM + " 01:30:00";
        EXPECT_EQ(db2.ParseDateText(pm, "yyyy-mm-dd AM hh:mi:ss"), "2014-05-06 PM 01:30:00");
        EXPECT_EQ(db2.ParseDateText(am, "detect per record"), "2014-05-06 AM 01:30:00");
        EXPECT_EQ(access.ParseDateText(pm, "YYYY-MM-DD AM HH:MI:SS"), "2014-05-06 PM 01:30:00");
        EXPECT_EQ(db2.ParseDateText(pm, "yyyy-mm-dd hh24:mi:ss"), pm);  // the format has no designator
    }
    {
        // The German locale has no designators of its own, yet PM still passes, and German month
        // names come out as lower-case English abbreviations, as "Mai" becomes may.
        TLocaleGuard locale("de_DE.UTF-8");
        TDB2DateFormatParser db2;
        EXPECT_EQ(db2.ParseDateText("2014-05-06 PM 01:30:00", "yyyy-mm-dd AM hh:mi:ss"),
                  "2014-05-06 PM 01:30:00");
        EXPECT_EQ(db2.ParseDateText("06 M\xC3\xA4r 2014", "dd mon yyyy"), "06 mar 2014");
        EXPECT_EQ(db2.ParseDateText("06 Mai 2014", "DD MON YYYY"), "06 may 2014");
        // A decimal comma or point both read as the serial's fraction.
        EXPECT_EQ(db2.ParseDateText("41765,75", "Excel DateTime"), "2014-05-06 18:00:00");
        EXPECT_EQ(db2.ParseDateText("41765.75", "Excel DateTime"), "2014-05-06 18:00:00");
        EXPECT_EQ(db2.ParseDateText("0,25", "Excel Time"), "06:00:00");
    }
}

// ParseDateTime fills year, month, day, hour, minute, second and millisecond in that order.
// Time-only formats get the date 1900-01-01, and a value that does not fit its format, or an
// unknown format, gives 1900-01-01 at midnight rather than an error. PM adds twelve hours except
// at 12, so 01:30 PM is 13:30 and 12:30 PM stays 12:30. Fractions scale to milliseconds: .12 is
// 120, and nine digits keep the first three.
TEST(DateFormatParserTest, ParseDateTime) {
    // Under the German locale "Mai" is read as May while "DEC" still resolves to month 12.
    TLocaleGuard locale("de_DE.UTF-8");
    TDateFormatParser parser;
    struct TDateTimeCase {
        const char* Value;
        const char* Format;
        TDateTime Expected;
    } cases[] = {
        {"06/05/14", "dd/mm/yy", {2014, 5, 6, 0, 0, 0, 0}},
        {"12:30:00 PM", "hh24:mi:ss AM", {1900, 1, 1, 12, 30, 0, 0}},
        {"01:30:00 PM", "hh24:mi:ss AM", {1900, 1, 1, 13, 30, 0, 0}},
        {"2014-05-06 10:20:30.123", "yyyy-mm-dd hh24:mi:ss.fff", {2014, 5, 6, 10, 20, 30, 123}},
        {"2014-05-06 10:20:30.12", "yyyy-mm-dd hh24:mi:ss.ff", {2014, 5, 6, 10, 20, 30, 120}},
        {"2014-05-06 10:20:30.123456789", "yyyy-mm-dd hh24:mi:ss.fffffffff", {2014, 5, 6, 10, 20, 30, 123}},
        {"2014-05-06 10:20:30+08:00", "yyyy-mm-dd hh24:mi:ssTZR", {2014, 5, 6, 10, 20, 30, 0}},
        {"06 Mai 2014", "dd mon yyyy", {2014, 5, 6, 0, 0, 0, 0}},
        {"06 DEC 2014", "dd mon yyyy", {2014, 12, 6, 0, 0, 0, 0}},
        {"2014-05-06T10:20:30Z", "detect per record", {2014, 5, 6, 10, 20, 30, 0}},
        {"2014-05-06 10:20:30", "YYYY-MM-DD HH24:MI:SS", {2014, 5, 6, 10, 20, 30, 0}},
        {"2014-05-06", "dd/mm/yyyy", {1900, 1, 1, 0, 0, 0, 0}},
        {"2014-05-06", "no such format", {1900, 1, 1, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(parser.ParseDateTime(c.Value, c.Format), c.Expected) << c.Value;

    // Only text that fits the format but names an impossible day or time throws: 30 February fails
    // the date encode, and hour 24 the time encode.
    EXPECT_EQ(ErrorOf([&] { parser.ParseDateTime("2014-02-30", "yyyy-mm-dd"); }),
              "Invalid argument to date encode");
    EXPECT_EQ(ErrorOf([&] { parser.ParseDateTime("24:00:00", "hh24:mi:ss"); }),
              "Invalid argument to time encode");
}

// Milliseconds round to whole seconds with ties to even: 500 gives 0, 1500 and 2500 both give 2,
// and 2501 gives 3. 3599500 ms is 3599.5 s, which rounds to 3600 and reads 01:00:00. Hours do not
// wrap at 24, so 360061000 ms shows as 100:01:01, and a negative duration shows as zero.
TEST(DateFormatParserTest, FormatDurationRoundsHalfToEven) {
    const std::pair<int64_t, const char*> cases[] = {
        {0, "00:00:00"},       {499, "00:00:00"},        {500, "00:00:00"},   {1500, "00:00:02"},
        {2500, "00:00:02"},    {2501, "00:00:03"},       {59600, "00:01:00"}, {3599499, "00:59:59"},
        {3599500, "01:00:00"}, {360061000, "100:01:01"}, {-20, "00:00:00"},
    };
    for (const auto& [ms, text] : cases) EXPECT_EQ(FormatDuration(ms), text) << ms;
}

// The estimate scales elapsed time by what remains over what is done: (25, 100, 1000) leaves 75
// parts at 40 ms each, 3000 ms. Nothing done, a zero total or a finished job gives 0.
TEST(DateFormatParserTest, EstimateRemaining) {
    EXPECT_EQ(EstimateRemaining(0, 100, 5000), 0);
    EXPECT_EQ(EstimateRemaining(10, 0, 5000), 0);
    EXPECT_EQ(EstimateRemaining(25, 100, 1000), 3000);
    EXPECT_EQ(EstimateRemaining(100, 100, 1000), 0);
    EXPECT_EQ(EstimateRemaining(1, 3, 1000), 2000);
}

// Placeholders are #-wrapped tokens matched in any case and written zero-padded; an unknown token
// stays as written and a repeated one expands each time. Without a time argument the current time
// is used, so only the year is checked.
TEST(DateFormatParserTest, ExpandDatePlaceholders) {
    TDateTime time{2014, 5, 6, 7, 8, 9, 0};
    EXPECT_EQ(ExpandDatePlaceholders("bad_#YYYY##mm##Dd#_#hh##MI##sS#.csv", time), "bad_20140506_070809.csv");
    EXPECT_EQ(ExpandDatePlaceholders("#yyyy#-#yyyy# #unknown#", time), "2014-2014 #unknown#");
    EXPECT_EQ(ExpandDatePlaceholders("plain.csv"), "plain.csv");
    EXPECT_EQ(ExpandDatePlaceholders("#yyyy#"), std::to_string(Now().Year));
}
