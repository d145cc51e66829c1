// Access SQL with Access's meaning: parsing, the text and pattern rules, and queries run on real
// Access files (the fixtures, and small files made with the Jet writer where a fault needs data).
#include <gtest/gtest.h>

#include <filesystem>

#include "DalTestSupport.h"
#include "LocaleGuard.h"
#include "platform/access/UJetSql.h"
#include "platform/access/UJetSqlCollation.h"
#include "platform/access/UJetSqlLexer.h"
#include "platform/access/UJetSqlOperators.h"
#include "platform/dal/UUniMetaData.h"

using Rows = std::vector<std::string>;
using enum TFieldType;

namespace {

// Returns the EUniError message of a query, or "<no error>" when it runs. A caller's find on the
// expected text then fails and shows what happened. Exceptions of other types propagate.
std::string ErrorOfQuery(TUniConnection& c, const std::string& sql) {
    try {
        QueryRows(c, sql);
    } catch (const EUniError& e) {
        return e.what();
    }
    return "<no error>";
}

// Opens the query and reads the result column names in order, without reading any rows.
std::vector<std::string> ColumnNames(TUniConnection& c, const std::string& sql) {
    TUniQuery q(&c);
    q.SetSQL(sql);
    q.Open();
    std::vector<std::string> names;
    for (int i = 0; i < q.FieldCount(); ++i) names.push_back(q.Fields(i).FieldName());
    return names;
}

}  // namespace

// RewriteJetSql is called with a database path alone and no connection. The path appears in the
// message, as the INSERT case shows. Each message is matched as a substring, so most cases check
// only its key part. The cases cover statement kinds that are refused, lexer errors (an open
// bracket, open text, a bad date), parser errors, function name and arity checks, and the ORDER BY
// of a UNION.
TEST(JetSqlParse, RefusesWhatItCannotRunWithTheReason) {
    struct Case {
        const char* Sql;
        const char* Message;
    };
    const Case cases[] = {
        {"insert into t values (1)",
         "Cannot run INSERT on Access database /data/f.mdb: the statement is not supported"},
        {"alter table t add b int", "Cannot run ALTER on Access database"},
        {"select a into t2 from t", "Cannot run SELECT INTO on Access database"},
        {"vacuum", "Cannot run VACUUM"},
        {"select [a from t", "missing ]"},
        {"select 'open from t", "unterminated text"},
        {"select #13/45/2001# from t", "bad date #13/45/2001#"},
        {"select top x * from t", "TOP needs a whole number"},
        {"select a from t where", "expected an expression instead of end of statement"},
        {"select a from t where a = 1 2", "unexpected '2'"},
        {"select a b c from t", "unexpected 'b'"},
        {"transform count(a) select b from t group by b pivot c", "Crosstab queries cannot run here"},
        {"transform count(a) select b from t group by b pivot c in (d)", "PIVOT takes constants only"},
        {"transform count(a) select b from t group by b", "expected pivot instead of end of statement"},
        {"select Foo(a) from t", "Undefined function 'Foo' in expression."},
        {"select Left(a) from t", "Wrong number of arguments used with function in query expression 'Left'"},
        {"select a from t union select b from s order by Len(a)", "must name a column of its first SELECT"},
    };
    for (const auto& c : cases) {
        try {
            RewriteJetSql(c.Sql, "/data/f.mdb");
            ADD_FAILURE() << "no error: " << c.Sql;
        } catch (const EUniError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << c.Sql << ": " << e.what();
        }
    }
}

// Hostile statements fail with a message, without exhausting the stack or taking quadratic time.
TEST(JetSqlParse, HostileInputFailsCleanly) {
    // 100000 nested parentheses, 5000 nested subqueries, a chain of 200001 terms and 50000 stacked
    // NOTs must each end in EUniError.
    const std::string deepParens =
        "select " + std::string(100000, '(') + "1" + std::string(100000, ')') + " from t";
    const std::string deepSubqueries = [] {
        std::string s = "select 1 from t";
        for (int i = 0; i < 5000; ++i) s = "select * from (" + s + ") a";
        return s;
    }();
    std::string longChain = "select 1";
    for (int i = 0; i < 200000; ++i) longChain += "+1";
    std::string nots = "select " + [] {
        std::string s;
        for (int i = 0; i < 50000; ++i) s += "not ";
        return s;
    }() + "1";
    for (const std::string& sql : {deepParens, deepSubqueries, longChain, nots})
        EXPECT_THROW(RewriteJetSql(sql, "f.mdb"), EUniError) << sql.substr(0, 40);
    // "select '" and the closing quote add 9 characters, so this statement is JetSqlMaxLength + 9
    // long.
    EXPECT_THROW(RewriteJetSql("select '" + std::string(JetSqlMaxLength, 'x') + "'", "f.mdb"), EUniError);
    // Within the limits, long but flat statements are fine.
    std::string wide = "select 1";
    // 900 more "+1" make 901 terms and a statement of 8 + 1800 = 1808 characters, which stays
    // within the limits and must parse.
    for (int i = 0; i < 900; ++i) wide += "+1";
    EXPECT_NO_THROW(RewriteJetSql(wide, "f.mdb"));
}

