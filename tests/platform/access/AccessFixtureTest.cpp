/*
 * Checks how the Access provider reads a set of fixture files. Typed values are compared with
 * hand-checked rows, row counts with mdb-export, and whole-table reads taken straight from the
 * file with the same reads taken through the SQL engine. ForEachFixtureTable walks every .mdb and
 * .accdb file except the encrypted ones, connects with the password "password" and hands each
 * table to a callback, so the sweeping tests also fix the number of files and tables. Other tests
 * build damaged, cut, out-of-range or RC4-coded copies in a temporary directory. These must fail
 * with messages naming the file or table, and the writer must refuse coded files without changing
 * them.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "AccessReaders.h"
#include "DalTestSupport.h"
#include "platform/access/jet/UJetBytes.h"
#include "platform/access/jet/UJetDatabase.h"
#include "platform/access/jet/UJetRc4.h"
#include "platform/dal/UUniMetaData.h"
#include "platform/os/UTextUtil.h"

using Rows = std::vector<std::string>;
using enum TFieldType;

namespace {

// Collects each result column's field type in column order, for comparison with a case's expected
// list.
std::vector<TFieldType> TypesOf(TUniQuery& q) {
    std::vector<TFieldType> types;
    for (int i = 0; i < q.FieldCount(); ++i) types.push_back(q.Fields(i).DataType());
    return types;
}

// One read check: the fixture path under access/, the query, the expected column types and the
// expected rows. Each row is written as its values joined by '|'.
struct TReadCase {
    const char* File;
    const char* Sql;
    std::vector<TFieldType> Types;
    Rows Expected;
};

const std::vector<TFieldType> Table1Types{ftString, ftString,   ftByte,     ftSmallint, ftInteger,
                                          ftFloat,  ftDateTime, ftCurrency, ftBoolean};
// Currency is written with four decimals and booleans as True or False; a date without a time
// still shows 00:00:00.
const Rows Table1Rows{"a|b|0|0|0|0|1981-12-12 00:00:00|0.0000|False",
                      "abcdefg|hijklmnop|2|222|333333333|444.555|1974-09-21 00:00:00|3.5000|True"};
const char* Table1Sql = "select * from [Table1] order by [A]";
// The numeric fixture's first column holds text and reads as a memo; the other six are decimals
// and read as ftFMTBcd.
const std::vector<TFieldType> NumericTypes{ftMemo,   ftFMTBcd, ftFMTBcd, ftFMTBcd,
                                           ftFMTBcd, ftFMTBcd, ftFMTBcd};

// Calls fn for every table of every fixture file (the one with a database password has
// "password"; encrypted files, each with a password of its own, have tests of their own); answers
// how many files opened.
int ForEachFixtureTable(const std::function<void(TUniConnection&, const std::string&)>& fn) {
    RegisterAccessProvider();
    int opened = 0;
    // Only the file extension decides what is tried, so adding or removing a fixture file changes
    // the counts that the callers check.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(FixturePath("access"))) {
        std::string path = entry.path().string();
        if (!EndsWith(path, ".mdb") && !EndsWith(path, ".accdb")) continue;
        // Encrypted files are skipped because each needs its own password, and the shared password
        // below would fail them.
        if (path.find("/encryption/") != std::string::npos) continue;
        SCOPED_TRACE(path);
        TUniConnection c;
        c.ProviderName = "Access";
        c.Database = path;
        // Files without a database password open with any password, so this one password serves
        // all of them.
        c.Password = "password";
        c.Connect();
        // A file is counted only after Connect returns; a file that throws ends the walk with that
        // exception.
        ++opened;
        TUniMetaData tables(&c);
        tables.MetaDataKind = "Tables";
        tables.Open();
        // Table names come from the provider's own Tables metadata, not from the file.
        for (; !tables.Eof(); tables.Next()) fn(c, tables.FieldByName("TABLE_NAME").AsString());
    }
    return opened;
}

// A row end no value holds: the fixtures' texts hold every control character.
size_t MdbExportRowCount(const std::string& file, const std::string& table) {
    const std::string rowEnd = "<row end 5f1c>";
    // -H drops the header line and -R sets the row delimiter. Stderr is discarded, so only the
    // exit status reports a failed export.
    TCommandResult r = RunCommand("mdb-export -H -R " + ShellQuote(rowEnd) + " " + ShellQuote(file) + " " +
                                  ShellQuote(table) + " 2>/dev/null");
    EXPECT_EQ(r.Status, 0) << table;
    size_t rows = 0;
    // Each exported row ends with the delimiter, so counting its occurrences counts rows;
    // searching from at + 1 moves past each match.
    for (size_t at = r.Output.find(rowEnd); at != std::string::npos; at = r.Output.find(rowEnd, at + 1))
        ++rows;
    return rows;
}

}  // namespace

// Values checked once by hand against mdb-export of the same tables.
TEST(AccessFixtures, ValuesReadBackExactly) {
    const TReadCase cases[] = {
        {"V1997/test.mdb", Table1Sql, Table1Types, Table1Rows},
        {"V2000/test.mdb", Table1Sql, Table1Types, Table1Rows},
        {"V2007/test.accdb", Table1Sql, Table1Types, Table1Rows},
        {"V2010/test.accdb", Table1Sql, Table1Types, Table1Rows},
        {"V2000/numeric.mdb", "select * from [test]", NumericTypes, {"some data|1|0|0|4|-1|1"}},
        {"V2003/numeric.mdb", "select * from [test]", NumericTypes, {"some data|1|0|0|4|-1|1"}},
        {"V2007/numeric.accdb", "select * from [test]", NumericTypes, {"some data|1|0|0|4|-1|1"}},
        {"V2010/numeric.accdb", "select * from [test]", NumericTypes, {"some data|1|0|0|4|-1|1"}},
        {"V2016/currency.accdb", "select * from [Table]", {ftAutoInc, ftCurrency}, {"1|42.0000"}},
        {"V2016/bigint.accdb", "select * from [Table]", {ftAutoInc, ftLargeint}, {"1|42"}},
        {"password/V2000_no-password.mdb",
         "select * from [Table1]",
         {ftAutoInc, ftString},
         {"1|One", "2|Two", "3|Three"}},
        {"V2016/attachments.accdb",
         "select [ID], [Comment] from [Table1]",
         {ftAutoInc, ftString},
         {"1|0 Attachments", "2|1 Attachment", "3|3 Attachments"}},
        {"V2000/test.mdb", "select * from [Table3]", {ftAutoInc, ftString}, {}},
        // Date/Time Extended: 100 ns steps, years from 1; an empty value is a null.
        {"access-made/V2019/extDateTestV2019.accdb",
         "select [ID], [DateExt] from [Table1] where [ID] in (5, 6, 8) order by [ID]",
         {ftAutoInc, ftTimeStamp},
         {"5|", "6|2021-06-14 22:45:12.345678900", "8|0100-06-14 12:45:00.123456700"}},
        // Calculated columns hold their values in the type of the result, not of the column.
        {"access-made/V2010/calcFieldTestV2010.accdb",
         "select [LastFirst], [LastFirstLen], [MonthlySalary], [IsRich], [AllNames], [WeeklySalary], "
         "[FloatTest], "
         "[BigNumTest] from [Table1] where [ID] <= 2 order by [ID]",
         {ftString, ftInteger, ftCurrency, ftBoolean, ftMemo, ftFMTBcd, ftSingle, ftFMTBcd},
         {"Wayne, Bruce|12|83333.3333|True|Wayne, Bruce=Wayne, "
          "Bruce|19230.7692307692|2583.2092|56505085819.424791296572280180",
          "Simpson, Bart|13|-0.0833|False|Simpson, Bart=Simpson, Bart|-0.0192307692307692|0.0035889593|"
          "-0.0784734499180612994241100748"}},
        // Multi-valued and attachment columns: values and file names from their hidden tables.
        {"access-made/V2010/complexDataTestV2010.accdb",
         "select [id], [multi-value-data], [attach-data] from [Table1] order by [id]",
         {ftString, ftMemo, ftMemo},
         {"row1||", "row2|value1; value4|test_data.txt; test_data2.txt",
          "row3|value1; value2; value3; value4|", "row4||test_data2.txt"}},
        {"V2016/attachments.accdb",
         "select [ID], [Attachments] from [Table1]",
         {ftAutoInc, ftMemo},
         {"1|", "2|attachment1.txt", "3|attachment1.txt; attachment2.txt; attachment3.txt"}},
        // Column kinds this reader does not know come as their stored bytes (a multi-valued column of
        // such values as its stored number).
        {"access-made/V2007/unsupportedFieldsTestV2007.accdb",
         "select * from [Test] order by [ID]",
         {ftAutoInc, ftVarBytes, ftVarBytes, ftInteger},
         {"1|FFFE736F6D6564617461|37000000|1", "2|FFFE6F746865722064617461|F3FFFFFF|2", "3||02000000|3"}},
        {"access-made/V2007/oldDatesV2007.accdb",
         "select * from [Table1] order by [ID]",
         {ftAutoInc, ftDateTime},
         {"1|1582-10-15 00:00:00", "2|1582-10-14 00:00:00", "3|1492-01-10 00:00:00",
          "4|1392-01-10 00:00:00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        TUniConnection conn;
        ConnectAccess(conn, c.File);
        TUniQuery q(&conn);
        q.SetSQL(c.Sql);
        q.Open();
        // Types are checked as well as rows, so a value that reads right but arrives in the wrong
        // field type still fails.
        EXPECT_EQ(TypesOf(q), c.Types);
        EXPECT_EQ(RowsOf(q), c.Expected);
    }
}

TEST(AccessFixtures, WideTypesWithUseUnicode) {
    RegisterAccessProvider();
    TUniConnection c;
    c.ProviderName = "Access";
    c.Database = FixturePath("access/V2010/numeric.accdb");
    // Without UseUnicode, the same [col1] reads as ftMemo, as in the numeric cases above. With it,
    // text columns and literals come back as their wide types.
    c.SpecificOptions["UseUnicode"] = "True";
    c.Connect();
    TUniQuery q(&c);
    q.SetSQL("select [col1], 'x' as k from [test]");
    q.Open();
    EXPECT_EQ(TypesOf(q), (std::vector<TFieldType>{ftWideMemo, ftWideString}));
}

TEST(AccessFixtures, MemoOfManyPagesReadsWhole) {
    TUniConnection c;
    ConnectAccess(c, "V2016/longtext.accdb");
    TUniQuery q(&c);
    q.SetSQL("select [LongText] from [Table1]");
    q.Open();
    std::string text = q.Fields(0).AsString();
    // The length catches a lost or doubled page, and the two ends catch a wrong start or finish.
    EXPECT_EQ(text.size(), 5000u);
    EXPECT_EQ(text.substr(0, 27), "Lorem ipsum dolor sit amet,");
    EXPECT_EQ(text.substr(text.size() - 9), "dignissim");
}

// Every fixture either opens and reads all its tables, or fails with an error naming the file.
// Each table gives as many rows as libmdb's own scan of its pages.
TEST(AccessFixtures, EveryFileOpensOrFailsCleanly) {
    // Each table's rows are counted by stepping the cursor, then compared with mdb-export run on
    // the same file.
    int opened = ForEachFixtureTable([](TUniConnection& c, const std::string& table) {
        SCOPED_TRACE(table);
        TUniQuery q(&c);
        q.SetSQL("select * from [" + table + "]");
        q.Open();
        size_t rows = 0;
        for (; !q.Eof(); q.Next()) ++rows;
        EXPECT_EQ(rows, MdbExportRowCount(c.Database, table));
    });
    // The number of fixture files outside encryption/ that must open.
    EXPECT_EQ(opened, 42);
}

// A whole table is read and counted straight from the file; a query over the same table goes through
// the SQL engine. Both give every table of every fixture with the same fields and the same typed values.
TEST(AccessFixtures, WholeTablesReadAsTheSqlEngineReadsThem) {
    // Writes out a result's column shape: name, numeric field type, size, precision, scale and the
    // attachment flag. Both cursors must agree on all of them.
    const auto fields = [](TUniQuery& q) {
        std::string out;
        for (int i = 0; i < q.FieldCount(); ++i) {
            const TUniField& f = q.Fields(i);
            out += f.FieldName() + ":" + std::to_string(static_cast<int>(f.DataType())) + "(" +
                   std::to_string(f.Size()) + "," + std::to_string(f.Precision()) + "," +
                   std::to_string(f.Scale()) + (f.Attachment() ? ",attachment" : "") + ") ";
        }
        return out;
    };
    // Writes each value with its kind, so an integer 1 and a double 1 differ; %.17g gives enough
    // digits to tell any two distinct doubles apart.
    const auto value = [](const TDalValue& v) {
        const TDalDateTime& d = v.DateTime;
        char number[64];
        std::snprintf(number, sizeof number, "%.17g", v.Dbl);
        switch (v.Kind) {
            case TDalValueKind::Null:
                return std::string("null");
            case TDalValueKind::Integer:
                return "int " + std::to_string(v.Int);
            case TDalValueKind::Double:
                return "double " + std::string(number);
            case TDalValueKind::DateTime:
                return "date " + std::to_string(d.Year) + "-" + std::to_string(d.Month) + "-" +
                       std::to_string(d.Day) + " " + std::to_string(d.Hour) + ":" + std::to_string(d.Minute) +
                       ":" + std::to_string(d.Second) + "." + std::to_string(d.Fraction);
            case TDalValueKind::Decimal:
                return "decimal " + v.Data;
            case TDalValueKind::Bytes:
                return "bytes " + v.Data;
            case TDalValueKind::Text:
                return "text " + v.Data;
        }
        // Reached only for a kind not listed above.
        return std::string("?");
    };
    int tables = 0;
    ForEachFixtureTable([&](TUniConnection& c, const std::string& table) {
        ++tables;
        // Opens both statements on one connection and walks them in step, driven by the engine
        // cursor. The Eof checks inside and after the loop require the same number of rows. An
        // ASSERT failure ends only this comparison, not the walk.
        const auto same = [&](const std::string& plain, const std::string& query) {
            SCOPED_TRACE(plain);
            TUniQuery direct(&c), engine(&c);
            direct.SetSQL(plain);
            engine.SetSQL(query);
            direct.Open();
            engine.Open();
            ASSERT_EQ(fields(direct), fields(engine));
            for (int row = 1; !engine.Eof(); direct.Next(), engine.Next(), ++row) {
                ASSERT_FALSE(direct.Eof()) << "row " << row;
                for (int i = 0; i < engine.FieldCount(); ++i)
                    ASSERT_EQ(value(direct.Fields(i).Value()), value(engine.Fields(i).Value()))
                        << "row " << row << ", " << i;
            }
            EXPECT_TRUE(direct.Eof());
        };
        const std::string from = " from [" + table + "]";
        // select * is read straight from the file, while [table].* goes through the SQL engine.
        same("select *" + from, "select [" + table + "].*" + from);
        // Counts of the whole table are taken on the file too.
        same("select count(*)" + from, "select count(*)" + from + " where 1 = 1");
        same("select count(1) as n from (select *" + from + ") a",
             "select count(1) as n from (select [" + table + "].*" + from + ") a");
        // The columns backwards, the last one again at the end, in another letter case.
        TUniQuery columns(&c);
        columns.SetSQL("select *" + from);
        columns.Open();
        std::string plain, query;
        // i runs from the last index down to -1, and -1 picks the last field again. For fields A,
        // B, C the list becomes [C], [B], [A], [C], upper-cased, so name lookup must ignore case.
        for (int i = columns.FieldCount() - 1; i >= -1; --i) {
            const std::string name =
                UpperCase(columns.Fields(i < 0 ? columns.FieldCount() - 1 : i).FieldName());
            plain += std::string(plain.empty() ? "" : ", ") + "[" + name + "]";
            // The engine side qualifies each column with its table and aliases it back to its own
            // name, so the two column shapes match.
            query +=
                std::string(query.empty() ? "" : ", ") + "[" + table + "].[" + name + "] as [" + name + "]";
        }
        same("select " + plain + from, "select " + query + from);
    });
    // The total number of tables over all the fixture files that the walk opened.
    EXPECT_EQ(tables, 72);
}

// Characters past U+FFFF (UTF-16 surrogate pairs): each row holds "a", the character of its key, "a".
TEST(AccessFixtures, CharactersBeyondTheBasicPlane) {
    TUniConnection c;
    ConnectAccess(c, "access-made/V2010/testEmoticonsV2010.accdb");
    TUniQuery q(&c);
    q.SetSQL("select [key], [data] from [data]");
    int rows = 0;
    for (q.Open(); !q.Eof(); q.Next(), ++rows) {
        // The key is the code point of the character stored in its row. It must be at least
        // U+10000 so that the four-byte UTF-8 form below applies.
        auto cp = static_cast<uint32_t>(q.Fields(0).AsInteger());
        ASSERT_GE(cp, 0x10000u);
        // Encodes the code point as four UTF-8 bytes between two 'a's; for 0x1F600 the bytes are
        // F0 9F 98 80.
        std::string expected = {'a',
                                static_cast<char>(0xF0 | cp >> 18),
                                static_cast<char>(0x80 | (cp >> 12 & 0x3F)),
                                static_cast<char>(0x80 | (cp >> 6 & 0x3F)),
                                static_cast<char>(0x80 | (cp & 0x3F)),
                                'a'};
        EXPECT_EQ(q.Fields(1).AsString(), expected) << cp;
    }
    EXPECT_EQ(rows, 80);
}

// A stored date outside what Access allows fails that value only: it reads as its day number.
TEST(AccessFixtures, ADateOutOfRangeFailsOneValueNotTheTable) {
    TTempDir dir;
    std::string file = ReadFileText(FixturePath("access/access-made/V2007/oldDatesV2007.accdb"));
    // Finds the first 8 bytes of the file equal to the stored double and overwrites them with the
    // new double's bytes; the ASSERT stops if that value is not found.
    auto patch = [&file](double stored, double wanted) {
        std::string from(reinterpret_cast<const char*>(&stored), 8),
            to(reinterpret_cast<const char*>(&wanted), 8);
        size_t at = file.find(from);
        ASSERT_NE(at, std::string::npos);
        file.replace(at, 8, to);
    };
    patch(-115858.0, 1e7);        // row 1, 1582-10-15: now past the year 9999
    patch(-115859.0, -657434.5);  // row 2, 1582-10-14: now 100-01-01 at noon, the first day Access allows
    WriteFileText(dir.File("dates.accdb"), file);
    RegisterAccessProvider();
    TUniConnection c;
    c.ProviderName = "Access";
    c.Database = dir.File("dates.accdb");
    c.Connect();
    // Row 1 is past what Access allows, so it reads as the raw number 1e7 while the other rows
    // still read as dates.
    EXPECT_EQ(QueryRows(c, "select * from [Table1] order by [ID]"),
              (Rows{"1|1e+07", "2|0100-01-01 12:00:00", "3|1492-01-10 00:00:00", "4|1392-01-10 00:00:00"}));
}

TEST(AccessFixtures, BadFilesFailWithTheFileName) {
    TTempDir dir;
    WriteFileText(dir.File("text.mdb"), "hello, this is not a database");
    // Two zeroed 4096-byte pages with a header that marks the file as Jet. The file is recognised
    // as Access but then found damaged, not reported as a foreign file.
    std::string jet(8192, '\0');
    jet[1] = 1;
    jet.replace(4, 15, "Standard Jet DB");
    jet[0x14] = 1;
    WriteFileText(dir.File("short.mdb"), jet);
    struct Case {
        std::string Path;
        std::string Reason;
    };
    std::vector<Case> cases = {{dir.File("missing.mdb"), "file not found"},
                               {dir.File("text.mdb"), "the file is not an Access database"},
                               {dir.File("short.mdb"), "the file is truncated or damaged"},
                               {dir.Path(), "not a file"}};
    // Permissions do not hold back root.
    if (geteuid() != 0) {
        WriteFileText(dir.File("locked.mdb"), jet);
        // Mode 0 removes every permission, so reading fails with the system's Permission denied
        // text.
        chmod(dir.File("locked.mdb").c_str(), 0);
        cases.push_back({dir.File("locked.mdb"), "cannot read the file: Permission denied"});
    }
    RegisterAccessProvider();
    for (const auto& k : cases) {
        TUniConnection c;
        c.ProviderName = "Access";
        c.Database = k.Path;
        try {
            c.Connect();
            // Reached only if Connect did not throw.
            ADD_FAILURE() << k.Path;
        } catch (const EUniError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open Access database " + k.Path + ": " + k.Reason);
        }
    }
}

// A file cut at a page boundary: a table whose pages were cut off fails with its name, never
// giving the rows that are left.
TEST(AccessFixtures, CutFileFailsTheTablesItCut) {
    TTempDir dir;
    const std::string original = ReadFileText(FixturePath("access/V2000/test.mdb"));
    // Keeps half of the whole 4096-byte pages. A 100000-byte file has 24 whole pages, so 12 pages,
    // 49152 bytes, are kept.
    WriteFileText(dir.File("cut.mdb"), original.substr(0, original.size() / 4096 / 2 * 4096));
    RegisterAccessProvider();
    TUniConnection c;
    c.ProviderName = "Access";
    c.Database = dir.File("cut.mdb");
    // Connect still succeeds on the cut file; the damage shows only when each table is read.
    c.Connect();
    // Table1's rows lie before the cut; Table2's properties (its defaults and required columns),
    // Table3's definition and Table4's data pages lie past it.
    std::string errors;
    for (const std::string table : {"Table1", "Table2", "Table3", "Table4"}) {
        std::string error = ErrorOf([&] { QueryRows(c, "select * from [" + table + "]"); });
        // ErrorOf gives "(no error)" when the read does not throw, so a table lying wholly before
        // the cut is skipped.
        if (error == "(no error)") continue;
        const std::string prefix =
            "Cannot read table " + table + " of Access database " + dir.File("cut.mdb") + ": ";
        EXPECT_TRUE(error.starts_with(prefix)) << error;
        // The temporary path inside a message is replaced by F, so the expected text does not
        // depend on the directory.
        errors += table + ": " + ReplaceAll(error.substr(prefix.size()), dir.File("cut.mdb"), "F") + "\n";
    }
    EXPECT_EQ(
        errors,
        "Table2: its properties in the catalogue are damaged: page 14: damaged long value: page 703 lies "
        "outside "
        "the file\n"
        "Table3: page 736: Damaged table definition: its pages run in a circle or past the end of the file\n"
        "Table4: page 741: damaged page usage map on page 741: beyond the end of the file\n");
}

// An encoded Jet file (Access 97 to 2003: every page after the first under RC4, keyed by the database
// key and the page number) reads as the plain file it was made from; the writer leaves it alone.
TEST(AccessFixtures, EncodedFilesReadAsThePlainOnes) {
    TTempDir dir;
    RegisterAccessProvider();
    const std::uint32_t key = 0x5A17C0DE;
    for (const char* fixture : {"access/V1997/test.mdb", "access/V2000/test.mdb",
                                "access/access-made/V2003/testUnicodeCompV2003.mdb"}) {
        SCOPED_TRACE(fixture);
        std::string coded = ReadFileText(FixturePath(fixture));
        auto* bytes = reinterpret_cast<std::uint8_t*>(coded.data());
        // The key is stored in the header word at 0x3E by XOR, so the reader can recover it and
        // decode the pages.
        Put32(bytes + 0x3E, Get32(bytes + 0x3E) ^ key);
        // A zero at 0x14 means 2048-byte pages; any other value means 4096.
        const size_t pageSize = bytes[0x14] == 0 ? 2048 : 4096;
        // Page 0 stays plain, and only whole pages are coded, each with its own page number in the
        // key.
        for (size_t page = 1; page < coded.size() / pageSize; ++page)
            JetCodePage(key, static_cast<std::uint32_t>(page), bytes + page * pageSize, pageSize);
        WriteFileText(dir.File("coded.mdb"), coded);
        TUniConnection plain, encoded;
        plain.ProviderName = encoded.ProviderName = "Access";
        plain.Database = FixturePath(fixture);
        encoded.Database = dir.File("coded.mdb");
        plain.Connect();
        encoded.Connect();
        TUniMetaData tables(&plain);
        tables.MetaDataKind = "Tables";
        tables.Open();
        // compared counts tables, so the check below fails if the metadata listed none.
        int compared = 0;
        for (; !tables.Eof(); tables.Next(), ++compared) {
            const std::string sql = "select * from [" + tables.FieldByName("TABLE_NAME").AsString() + "]";
            EXPECT_EQ(QueryRows(encoded, sql), QueryRows(plain, sql)) << sql;
        }
        EXPECT_GT(compared, 0);
        // Opening the coded file for writing is refused, and its bytes on disk stay as written.
        EXPECT_EQ(ErrorOf([&] { TJetDatabase::Open(dir.File("coded.mdb"), ""); }),
                  "The file is encoded or encrypted; it cannot be written");
        EXPECT_EQ(ReadFileText(dir.File("coded.mdb")), coded);
    }
}

TEST(AccessFixtures, InterleavedCursorsOnTwoTablesAndASelfJoin) {
    TUniConnection c;
    ConnectAccess(c, "password/V2000_no-password.mdb");
    TUniQuery a(&c), b(&c);
    // One row per fetch makes the two cursors' reads of the same table interleave row by row.
    a.FetchRows = 1;
    b.FetchRows = 1;
    a.SetSQL("select [Data] from [Table1] order by [ID]");
    b.SetSQL("select [ID] from [Table1] order by [ID] desc");
    a.Open();
    b.Open();
    std::string seen;
    for (; !a.Eof() && !b.Eof(); a.Next(), b.Next())
        seen += a.Fields(0).AsString() + b.Fields(0).AsString() + " ";
    // a walks Data by ascending ID while b walks IDs descending, which pairs One with 3, Two with
    // 2 and Three with 1.
    EXPECT_EQ(seen, "One3 Two2 Three1 ");
    // The self-join on ID + 1 pairs each row with the next one. The last row has no partner, so
    // only two rows come out.
    EXPECT_EQ(
        QueryRows(c,
                  "select x.[Data], y.[Data] from [Table1] x inner join [Table1] y on y.[ID] = x.[ID] + 1 "
                  "order by x.[ID]"),
        (Rows{"One|Two", "Two|Three"}));
}

TEST(AccessFixtures, DatabasePasswordIsChecked) {
    struct Case {
        const char* File;
        const char* Password;
        const char* Error;  // empty: opens
    };
    const Case cases[] = {
        {"password/V2000_with-password.mdb", "password", ""},
        {"password/V2000_with-password.mdb", "", "the file has a database password and none was given"},
        {"password/V2000_with-password.mdb", "Password",
         "the file has a database password and the password given is not it"},
        {"password/V2000_no-password.mdb", "anything", ""},
        {"V1997/test.mdb", "", ""}};
    RegisterAccessProvider();
    for (const auto& k : cases) {
        TUniConnection c;
        c.ProviderName = "Access";
        c.Database = FixturePath(std::string("access/") + k.File);
        c.Password = k.Password;
        // An empty Error means the connection must open.
        if (!*k.Error) {
            EXPECT_NO_THROW(c.Connect()) << k.File << " " << k.Password;
            continue;
        }
        try {
            c.Connect();
            ADD_FAILURE() << k.File << " " << k.Password;
        } catch (const EUniError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open Access database " + c.Database + ": " + k.Error);
        }
    }
}

// The inner side of a join is scanned once per outer row: first from the file, then from memory.
TEST(AccessFixtures, RepeatedInnerScansGiveTheSameRows) {
    TUniConnection c;
    ConnectAccess(c, "password/V2000_no-password.mdb");
    // Three rows joined three times gives 3 x 3 x 3 = 27, and the inner tables are scanned again
    // for every outer row.
    EXPECT_EQ(QueryRows(c, "select count(*) from [Table1] a, [Table1] b, [Table1] d"), Rows{"27"});
    // & joins the values as text, and order by 1 sorts that text. The pairs with b.ID >= a.ID are
    // (1,1), (1,2), (1,3), (2,2), (2,3) and (3,3), so for a = 1 the rows come out as One, Three,
    // Two.
    EXPECT_EQ(
        QueryRows(c,
                  "select a.[ID] & b.[Data] from [Table1] a, [Table1] b where b.[ID] >= a.[ID] order by 1"),
        (Rows{"1One", "1Three", "1Two", "2Three", "2Two", "3Three"}));
    // Only ID 1 has a row with ID + 2 (namely 3), so exists keeps just One.
    EXPECT_EQ(QueryRows(c,
                        "select [Data] from [Table1] a where exists (select 1 from [Table1] b where b.[ID] = "
                        "a.[ID] + 2)"),
              Rows{"One"});
}