TEST(JetSqlParse, DateLiteralsInAccessForms) {
    struct Case {
        const char* Literal;
        const char* Iso;  // nullptr: not a date
    };
    // A time alone takes the date 1899-12-30, and 12:05:01 AM is hour 0. The two-digit year 94
    // becomes 1994, and numeric dates read month first. So 2/29 of a non-leap year, 31-Jun, month
    // 13, an unknown month name and empty text are all rejected.
    const Case cases[] = {
        {"1/31/2001", "2001-01-31 00:00:00"},
        {"1/31/2001 10:20 PM", "2001-01-31 22:20:00"},
        {"2001-02-03 10:20:30", "2001-02-03 10:20:30"},
        {"10:20 PM", "1899-12-30 22:20:00"},
        {"12:05:01 AM", "1899-12-30 00:05:01"},
        {"04-Aug-1994", "1994-08-04 00:00:00"},
        {"August 4, 1994", "1994-08-04 00:00:00"},
        {"4 Aug 94 6:30 pm", "1994-08-04 18:30:00"},
        {"1994-Aug-04", "1994-08-04 00:00:00"},
        {"2/29/2001", nullptr},
        {"Foo 4, 1994", nullptr},
        {"31-Jun-2001", nullptr},
        {"13/1/2001", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        std::string iso;
        bool ok = ParseJetDateLiteral(c.Literal, iso);
        EXPECT_EQ(ok, c.Iso != nullptr) << c.Literal;
        if (ok && c.Iso) {
            EXPECT_EQ(iso, c.Iso) << c.Literal;
        }
        // Reports the text the parser wrote on a mismatch, which the EXPECT on ok alone would not
        // show.
        if (ok != (c.Iso != nullptr)) ADD_FAILURE() << c.Literal << " gave " << iso;
    }
}

TEST(JetText, LikePatterns) {
    struct Case {
        const char* Text;
        const char* Pattern;
        bool Matches;
    };
    // * matches any run, ? one character and # one digit. Brackets hold a range ("B" in [a-c], so
    // case is ignored), a [!x] negation, or a literal * or -. % and _ are plain characters here.
    // "école" matches "É*" because case folds across accents, but "ecole" does not match "é*",
    // because the accent still counts.
    const Case cases[] = {
        {"abc", "a*", true},    {"ABC", "a*c", true},     {"abc", "a?c", true},     {"ac", "a?c", false},
        {"a1c", "a#c", true},   {"abc", "a#c", false},    {"b", "[a-c]", true},     {"d", "[a-c]", false},
        {"B", "[a-c]", true},   {"x", "[!x]", false},     {"y", "[!x]", true},      {"a*", "a[*]", true},
        {"ab", "a[*]", false},  {"100%", "100%", true},   {"1000", "100%", false},  {"a_c", "a_c", true},
        {"abc", "a_c", false},  {"école", "É*", true},    {"ecole", "é*", false},   {"", "*", true},
        {"a-b", "a[-]b", true}, {"aXbXc", "*x*x*", true}, {"abcabd", "*abd", true}, {"abcab", "*abd", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JetLike(c.Text, c.Pattern), c.Matches) << c.Text << " like " << c.Pattern;
    EXPECT_THROW(JetLike("a", "[a"), EUniError);
    // Many stars on a long text stay linear.
    EXPECT_FALSE(JetLike(std::string(20000, 'a'), "*a*a*a*a*a*a*a*a*b"));
}

TEST(JetText, CaseAndOrderBeyondAscii) {
    // Upper- and lower-casing cover Latin, Greek and Cyrillic. ß stays ß in upper case, since it
    // has no single capital.
    EXPECT_EQ(JetUpper("straße éa ÿ ω ж"), "STRAßE ÉA Ÿ Ω Ж");
    EXPECT_EQ(JetLower("ÀÉÎ ΩΜΈΓΑ ЖЁ Ł"), "àéî ωμέγα жё ł");
    struct Case {
        const char* A;
        const char* B;
        int Sign;
    };
    // Case is ignored, and an accent decides only when the base letters tie: "éa" < "eb" because a
    // < b, while "e" < "é". "Äpfel" falls after "Apfel" but before "Apples", since apf < app.
    // Digits sort before letters, "-" before "0", and a prefix before the longer text.
    const Case cases[] = {
        {"abc", "ABC", 0}, {"a", "B", -1},   {"Zebra", "apple", 1}, {"é", "É", 0},
        {"e", "é", -1},    {"éa", "eb", -1}, {"Äpfel", "Apfel", 1}, {"Äpfel", "Apples", -1},
        {"1", "a", -1},    {"-", "0", -1},   {"ab", "abc", -1},     {"ω", "z", 1},
    };
    auto sign = [](int x) { return x < 0 ? -1 : x > 0 ? 1 : 0; };
    for (const auto& c : cases) {
        EXPECT_EQ(sign(JetCompareText(c.A, c.B)), c.Sign) << c.A << " vs " << c.B;
        // Each pair is also checked reversed, so the comparison must give the opposite sign both
        // ways.
        EXPECT_EQ(sign(JetCompareText(c.B, c.A)), -c.Sign) << c.B << " vs " << c.A;
    }
}

class JetQuery : public ::testing::Test {
  protected:
    // Each test connects anew to the fixture that holds the two-row Table1.
    void SetUp() override { ConnectAccess(Conn, "V2000/test.mdb"); }
    std::string One(const std::string& expression) {
        // The expression is evaluated on the one row where A is abcdefg. Any other row count comes
        // back as "<n rows>", so the mismatch shows in the expectation.
        Rows rows = QueryRows(Conn, "select " + expression + " from [Table1] where [A] = 'abcdefg'");
        return rows.size() == 1 ? rows[0] : "<" + std::to_string(rows.size()) + " rows>";
    }
    TUniConnection Conn;
};

// Row: A abcdefg, B hijklmnop, C 2, D 222, E 333333333, F 444.555, G 1974-09-21, H 3.5, I True.
TEST_F(JetQuery, FunctionsGiveAccessResults) {
    // Results are compared as text, so several calls are joined with & into one string: "0-1" is
    // StrComp's 0 followed by -1.
    struct Case {
        const char* Expression;
        const char* Expected;
    };
    // Some derivations: the DatePart chain is 1974, quarter 3, weekday 7 (Saturday, with Sunday as
    // 1) and day 264 (243 days through August plus 21). DateSerial rolls month 13 into the next
    // year, and day 0 into the last day of the month before. Replace with a start of 3 returns
    // only the text from that position: "bxcx" becomes "b-c-". A compare argument of 0 is binary,
    // so 'B' is not found in 'abc'. Oct(-1) shows the 32-bit pattern. Round(2.675, 2) gives 2.68
    // while Round(0.125, 2) gives 0.12.
    const Case cases[] = {
        // text
        {"IIf([I], 'yes', 'no')", "yes"},
        {"Nz(Null, 5)", "5"},
        {"Nz([A], 'x')", "abcdefg"},
        {"Len([B])", "9"},
        {"Left([A], 3) & Right([A], 2)", "abcfg"},
        {"Mid([A], 3, 2) & Mid([A], 6)", "cdfg"},
        {"UCase([A]) & LCase('XY')", "ABCDEFGxy"},
        {"'[' & Trim('  a b  ') & ']'", "[a b]"},
        {"UCase('straße éa') & LCase('ÀÉ')", "STRAßE ÉAàé"},
        {"InStr('ÉCOLE', 'é')", "1"},
        {"InStr([A], 'CD')", "3"},
        {"InStr(4, 'abcabc', 'b')", "5"},
        {"InStr(1, 'abc', 'B', 0)", "0"},
        {"StrComp('abc', 'ABC') & StrComp('a', 'b')", "0-1"},
        {"Replace('aXbxc', 'x', '-')", "a-b-c"},
        {"StrReverse('abç')", "çba"},
        {"Replace('aXbxcx', 'x', '-', 3)", "b-c-"},
        {"Replace('aXbxcx', 'x', '-', 1, 2)", "a-b-cx"},
        {"Replace('aXbxcx', 'x', '-', 1, -1, 0)", "aXb-c-"},
        {"'[' & Replace('abc', 'b', '-', 9) & ']'", "[]"},
        {"InStrRev('abcabc', 'B')", "5"},
        {"InStrRev('abcabc', 'b', 4)", "2"},
        {"InStrRev('abcabc', 'B', -1, 0)", "0"},
        {"InStrRev('abc', '') & InStrRev('', 'a') & InStrRev('ab', 'b', 9)", "300"},
        {"Oct(8) & ' ' & Oct(-1) & ' ' & Oct(7.5)", "10 37777777777 10"},
        {"StrComp('a', 'A', 0) & StrComp('a', 'A', 1)", "10"},
        {"Chr(65) & Asc('a') & Space(2) & String(3, 'z')", "A97  zzz"},
        // dates
        {"Format([G], 'yyyy/mm/dd')", "1974/09/21"},
        {"Format([G], 'd mmm yy')", "21 Sep 74"},
        {"Format([G], 'dddd, ddd')", "Saturday, Sat"},
        {"Year([G]) & '-' & Month([G]) & '-' & Day([G])", "1974-9-21"},
        {"DateSerial(2020, 13, 1)", "2021-01-01 00:00:00"},
        {"DateSerial(2020, 3, 0)", "2020-02-29 00:00:00"},
        {"DatePart('yyyy', [G]) & DatePart('q', [G]) & DatePart('w', [G]) & DatePart('y', [G])", "197437264"},
        {"DatePart('ww', #1/8/2023#)", "2"},
        {"Weekday(#8/4/1994#)", "5"},
        {"DateAdd('m', 1, #1/31/2001#)", "2001-02-28 00:00:00"},
        {"DateAdd('h', -1, #1/1/2001#)", "2000-12-31 23:00:00"},
        // A number that is no Long is rounded first (DateAdd page), halves to even as CLng rounds (CLng page)
        {"DateAdd('m', 1.6, #1/31/2001#)", "2001-03-31 00:00:00"},
        {"DateAdd('d', 2.5, #1/1/2001#)", "2001-01-03 00:00:00"},
        {"DateAdd('d', 3.5, #1/1/2001#)", "2001-01-05 00:00:00"},
        {"DateAdd('d', -1.5, #1/1/2001#)", "2000-12-30 00:00:00"},
        {"DateAdd('h', 0.6, #1/1/2001#)", "2001-01-01 01:00:00"},
        {"DateDiff('d', #1/1/2001#, #3/1/2001#)", "59"},
        {"DateDiff('yyyy', #12/31/2000#, #1/1/2001#)", "1"},
        {"DateDiff('m', #1/31/2001#, #2/1/2001#)", "1"},
        {"DateDiff('h', #1/1/2001 10:59#, #1/1/2001 11:00#)", "1"},
        {"MonthName(8) & WeekdayName(1, True)", "AugustSun"},
        {"TimeSerial(25, 0, 0)", "1899-12-31 01:00:00"},
        {"CDate('2001-02-03') + 1", "2001-02-04 00:00:00"},
        {"DateValue(#2/3/2001 10:00#)", "2001-02-03 00:00:00"},
        // conversion and math
        {"CStr([F])", "444.555"},
        {"CLng(2.5) & CInt(3.5) & CLng('7')", "247"},
        {"CDbl('1.5') * 2", "3"},
        {"Int(-1.5) & ' ' & Fix(-1.5)", "-2 -1"},
        {"Val(' 12 3abc') + Val('x')", "123"},
        // Val of &H and &O: Integer up to 16 bits, Long up to 32, wrapping as they do (Val's page: &HFFFF is
        // -1)
        {"Val('&HFFFF') & ' ' & Val('&H7FFF') & ' ' & Val('&H10000') & ' ' & Val('&HFFFFFFFF') & ' ' & "
         "Val('&O17') & ' ' & Val('&o177777')",
         "-1 32767 65536 -1 15 -1"},
        {"[H] * 2", "7"},
        {"Round(2.5) & Round(3.5) & Round(-2.5)", "24-2"},
        {"Round(0.125, 2) & ' ' & Round(2.675, 2)", "0.12 2.68"},
        {"CCur(1.23455) & ' ' & CBool(5) & CByte(2.5)", "1.2346 -12"},
        {"Log(1) & Abs(-3) & Sgn(-2) & Sqr(9)", "03-13"},
        {"Hex(255) & ' ' & Hex(-1)", "FF FFFFFFFF"},
        {"Switch([C] = 1, 'one', [C] = 2, 'two')", "two"},
        {"Choose(2, 'a', 'b', 'c')", "b"},
        {"IsNull(Choose(9, 'a'))", "-1"},
        {"IsNumeric('12.5') & IsNumeric('x') & IsDate('2001-02-03') & IsDate('x')", "-10-10"},
        {"[A] & [C]", "abcdefg2"},
        {"Year(Now()) >= 2024 and Date() <= Now()", "-1"},
    };
    for (const auto& c : cases) EXPECT_EQ(One(c.Expression), c.Expected) << c.Expression;
}

// Named formats follow the regional settings as Access follows Windows': each under two locales.
// Expected: the Format function's and the Format property's pages (and the issue's en_US and de_DE
// examples); 17:34:23 on 3 April 1993, a Saturday.
TEST_F(JetQuery, NamedFormatsFollowTheLocale) {
    struct Case {
        const char* Expression;
        const char* EnUs;
        const char* DeDe;
    };
    // 34062 counted as days from day 0, 1899-12-30, lands on 4/3/1993. 1993-01-01 is day 33970,
    // and 92 more days lead to April 3. The de_DE Medium Time is nullptr, and that locale is
    // skipped for it.
    const Case cases[] = {
        {"Format(#4/3/1993#, 'Short Date')", "4/3/1993", "03.04.1993"},
        {"Format(#4/3/1993 17:34:23#, 'General Date')", "4/3/1993 5:34:23 PM", "03.04.1993 17:34:23"},
        {"Format(#4/3/1993#, 'General Date')", "4/3/1993", "03.04.1993"},  // no time: the date alone
        {"Format(#17:34:23#, 'General Date')", "5:34:23 PM", "17:34:23"},  // no date: the time alone
        {"Format(#4/3/1993 17:34:23#)", "4/3/1993 5:34:23 PM", "03.04.1993 17:34:23"},
        {"Format(#4/3/1993#, 'Long Date')", "Saturday, April 3, 1993", "Samstag, 3. April 1993"},
        {"Format(#4/3/1993#, 'Medium Date')", "03-Apr-93", "03-Apr-93"},
        {"Format(#4/3/1993 17:34:23#, 'Long Time')", "5:34:23 PM", "17:34:23"},
        {"Format(#4/3/1993 17:34:23#, 'Medium Time')", "05:34 PM",
         nullptr},  // de_DE has no AM/PM designators
        {"Format(#4/3/1993 17:34:23#, 'short time')", "17:34", "17:34"},
        {"Format(3456.789, 'Currency')", "$3,456.79", "3.456,79 €"},
        {"Format(-3456.789, 'Currency')", "-$3,456.79", "-3.456,79 €"},
        {"Format(3456.789, 'Euro')", "€3,456.79", "3.456,79 €"},
        {"Format(3456.789, 'Fixed') & ' ' & Format(0.5, 'Fixed')", "3456.79 0.50", "3456,79 0,50"},
        {"Format(3456.789, 'Standard')", "3,456.79", "3.456,79"},
        {"Format(0.4567, 'Percent')", "45.67%", "45,67%"},
        {"Format(1234567, 'Scientific') & ' ' & Format(0.000123, 'Scientific')", "1.23E+06 1.23E-04",
         "1,23E+06 1,23E-04"},
        {"Format(3456.789, 'General Number') & ' ' & Format(3456.789)", "3456.789 3456.789",
         "3456,789 3456,789"},
        {"Format(5, 'Yes/No') & Format(0, 'Yes/No') & Format(-1, 'True/False') & Format(0, 'On/Off')",
         "YesNoTrueOff", "YesNoTrueOff"},
        {"Format('3456.789', 'Standard')", "3,456.79", "3.456,79"},  // a text that is a number
        {"Format(34062, 'Short Date')", "4/3/1993", "03.04.1993"},   // a number as a day count
        {"CStr(#4/3/1993#) & ' | ' & CStr(#4/3/1993 17:34:23#)", "4/3/1993 | 4/3/1993 5:34:23 PM",
         "03.04.1993 | 03.04.1993 17:34:23"},
        {"CStr(1.5) & ' ' & CStr(0.1 + 0.2) & ' ' & CStr(1E+20)", "1.5 0.3 1E+20", "1,5 0,3 1E+20"},
        {"'[' & Str(1.5) & ']'", "[ 1.5]", "[ 1.5]"},  // Str always writes a point
    };
    for (const char* locale : {"en_US.UTF-8", "de_DE.UTF-8"}) {
        // The guard sets the process locale for this pass only. The named formats below must read
        // it at run time, not once at start.
        TLocaleGuard guard(locale);
        bool us = std::string(locale) == "en_US.UTF-8";
        for (const auto& c : cases) {
            const char* expected = us ? c.EnUs : c.DeDe;
            // A case without an expectation for this locale is not run under it.
            if (expected) {
                EXPECT_EQ(One(c.Expression), expected) << locale << ": " << c.Expression;
            }
        }
    }
}

// Custom formats, with the examples of the Format function's pages where they give one.
TEST_F(JetQuery, CustomFormatsOfDatesNumbersAndTexts) {
    // The locale is pinned to en_US so that named layouts such as ddddd and ttttt give the US
    // forms.
    TLocaleGuard guard("en_US.UTF-8");
    struct Case {
        const char* Expression;
        const char* Expected;
    };
    // Worked values: '##0,,' divides 100000000 by 1000 twice, giving 100. For 12/7/1958, q is 4
    // and y is 341 (334 days through November plus 7). w is 1, because it is a Sunday, and ww 50
    // agrees with DatePart. '@@@@@' pads "abc" with two spaces on the left, '!' moves the padding
    // to the right, and '&' adds none.
    const Case cases[] = {
        // dates: the function page's examples; m after h is the minute
        {"Format(#17:04:23#, 'h:m:s')", "17:4:23"},
        {"Format(#17:04:23#, 'hh:mm:ss AMPM')", "05:04:23 PM"},
        {"Format(#January 27, 1993#, 'dddd, mmm d yyyy')", "Wednesday, Jan 27 1993"},
        {"Format(#12/7/1958 20:50:35#, 'm/d/yy')", "12/7/58"},
        {"Format(#12/7/1958 20:50:35#, 'd-mmmm-yy')", "7-December-58"},
        {"Format(#12/7/1958 20:50:35#, 'hh:mm AM/PM')", "08:50 PM"},
        {"Format(#12/7/1958 20:50:35#, 'h:mm:ss a/p')", "8:50:35 p"},
        {"Format(#12/7/1958 08:50:35#, 'h:mm am/pm A/P')", "8:50 am A"},
        {"Format(#12/7/1958 20:50:35#, 'm/d/yy h:mm')", "12/7/58 20:50"},
        {"Format(#12/7/1958 00:05:00#, 'h:nn AM/PM')", "12:05 AM"},
        // quarter, day of year, weekday and week as DatePart counts them; ddddd and ttttt are the regional
        // layouts
        {"Format(#12/7/1958#, 'q y w ww') & ' ' & DatePart('ww', #12/7/1958#)", "4 341 1 50 50"},
        {"Format(#12/7/1958 20:50:35#, 'ddddd ttttt')", "12/7/1958 8:50:35 PM"},
        {"Format(#12/7/1958#, '\\d\\a\\y d \"of\" mmmm')", "day 7 of December"},
        // numbers: the function page's examples
        {"Format(5459.4, '##,##0.00')", "5,459.40"},
        {"Format(334.9, '###0.00')", "334.90"},
        {"Format(5, '0.00%')", "500.00%"},
        {"Format(23)", "23"},
        {"Format(-1234, '$#,##0;($#,##0)')", "($1,234)"},
        {"Format(100000000, '##0,,')", "100"},  // commas before the point divide by 1000
        {"Format(5551234567, '(###) ###-####')", "(555) 123-4567"},
        {"Format(0.5, '#.##') & ' ' & Format(5, '0.0#') & ' ' & Format(2.675, '0.00')", ".5 5.0 2.68"},
        {"Format(12345.678, '0.0E+00') & ' ' & Format(0.00012, '0.00e-0')", "1.2E+04 1.20e-4"},
        // sections: positive; negative; zero; Null
        {"Format(3.456, '0.00;(0.00);\"zero\"')", "3.46"},
        {"Format(-3.456, '0.00;(0.00);\"zero\"')", "(3.46)"},
        {"Format(0, '0.00;(0.00);\"zero\"')", "zero"},
        {"Format(-3.456, '0.00;;\"zero\"')", "-3.46"},  // an empty section takes the first
        {"Format(Null, '0;-0;\"zero\";\"none\"')", "none"},
        {"IsNull(Format(Null, '0.00'))", "-1"},
        // texts: the function page's examples; placeholders fill from the right, after ! from the left
        {"Format('HELLO', '<') & ' ' & Format('This is it', '>')", "hello THIS IS IT"},
        {"'[' & Format('abc', '@@@@@') & '|' & Format('abc', '!@@@@@') & '|' & Format('abc', '&&&&&') & ']'",
         "[  abc|abc  |abc]"},
        {"Format('5551234', '@@@-@@@@') & ' ' & Format('abcdef', '@@@') & ' ' & Format('ab', '>@\\-@')",
         "555-1234 abcdef A-B"},
        {"Format('', '@;\"empty\"') & Format('x', '@;\"empty\"')", "emptyx"},
        {"Format('abc', '0.00')", "abc"},  // a number format leaves other texts
        // CStr, Str and StrConv
        {"'[' & Str(459) & '|' & Str(-459.65) & '|' & Str(459.001) & ']'", "[ 459|-459.65| 459.001]"},
        {"StrConv('hello wORLD-wide', 3) & '|' & StrConv('aBc', 1) & '|' & StrConv('aBc', 2)",
         "Hello World-wide|ABC|abc"},
        {"IsNull(StrConv(Null, 3)) & IsNull(Str(Null))", "-1-1"},
    };
    for (const auto& c : cases) EXPECT_EQ(One(c.Expression), c.Expected) << c.Expression;
    // An unknown StrConv mode and Str of non-numeric text fail when the query runs, with the
    // messages Access gives.
    EXPECT_NE(ErrorOfQuery(Conn, "select StrConv('a', 64) from [Table1]")
                  .find("Invalid procedure call or argument"),
              std::string::npos);
    EXPECT_NE(ErrorOfQuery(Conn, "select Str('abc') from [Table1]").find("Data type mismatch"),
              std::string::npos);
}

TEST_F(JetQuery, OperatorsFollowAccessRules) {
    struct Case {
        const char* Expression;
        const char* Expected;
    };
    const Case cases[] = {
        // / always divides as Double; \ and Mod round their operands to whole numbers first
        {"5 / 2", "2.5"},
        {"[C] / 4", "0.5"},
        {"7 \\ 2", "3"},
        {"7.5 \\ 2", "4"},
        {"-7 mod 3", "-1"},
        {"7.6 mod 3", "2"},
        {"2 ^ 10", "1024"},
        {"-2 ^ 2", "-4"},
        {"2 * 3 + 1", "7"},
        {"1 + 2 & 3", "33"},
        {"3 --2", "5"},
        // & takes Null as ""; + joins two texts and gives Null with a Null
        {"'a' & Null & 'b'", "ab"},
        {"IsNull(Null & Null)", "-1"},
        {"'1' + '2'", "12"},
        {"1 + '2'", "3"},
        {"IsNull('a' + Null)", "-1"},
        {"[A] + 'x'", "abcdefgx"},
        {"1.5 & ''", "1.5"},
        // True is -1, and so is every true comparison
        {"True", "-1"},
        {"Yes & No & On & Off", "-10-10"},
        {"Not True", "0"},
        {"Not False", "-1"},
        {"(1 = 1)", "-1"},
        {"[I] = True", "-1"},
        {"(1 < 2) + 1", "0"},
        {"5 > 3 and 2 > 1", "-1"},
        {"IIf(1 = 1 or 1 / 0 = 1, 'short', 'x')", "short"},
        {"True Xor True", "0"},
        {"False Imp True", "-1"},
        // dates move by days; a date minus a date is a number of days
        {"#1/31/2001# + 1", "2001-02-01 00:00:00"},
        {"1.5 + #1/31/2001#", "2001-02-01 12:00:00"},
        {"#3/1/2001# - #2/1/2001#", "28"},
        {"#3/1/2001# - 1", "2001-02-28 00:00:00"},
        {"[G] - 1", "1974-09-20 00:00:00"},
        {"#04-Aug-1994# & ''", "1994-08-04 00:00:00"},
        {"#August 4, 1994 10:00 PM#", "1994-08-04 22:00:00"},
        // text compares without regard to case
        {"'abc' = 'ABC'", "-1"},
        {"'a' < 'B'", "-1"},
        {"'é' = 'É'", "-1"},
        {"'e' = 'é'", "0"},
        {"'éa' < 'eb'", "-1"},
        {"[A] in ('X', 'ABCDEFG')", "-1"},
        {"'b' between 'A' and 'C'", "-1"},
        {"UCase([A]) = [A]", "-1"},
        // Jet LIKE, not SQL LIKE
        {"'b' like '[a-c]'", "-1"},
        {"'x' like '[!x]'", "0"},
        {"'a1' like 'a#'", "-1"},
        {"'abc' like 'a%'", "0"},
        {"[A] like 'A*G'", "-1"},
        {"[A] not like '?'", "-1"},
        {"IsNull(Null like 'a')", "-1"},
    };
    for (const auto& c : cases) EXPECT_EQ(One(c.Expression), c.Expected) << c.Expression;
}

TEST_F(JetQuery, WhereClausesInJetForms) {
    struct Case {
        const char* Where;
        Rows Expected;
    };
    // A Yes/No column stands alone as a condition, and not [I] inverts it. The EXISTS case
    // correlates through the alias t against the outer [Table1]. 1=0 leaves an empty result rather
    // than an error.
    const Case cases[] = {
        {"[G] < #1/1/1980#", {"abcdefg"}},
        {"[G] between #1981-12-01# and #12/31/1981#", {"a"}},
        {"[A] like 'ABC*'", {"abcdefg"}},
        {"[A] like '?'", {"a"}},
        {"[A] = 'A'", {"a"}},
        {"[I] = False", {"a"}},
        {"[I]", {"abcdefg"}},
        {"not [I]", {"a"}},
        {"[H] > 1 and [F] > 400.5", {"abcdefg"}},
        {"[B] in (select [B] from [Table1] where [C] = 0)", {"a"}},
        {"exists (select * from [Table1] t where t.[A] = [Table1].[A] and t.[C] = 2)", {"abcdefg"}},
        {"1=0", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QueryRows(Conn, std::string("select [A] from [Table1] where ") + c.Where + " order by [A]"),
                  c.Expected)
            << c.Where;
}

TEST_F(JetQuery, TopGroupByJoinAndCounts) {
    EXPECT_EQ(QueryRows(Conn, "select top 1 [A] from [Table1] order by [A] desc"), Rows{"abcdefg"});
    // True is -1 and False is 0, so ascending order puts the True group first.
    EXPECT_EQ(QueryRows(Conn, "select [I], count(*), sum([D]) from [Table1] group by [I] order by [I]"),
              (Rows{"True|1|222", "False|1|0"}));
    EXPECT_EQ(QueryRows(Conn, "select count(1) from (select * from [Table1]) a"), Rows{"2"});
    // Table3 has no row matching either C, so the left join leaves s.[b] empty on both rows.
    EXPECT_EQ(
        QueryRows(Conn,
                  "select t.[A], s.[b] from [Table1] t left join [Table3] s on s.[a] = t.[C] order by t.[A]"),
        (Rows{"a|", "abcdefg|"}));
    EXPECT_EQ(QueryRows(Conn,
                        "select count(*) from ([Table1] t inner join [Table1] u on t.[A] = u.[A]) "
                        "inner join [Table1] v on v.[A] = u.[A]"),
              Rows{"2"});
}

TEST_F(JetQuery, ResultColumnsAreNamedAsInAccess) {
    // Unnamed expressions are numbered Expr1000, Expr1001 in column order. A named expression
    // keeps its alias.
    EXPECT_EQ(ColumnNames(
                  Conn, "select [A], [C] + 1, Year([G]) as Y, Count(*) from [Table1] group by [A], [C], [G]"),
              (Rows{"A", "Expr1000", "Y", "Expr1001"}));
    // Only names that occur more than once get their table prefix: A comes from both t and u,
    // while B appears once.
    EXPECT_EQ(ColumnNames(
                  Conn, "select t.[A], u.[A], u.[B] from [Table1] t inner join [Table1] u on t.[A] = u.[A]"),
              (Rows{"t.A", "u.A", "B"}));
    // In a star over a join, A and B of Table1 clash with a and b of Table3 and are qualified on
    // both sides. C has no twin and stays bare.
    Rows star = ColumnNames(Conn, "select * from [Table1] t inner join [Table3] s on s.[a] = t.[C]");
    EXPECT_EQ(Rows(star.begin(), star.begin() + 3),
              (Rows{"t.A", "t.B", "C"}));  // names clash regardless of case
    EXPECT_EQ(Rows(star.end() - 2, star.end()), (Rows{"s.a", "s.b"}));
    EXPECT_EQ(ColumnNames(Conn, "select s.* from [Table1] t, [Table3] s"), (Rows{"a", "b"}));
}

TEST_F(JetQuery, ResultTypesFollowColumnsAndExpressions) {
    TUniQuery q(&Conn);
    // One row passes the WHERE. The types follow the source: H is Currency, held as a Decimal
    // value; Year and Count are integers; Format and & give text; [F] * 2 is a Float.
    q.SetSQL(
        "select [H], [G], Year([G]) as y, Format([G], 'yyyy') as f, DateSerial(2000, 1, 1) as d, [F] * 2 as "
        "g, "
        "[A] & 'x' as t, count(*) as n from [Table1] where 1=0 or [C] = 2 group by [H], [G], [F], [A]");
    q.Open();
    std::vector<TFieldType> types;
    for (int i = 0; i < q.FieldCount(); ++i) types.push_back(q.Fields(i).DataType());
    EXPECT_EQ(types, (std::vector<TFieldType>{ftCurrency, ftDateTime, ftInteger, ftString, ftDateTime,
                                              ftFloat, ftString, ftInteger}));
    EXPECT_EQ(q.FieldByName("d").AsDateTime(), (TDalDateTime{2000, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(q.FieldByName("H").Value().Kind, TDalValueKind::Decimal);

    TUniQuery empty(&Conn);
    empty.SetSQL("select * from [Table1] where 1=0");
    empty.Open();
    EXPECT_TRUE(empty.Eof());
    // A result with no rows still has all nine columns of Table1, with their types.
    EXPECT_EQ(empty.FieldCount(), 9);
    EXPECT_EQ(empty.Fields(6).DataType(), ftDateTime);
}

TEST_F(JetQuery, ErrorsWhereAccessRaisesThem) {
    struct Case {
        const char* Sql;
        const char* Message;
    };
    // A bracketed name that is no column is taken as a parameter, as in Access, and the message
    // names it. An unknown table prefix is folded into the name, so x.[A] is reported as [x.A].
    const Case cases[] = {
        {"select 1 / 0 from [Table1]", "Division by zero"},
        {"select [C] \\ 0 from [Table1]", "Division by zero"},
        {"select [C] mod ([C] - [C]) from [Table1]", "Division by zero"},
        {"select [A] from [Table1] where [Contry] = 'Contry'",
         "No value given for one or more required parameters: [Contry]"},
        {"select [Enter city], [A] from [Table1]", "[Enter city]"},
        {"select [A] from [Table1] where x.[A] = 1", "[x.A]"},
        {"select * from [Nope]", "cannot find the input table or query 'Nope'"},
        {"select [A] from [Table1] where [A] like '[a'", "Invalid pattern string"},
        {"select [A] * 2 from [Table1]", "Data type mismatch"},
        {"select CLng('12abc') from [Table1]", "Data type mismatch"},
        {"select Replace([A], 'a', 'b', 0) from [Table1]", "Invalid procedure call or argument"},
        {"select InStrRev([A], 'a', 0) from [Table1]", "Invalid procedure call or argument"},
        {"select Replace([A], Null, 'b') from [Table1]", "Invalid use of Null"},
        {"alter table [Table1] add [X] int", "ALTER on Access database"},
    };
    for (const auto& c : cases) {
        std::string error = ErrorOfQuery(Conn, c.Sql);
        EXPECT_NE(error.find(c.Message), std::string::npos) << c.Sql << ": " << error;
    }
}

// [Enter C] and PARAMETERS names take the layer's parameters of the same name, known from Prepare on;
// a declared type converts the value given.
TEST_F(JetQuery, ParametersByName) {
    TUniQuery q(&Conn);
    q.SetSQL("select [A] from [Table1] where [C] = [Enter C] and [A] like :pattern");
    q.Prepare();
    // Prepare finds both the [Enter C] name and the :pattern marker. Params()[1] is Enter C, so
    // the list is not in the order the two appear in the text.
    ASSERT_EQ(q.ParamCount(), 2);
    EXPECT_EQ(q.Params()[1].Name, "Enter C");
    q.ParamByName("pattern").SetAsString("a*");
    EXPECT_NE(
        ErrorOf([&] { q.Open(); }).find("No value given for one or more required parameters: [Enter C]"),
        std::string::npos);
    // The lookup ignores case, so "enter c" sets the parameter named Enter C.
    q.ParamByName("enter c").SetAsInteger(2);
    q.Open();
    EXPECT_EQ(RowsOf(q), Rows{"abcdefg"});
    q.ParamByName("Enter C").SetAsInteger(0);
    q.Open();
    EXPECT_EQ(RowsOf(q), Rows{"a"});

    struct Case {
        const char* Declaration;
        const char* Value;
        Rows Expected;
    };
    // G holds 1974-09-21 and 1981-12 dates. As DateTime, only the 1981 row is after 1980-01-01. As
    // Text, both rows' date text compares greater than "1/1/1980". As Long, "12abc" does not
    // convert.
    const Case cases[] = {
        {"[After] DateTime", "1/1/1980", {"a"}},
        {"[After] Text", "1/1/1980", {"a", "abcdefg"}},  // compared as texts
        {"[After] Long", "12abc", {}},                   // not a number: fails below
    };
    for (const auto& c : cases) {
        TUniQuery d(&Conn);
        d.SetSQL(std::string("parameters ") + c.Declaration +
                 "; select [A] from [Table1] where [G] > [After] order by [A]");
        d.Prepare();
        d.ParamByName("After").SetAsString(c.Value);
        if (c.Expected.empty()) {
            EXPECT_NE(ErrorOf([&] { d.Open(); }).find("Data type mismatch"), std::string::npos)
                << c.Declaration;
            continue;
        }
        d.Open();
        EXPECT_EQ(RowsOf(d), c.Expected) << c.Declaration;
    }
}

// A small file made for the rules that need more rows than the fixtures hold.
class JetRules : public ::testing::Test {
  protected:
    // CreateIfMissing makes an empty rules.mdb in the temporary directory. The eight rows pair
    // apple with Apple and éclair with eclair. Group b mixes b and B, one Grp is Null, and the
    // prices tie three times at 0.1 and twice each at 2.5 and 9.95.
    void SetUp() override {
        RegisterAccessProvider();
        Conn.ProviderName = "Access";
        Conn.Database = Dir.File("rules.mdb");
        Conn.SpecificOptions["CreateIfMissing"] = "True";
        Conn.Connect();
        Exec("create table [P] ([Id] long primary key, [Name] text(20), [Price] currency, [Grp] text(5))");
        const char* rows[] = {
            "1, 'apple', 0.1, 'a'",   "2, 'Apple', 0.1, 'A'",    "3, 'banana', 0.1, 'b'",
            "4, 'Äpfel', 2.5, 'b'",   "5, 'Zebra', 2.5, 'B'",    "6, 'éclair', 3.3, 'c'",
            "7, 'eclair', 9.95, 'c'", "8, 'cherry', 9.95, null",
        };
        for (const char* r : rows) Exec(std::string("insert into [P] values (") + r + ")");
    }
    // Runs one statement through Execute, with no result rows read.
    void Exec(const std::string& sql) {
        TUniQuery q(&Conn);
        q.SetSQL(sql);
        q.Execute();
    }
    TTempDir Dir;
    TUniConnection Conn;
};

TEST_F(JetRules, TextComparesGroupsAndSortsAsAccess) {
    // 'APPLE' equals apple and Apple, and the IN list adds banana, giving 3.
    EXPECT_EQ(QueryRows(Conn, "select count(*) from [P] where [Name] = 'APPLE'"), Rows{"2"});
    EXPECT_EQ(QueryRows(Conn, "select count(*) from [P] where [Name] in ('APPLE', 'Banana')"), Rows{"3"});
    // Grouping ignores case: group b holds b, Äpfel's b and B, so it counts 3.
    EXPECT_EQ(
        QueryRows(Conn,
                  "select [Grp], count(*) from [P] where [Grp] is not null group by [Grp] order by [Grp]"),
        (Rows{"a|2", "b|3", "c|2"}));
    // The eight names collapse to seven, because apple and Apple are one value under this
    // comparison.
    EXPECT_EQ(QueryRows(Conn, "select count(*) from (select distinct [Name] from [P])"), Rows{"7"});
    // The self-join pairs rows within each group, 2² + 3² + 2² = 17. The Null group joins nothing.
    EXPECT_EQ(QueryRows(Conn, "select count(*) from [P] a inner join [P] b on a.[Grp] = b.[Grp]"),
              Rows{"17"});
    EXPECT_EQ(QueryRows(Conn, "select [Name] from [P] where [Id] > 2 order by [Name]"),
              (Rows{"Äpfel", "banana", "cherry", "eclair", "éclair", "Zebra"}));
    EXPECT_EQ(QueryRows(Conn, "select max([Name]) & '|' & min(UCase([Name])) from [P]"), Rows{"Zebra|APPLE"});
}

TEST_F(JetRules, TopKeepsTiesAndStaysInsideItsUnionPart) {
    EXPECT_EQ(QueryRows(Conn, "select top 2 [Id] from [P] order by [Price], [Id]"), (Rows{"1", "2"}));
    EXPECT_EQ(QueryRows(Conn, "select top 2 [Id] from [P] order by [Price]").size(), 3u);
    EXPECT_EQ(QueryRows(Conn, "select top 4 [Id] from [P] order by [Price] desc").size(), 5u);
    // 25 percent of 8 rows is 2 rows. 1 percent, 0.08 of a row, still gives one row.
    EXPECT_EQ(QueryRows(Conn, "select top 25 percent [Id] from [P] order by [Price] desc, [Id]"),
              (Rows{"7", "8"}));
    EXPECT_EQ(QueryRows(Conn, "select top 1 percent [Id] from [P] order by [Id]"), Rows{"1"});
    EXPECT_EQ(QueryRows(Conn, "select distinct top 2 [Price] from [P] order by [Price]"),
              (Rows{"0.1000", "2.5000"}));
    // The TOP and ORDER BY inside the parentheses choose cherry from ids 6 to 8 (9.95, then by
    // name). The final ORDER BY applies to the whole union.
    EXPECT_EQ(
        QueryRows(Conn,
                  "(select top 1 [Name] from [P] where [Id] > 5 order by [Price] desc, [Name]) union all "
                  "select [Name] from [P] where [Id] = 3 order by [Name]"),
        (Rows{"banana", "cherry"}));
}

// Expected: the Access SQL reference's pages on subqueries (ANY, SOME, ALL), Between...And (bounds in
// either order), UNION (TABLE name as a query) and the ALL, DISTINCT, DISTINCTROW predicates.
TEST_F(JetRules, QueryFormsOfTheReference) {
    struct Case {
        const char* Sql;
        Rows Expected;
    };
    // ALL over the b prices 0.1, 2.5, 2.5 keeps prices above 2.5: ids 6, 7 and 8. ALL over an
    // empty subquery is true for all 8 rows. BETWEEN accepts its bounds in either order, so 3 and
    // 1 selects ids 1 to 3, and NOT BETWEEN 7 and 2 leaves 1 and 8. DISTINCTROW over the join
    // keeps the seven distinct a rows, while DISTINCT on a.[Grp] keeps 3 values.
    const Case cases[] = {
        {"select [Id] from [P] where [Price] > all (select [Price] from [P] where [Grp] = 'b') order by [Id]",
         {"6", "7", "8"}},
        {"select [Id] from [P] where [Price] = any (select [Price] from [P] where [Grp] = 'c') order by [Id]",
         {"6", "7", "8"}},
        {"select [Id] from [P] where [Price] < some (select [Price] from [P] where [Id] in (3, 4)) order by "
         "[Id]",
         {"1", "2", "3"}},
        {"select [Id] from [P] where [Name] >= all (select [Name] from [P] where [Grp] = 'a') and [Id] < 3 "
         "order by [Id]",
         {"1", "2"}},
        {"select count(*) from [P] where [Id] > all (select [Id] from [P] where 1 = 0)", {"8"}},
        {"select count(*) from [P] where [Id] < all (select [Grp] from [P])", {"0"}},  // a Null fails ALL
        {"select [Id] from [P] where [Id] between 3 and 1 order by [Id]", {"1", "2", "3"}},
        {"select [Id] from [P] where [Id] not between 7 and 2 order by [Id]", {"1", "8"}},
        {"select count(*) from [P] where [Name] between 'C' and 'apple'", {"3"}},  // apple, Apple, banana
        {"select count(*) from (table [P] union all table [P])", {"16"}},
        {"select count(*) from (select [Id], [Name], [Price], [Grp] from [P] where [Id] < 3 union table [P])",
         {"8"}},
        // DISTINCTROW: whole rows of the tables shown; nothing on one table
        {"select count(*) from (select distinctrow a.[Grp] from [P] a inner join [P] b on a.[Grp] = b.[Grp])",
         {"7"}},
        {"select count(*) from (select distinct a.[Grp] from [P] a inner join [P] b on a.[Grp] = b.[Grp])",
         {"3"}},
        {"select count(*) from (select distinctrow [Grp] from [P])", {"8"}},
        {"select count(*) from (select distinctrow a.[Grp], b.[Name] from [P] a inner join [P] b on a.[Grp] "
         "= b.[Grp])",
         {"17"}},
    };
    for (const auto& c : cases) EXPECT_EQ(QueryRows(Conn, c.Sql), c.Expected) << c.Sql;
    // A subquery under ANY with two columns is refused.
    EXPECT_NE(ErrorOfQuery(Conn, "select [Id] from [P] where [Id] > any (select [Id], [Name] from [P])")
                  .find("must give one column"),
              std::string::npos);
}

TEST_F(JetRules, SumsOfCurrencyAreExact) {
    // The three 0.1 prices sum exactly to 0.3. All prices sum to 0.3 + 5 + 3.3 + 19.9 = 28.5.
    EXPECT_EQ(QueryRows(Conn, "select sum([Price]) from [P] where [Price] < 1"), Rows{"0.3"});
    EXPECT_EQ(QueryRows(Conn, "select sum([Price]), sum([Id]) from [P]"), Rows{"28.5|36"});
    // First and last follow row order: apple, then cherry. VarP of 1 to 8 is (8² − 1) / 12 = 5.25,
    // and StDev is about 2.449.
    EXPECT_EQ(QueryRows(Conn,
                        "select first([Name]) & last([Name]), stdev([Id]) > 2.44 and stdev([Id]) < 2.45, "
                        "varp([Id]) from [P]"),
              Rows{"applecherry|-1|5.25"});
    // Spreads of few rows: Null below two rows, but StDevP of one row is 0 (StDev, StDevP page: "fewer
    // than two records (or no records, for the StDevP function)"; Var, VarP page: "fewer than two records").
    const struct {
        const char* Where;
        const char* Expected;  // StDev|StDevP|Var|VarP
    } spreads[] = {
        {"[Id] < 0", "|||"},
        {"[Id] = 1", "|0||"},
        {"[Id] in (3, 5)", "1.4142135623730951|1|2|1"},
    };
    for (const auto& c : spreads)
        EXPECT_EQ(
            QueryRows(Conn, std::string("select stdev([Id]), stdevp([Id]), var([Id]), varp([Id]) from [P] "
                                        "where ") +
                                c.Where),
            Rows{c.Expected})
            << c.Where;
}

// Rows: the GROUP BY in the order of its headings; columns: the pivot values in ascending order (Null
// first, as "<>") or as IN lists them; a cell without rows is Null, and its aggregates are Null in it.
TEST_F(JetRules, CrosstabQueries) {
    struct Case {
        const char* Sql;
        Rows Columns;
        Rows Expected;
    };
    // In the first case the Null group comes first, with cherry's single 9.95. Group b has banana
    // at 0.1 and two rows at 2.5. In the IN case, column 5 matches no Id mod 2 and stays empty in
    // every row. Nz turns the empty 2.5 cell of group c into 0.
    const Case cases[] = {
        {"transform count([Id]) select [Grp] from [P] group by [Grp] pivot [Price]",
         {"Grp", "0.1", "2.5", "3.3", "9.95"},
         {"||||1", "a|2|||", "b|1|2||", "c|||1|1"}},
        {"transform count(*) select [Price] from [P] where [Id] <> 1 group by [Price] order by [Price] desc "
         "pivot UCase([Grp])",
         {"Price", "<>", "A", "B", "C"},
         {"9.9500|1|||1", "3.3000||||1", "2.5000|||2|", "0.1000||1|1|"}},
        // a row summary covers the whole group; IN fixes the columns and their order
        {"transform sum([Price]) as S select [Grp], count(*) as N from [P] where [Grp] is not null group by "
         "[Grp] "
         "pivot [Id] mod 2 in (1, 0, 5)",
         {"Grp", "N", "1", "0", "5"},
         {"a|2|0.1|0.1|", "b|3|2.6|2.5|", "c|2|9.95|3.3|"}},
        {"transform Nz(count(*), 0) select [Grp] from [P] where [Grp] = 'c' group by [Grp] pivot [Price] in "
         "(3.3, 2.5)",
         {"Grp", "3.3", "2.5"},
         {"c|1|0"}},
        {"transform first([Name]) & '/' & last([Name]) select [Grp] from [P] where [Grp] = 'c' group by "
         "[Grp] pivot 'x'",
         {"Grp", "x"},
         {"c|éclair/eclair"}},
        {"select count(*) from (transform count(*) select [Grp] from [P] group by [Grp] pivot [Price])",
         {"Expr1000"},
         {"4"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ColumnNames(Conn, c.Sql), c.Columns) << c.Sql;
        EXPECT_EQ(QueryRows(Conn, c.Sql), c.Expected) << c.Sql;
    }
    // The value of a TRANSFORM must be an aggregate, and IN must list constants.
    EXPECT_NE(ErrorOfQuery(Conn, "transform [Name] select [Grp] from [P] group by [Grp] pivot [Id]")
                  .find("must use an aggregate"),
              std::string::npos);
    EXPECT_NE(
        ErrorOfQuery(Conn, "transform count(*) select [Grp] from [P] group by [Grp] pivot [Id] in ([Name])")
            .find("constants only"),
        std::string::npos);
}

// + - * keep Decimal and Currency values exact, also beyond the 15 digits a Double holds.
TEST_F(JetRules, DecimalAndCurrencyArithmeticIsExact) {
    // V has 24 significant digits, more than a Double keeps, so the sums show whether Decimal
    // stays exact.
    Exec("create table [D] ([V] decimal(28, 10), [W] decimal(28, 10), [F] double)");
    Exec("insert into [D] values (12345678901234.5678901234, 0.0000000001, 0.1)");
    struct Case {
        const char* Expression;
        const char* Expected;
    };
    // V * 2 − W ends in ...468 − 1 = ...467. W³ is 10⁻³⁰ and rounds away at 28 decimals. 1.5 ×
    // 10⁻²⁸ and 2.5 × 10⁻²⁸ both round half to even to 2 × 10⁻²⁸, and scaling by 10²⁸ gives 2.
    const Case cases[] = {
        {"[V] + [W]", "12345678901234.5678901235"},
        {"[V] * 2 - [W]", "24691357802469.1357802467"},
        {"-[V] + [V]", "0"},
        {"([W] + [W] + [W]) * 1000000000", "0.3"},
        // beyond 28 decimals Access rounds half to even
        {"[W] * [W] * [W]", "0"},
        {"[W] * [W] * 0.000000015 * 10000000000000000000000000000", "2"},
        {"[W] * [W] * 0.000000025 * 10000000000000000000000000000", "2"},
        {"(select sum([Price]) from [P] where [Id] = 1) + 0", "0.1"},  // not known exact: plain
        {"[F] + [F] + [F]", "0.30000000000000004"},                    // Doubles stay Doubles
    };
    for (const auto& c : cases)
        EXPECT_EQ(QueryRows(Conn, std::string("select ") + c.Expression + " from [D]"), Rows{c.Expected})
            << c.Expression;
    // On row 1, Price is 0.1, so 0.3, 0.3 and 0.1 − 0.3 = −0.2 come out exact. Adding 0.1 × 10
    // moves the date by one day.
    EXPECT_EQ(QueryRows(Conn,
                        "select [Price] + [Price] + [Price], [Price] * 3, [Price] - 0.3, #1/1/2001# + "
                        "[Price] * 10 from [P] where [Id] = 1"),
              Rows{"0.3|0.3|-0.2|2001-01-02 00:00:00"});
}

// Joins on bounds use a range index from the second scan of the inner table on: they must find the
// rows the same bounds find when no index can serve them (an expression instead of the column).
TEST_F(JetRules, RangeJoinsFindWhatScansFind) {
    // Row 9 has a Null Name, Price and Grp, so both join forms must leave it out the same way.
    Exec("insert into [P] ([Id], [Name]) values (9, null)");
    struct Case {
        const char* Indexed;
        const char* Scanned;
    };
    // Each scanned form wraps the inner column in * 1 or UCase, which keeps the same rows but no
    // longer names the column.
    const Case cases[] = {
        {"b.[Price] > a.[Price]", "b.[Price] * 1 > a.[Price]"},
        {"b.[Price] between a.[Price] and a.[Price] + 1",
         "b.[Price] * 1 between a.[Price] and a.[Price] + 1"},
        {"b.[Id] <= a.[Id] and b.[Id] > a.[Id] - 3", "b.[Id] * 1 <= a.[Id] and b.[Id] * 1 > a.[Id] - 3"},
        {"b.[Name] < a.[Name]", "UCase(b.[Name]) < a.[Name]"},
        {"b.[Grp] >= a.[Grp]", "UCase(b.[Grp]) >= a.[Grp]"},
        {"b.[Name] >= 'B' and b.[Name] <= a.[Grp]", "UCase(b.[Name]) >= 'B' and UCase(b.[Name]) <= a.[Grp]"},
        {"b.[Price] < a.[Name]", "b.[Price] * 1 < a.[Name]"},  // a bound of another class: no index
    };
    auto pairs = [&](const char* on) {
        return QueryRows(Conn, std::string("select a.[Id], b.[Id] from [P] a inner join [P] b on ") + on +
                                   " order by a.[Id], b.[Id]");
    };
    for (const auto& c : cases) {
        Rows indexed = pairs(c.Indexed);
        EXPECT_EQ(indexed, pairs(c.Scanned)) << c.Indexed;
        // An empty result would make the two forms agree trivially.
        EXPECT_FALSE(indexed.empty()) << c.Indexed;
    }
}

// The columns of a crosstab follow the data its parameters select, run after run.
TEST_F(JetRules, CrosstabColumnsFollowTheParameters) {
    TUniQuery q(&Conn);
    // "3" is converted to Currency by the declaration. Prices of at least 3 with a group are
    // éclair's 3.3 and eclair's 9.95, both in c, giving the columns Grp, 3.3 and 9.95. At 9 only
    // 9.95 remains, so the second Open has one column fewer.
    q.SetSQL(
        "parameters [Least] Currency; transform count(*) select [Grp] from [P] where [Price] >= [Least] "
        "and [Grp] is not null group by [Grp] pivot [Price]");
    q.Prepare();
    q.ParamByName("least").SetAsString("3");
    q.Open();
    EXPECT_EQ(q.FieldCount(), 3);
    EXPECT_EQ(RowsOf(q), Rows{"c|1|1"});
    q.ParamByName("least").SetAsString("9");
    q.Open();
    EXPECT_EQ(q.FieldCount(), 2);
    EXPECT_EQ(q.Fields(1).FieldName(), "9.95");
}

TEST_F(JetRules, TooManyCrosstabColumnsFail) {
    // Each Id is one digit from 1 to 8, so every triple of rows gives its own number.
    const char* sql =
        "transform count(*) select a.[Grp] from [P] a, [P] b, [P] c group by a.[Grp] "
        "pivot a.[Id] * 100 + b.[Id] * 10 + c.[Id]";  // 512 values
    EXPECT_NE(ErrorOfQuery(Conn, sql).find("Too many crosstab column headers"), std::string::npos);
}

// Saved queries of a file made by Access, with rows added so that their results say something.
class JetSavedQuery : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterAccessProvider();
        // The fixture is copied so the inserts never touch it. Owner write is added so the copy
        // can be written whatever permissions it came with.
        std::filesystem::copy_file(FixturePath("access/access-made/V2000/queryTestV2000.mdb"),
                                   Dir.File("q.mdb"));
        std::filesystem::permissions(Dir.File("q.mdb"), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
        Conn.ProviderName = "Access";
        Conn.Database = Dir.File("q.mdb");
        Conn.Connect();
        const char* rows[] = {
            "insert into [Table1] values ('1', 'foo', 'x')",
            "insert into [Table1] values ('2', 'bar', 'y')",
            "insert into [Table1] values ('foo', 'a', 'x')",
            "insert into [Table2] values ('1', 'foo', 'p')",
            "insert into [Table2] values ('2', 'buzz', 'q')",
            "insert into [Table2] values ('foo', 'foo', 'r')",
            "insert into [Table3] values ('1', 'a', '1')",
            "insert into [Table3] values ('foo', 'b', 'c')",
        };
        for (const char* sql : rows) {
            TUniQuery q(&Conn);
            q.SetSQL(sql);
            q.Execute();
        }
    }
    TTempDir Dir;
    TUniConnection Conn;
};

TEST_F(JetSavedQuery, SelectQueryRunsByNameAsItsDefinition) {
    // The saved query read by name must give the same rows as its definition typed out, with
    // double-quoted texts. The clashing col1, col2 and col3 come out qualified.
    Rows byName = QueryRows(Conn, "select * from [SelectQuery]");
    Rows byHand = QueryRows(
        Conn,
        "SELECT DISTINCT Table1.*, Table2.col1, Table2.col2, Table3.col3 FROM (Table1 LEFT JOIN Table3 ON "
        "Table1.col1 = Table3.col1) INNER JOIN Table2 ON (Table3.col1 = Table2.col1 AND Table3.col1 = "
        "Table2.col2) "
        "WHERE (((Table2.col2)=\"foo\" Or (Table2.col2) In (\"buzz\",\"bazz\"))) ORDER BY Table2.col1");
    EXPECT_EQ(byName, byHand);
    EXPECT_EQ(byName, Rows{"foo|a|x|foo|foo|c"});
    EXPECT_EQ(
        ColumnNames(Conn, "select * from [SelectQuery]"),
        (Rows{"Table1.col1", "Table1.col2", "Table1.col3", "Table2.col1", "Table2.col2", "Table3.col3"}));
    // A bracketed name may hold a dot, and 'C' equals the stored 'c' because text compares without
    // case.
    EXPECT_EQ(QueryRows(Conn, "select count(*) from [SelectQuery] s where s.[Table3.col3] = 'C'"), Rows{"1"});
}

TEST_F(JetSavedQuery, OtherKindsGiveAClearMessage) {
    // Each kind other than select, union and crosstab is refused by name. The append and
    // make-table messages also say which kind the query is.
    for (const char* name : {"UpdateQuery", "AppendQuery", "DeleteQuery", "MakeTableQuery",
                             "PassthroughQuery", "DataDefinitionQuery"}) {
        std::string error = ErrorOfQuery(Conn, std::string("select * from [") + name + "]");
        EXPECT_NE(error.find("only select, union and crosstab queries can be read"), std::string::npos)
            << name << ": " << error;
    }
    EXPECT_NE(ErrorOfQuery(Conn, "select * from [AppendQuery]").find("is an append query"),
              std::string::npos);
    EXPECT_NE(ErrorOfQuery(Conn, "select * from [MakeTableQuery]").find("is a make-table query"),
              std::string::npos);
    // Its criteria have an aggregate in WHERE: Access cannot run it either.
    EXPECT_NE(ErrorOfQuery(Conn, "select * from [CrosstabQuery]")
                  .find("Cannot have aggregate function in WHERE clause"),
              std::string::npos);
    // The union query of this file has SELECTs without FROM: Access cannot run it either.
    EXPECT_NE(ErrorOfQuery(Conn, "select * from [UnionQuery]").find("No value given"), std::string::npos);
}

TEST_F(JetSavedQuery, CrosstabQueryRunsByNameAsItsDefinition) {
    // Made runnable: the criterion on Avg moves from WHERE to where Access can have it.
    TUniQuery fix(&Conn);
    // Changes the stored criterion that holds Avg( into a plain test. RowsAffected of 1 ensures
    // exactly one stored expression changed.
    fix.SetSQL(
        "update [MSysQueries] set [Expression] = '((Table2_1.col1) Is Not Null)' where [Attribute] = 8 "
        "and [Expression] like '*Avg(*'");
    fix.Execute();
    ASSERT_EQ(fix.RowsAffected(), 1);
    for (const char* sql :
         {"insert into [Table2] values ('x1', '5', '1')", "insert into [Table2] values ('x2', '7', '2')"}) {
        fix.SetSQL(sql);
        fix.Execute();
    }
    Rows byName = QueryRows(Conn, "select * from [CrosstabQuery]");
    Rows byHand = QueryRows(
        Conn,
        "TRANSFORM Count([Table2].[col2]) AS CountOfcol2 SELECT Table2_1.col1, [Table2].[col3], "
        "Avg(Table2_1.col2) AS AvgOfcol2 "
        "FROM (Table1 INNER JOIN Table2 ON [Table1].[col1]=[Table2].[col1]) INNER JOIN Table2 AS Table2_1 ON "
        "[Table2].[col1]=Table2_1.col3 WHERE ((Table2_1.col1) Is Not Null) GROUP BY Table2_1.col1, "
        "[Table2].[col3] "
        "ORDER BY [Table2].[col3] PIVOT [Table1].[col1]");
    EXPECT_EQ(byName, byHand);
    // The two added Table2 rows give one row per col3. Columns 1 and 2 come from the pivot on
    // Table1's col1.
    EXPECT_EQ(byName, (Rows{"x1|p|5|1|", "x2|q|7||1"}));
    EXPECT_EQ(ColumnNames(Conn, "select * from [CrosstabQuery]"),
              (Rows{"col1", "col3", "AvgOfcol2", "1", "2"}));
}

TEST_F(JetSavedQuery, SelectUnionAndCrosstabQueriesAreTheViews) {
    TUniMetaData views(&Conn);
    views.MetaDataKind = "Tables";
    // Saved select, union and crosstab queries are listed as views, by name. The kinds refused
    // above do not appear.
    views.Restrictions["TABLE_TYPE"] = "VIEW";
    views.Open();
    Rows names;
    for (; !views.Eof(); views.Next()) names.push_back(views.FieldByName("TABLE_NAME").AsString());
    EXPECT_EQ(names, (Rows{"CrosstabQuery", "SelectQuery", "UnionQuery"}));
}
