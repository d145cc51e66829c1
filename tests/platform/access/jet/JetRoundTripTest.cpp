// Every column type written by the Jet writer and read back by the writer itself, by libmdb
// (mdb-export) and by mdb-reader.
#include <gtest/gtest.h>

#include <clocale>

#include "AccessReaders.h"
#include "JetTestTables.h"
#include "JetTestValues.h"
#include "platform/access/jet/UJetDatabase.h"
#include "platform/os/UErrors.h"
#include "platform/os/UTextUtil.h"
#include "support/TestSupport.h"

namespace {

// "*": the reader is known to show this value wrongly (libmdb: dates outside 1900-2037,
// characters beyond the Basic Multilingual Plane, binary values from a zero byte on; both: days before
// 1899-12-30 read as one signed number instead of a day and a time of that day).
const std::string Unreliable = "*";

// One value: the column it goes into, the input, and the text expected from the writer's own
// ShowValue, from mdb-export and from mdb-reader. Unreliable in a field skips that one comparison.
struct TTypeCase {
    std::string Column;
    TJetValue Input;
    std::string Own, Libmdb, MdbReader;
};

// Joins n copies of s; n = 0 gives "".
std::string Repeat(const std::string& s, std::size_t n) {
    std::string out;
    for (std::size_t k = 0; k < n; ++k) out += s;
    return out;
}

const std::string LongMemo = Repeat("Memo über mehrere Seiten, 東京. ", 3000);  // 90,000 characters
// Building the string with an explicit length of 4 keeps the zero byte, where the literal alone
// would end; 30,000 copies give 120,000 bytes.
const std::string LongOle = Repeat(std::string("\x00\x01\xFE\xFF", 4), 30000);
const std::string Guid = "{12345678-9ABC-DEF0-1234-56789ABCDEF0}";

// Order matters: SetUp inserts case k as the row with id k.
std::vector<TTypeCase> TypeCases() {
    using S = std::string;
    return {
        {"c_bool", true, "1", "1", "1"},
        {"c_bool", false, "0", "0", "0"},
        {"c_byte", std::int64_t{0}, "0", "0", "0"},
        {"c_byte", std::int64_t{255}, "255", "255", "255"},
        {"c_short", std::int64_t{-32768}, "-32768", "-32768", "-32768"},
        {"c_short", S("32767"), "32767", "32767", "32767"},
        {"c_long", std::int64_t{INT32_MIN}, "-2147483648", "-2147483648", "-2147483648"},
        {"c_long", std::int64_t{INT32_MAX}, "2147483647", "2147483647", "2147483647"},
        {"c_cur", S("-922337203685477.5808"), "-922337203685477.5808", "-922337203685477.5808",
         "-922337203685477.5808"},
        {"c_cur", S("922337203685477.5807"), "922337203685477.5807", "922337203685477.5807",
         "922337203685477.5807"},
        {"c_cur", 12.5, "12.5000", "12.5000", "12.5000"},
        {"c_single", 0.5, "0.5", "0.5", "0.5"},
        {"c_single", S("-16777216"), "-16777216", "-16777216", "-16777216"},
        {"c_double", -0.1, "-0.1", "-0.1", "-0.1"},
        {"c_double", 1.7976931348623157e308, "1.7976931348623157e+308", "1.797693134862316e+308",
         "1.7976931348623157e+308"},
        {"c_date", S("1999-12-31 23:59:59"), "1999-12-31 23:59:59", "1999-12-31 23:59:59",
         "1999-12-31 23:59:59"},
        {"c_date", S("1899-12-30 00:00:00"), "1899-12-30 00:00:00", Unreliable, "1899-12-30 00:00:00"},
        {"c_date", S("9999-12-31 23:59:59"), "9999-12-31 23:59:59", Unreliable, "9999-12-31 23:59:59"},
        {"c_date", S("1850-06-15 12:30:00"), "1850-06-15 12:30:00", Unreliable, Unreliable},
        {"c_bin", TJetBytes{0xAB, 0xFF, 0x10}, "ABFF10", "ABFF10", "ABFF10"},
        {"c_bin", TJetBytes{0x00, 0x01}, "0001", Unreliable, "0001"},
        {"c_text", S(""), "", "NULL", ""},  // libmdb shows an empty text as NULL
        {"c_text", S("ABCDEFGHIJKLMNOPQRST"), "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST",
         "ABCDEFGHIJKLMNOPQRST"},
        {"c_text", S("Grüße, 東京"), "Grüße, 東京", "Grüße, 東京", "Grüße, 東京"},
        {"c_text", S("\xF0\x9F\x99\x82 ok"), "\xF0\x9F\x99\x82 ok", Unreliable, "\xF0\x9F\x99\x82 ok"},
        {"c_memo", S("short"), "short", "short", "short"},
        {"c_memo", S(LongMemo), LongMemo, LongMemo, LongMemo},
        {"c_ole", TJetBytes(LongOle.begin(), LongOle.end()), HexOf(LongOle), HexOf(LongOle), HexOf(LongOle)},
        {"c_ole", TJetBytes(3000, 0x5A), HexOf(std::string(3000, 'Z')), HexOf(std::string(3000, 'Z')),
         HexOf(std::string(3000, 'Z'))},
        // libmdb prints a GUID as text without its fourth dash.
        {"c_guid", S(Guid), Guid, HexOf("{12345678-9ABC-DEF0-123456789ABCDEF0}"),
         "12345678-9abc-def0-1234-56789abcdef0"},
        {"c_dec", S("-99999999999999.9999"), "-99999999999999.9999", "-99999999999999.9999",
         "-99999999999999.9999"},
        {"c_dec", std::int64_t{42}, "42.0000", "42.0000", "42.0000"},
    };
}

// The column order fixes the positions used below: 9 is c_bin, 10 is c_text and 14 is c_dec.
TJetTableDef TypesTable() {
    using T = TJetType;
    TJetTableDef def{
        "Types",
        {JetColumn("id", T::Long), JetColumn("c_bool", T::Boolean), JetColumn("c_byte", T::Byte),
         JetColumn("c_short", T::Short), JetColumn("c_long", T::Long), JetColumn("c_cur", T::Currency),
         JetColumn("c_single", T::Single), JetColumn("c_double", T::Double), JetColumn("c_date", T::DateTime),
         JetColumn("c_bin", T::Binary, 8), JetColumn("c_text", T::Text, 20), JetColumn("c_ole", T::OleObject),
         JetColumn("c_memo", T::Memo), JetColumn("c_guid", T::Guid), JetColumn("c_dec", T::Decimal)},
        {JetIndex("PrimaryKey", "id", true, true)}};
    // back() is c_dec; with scale 4, the input 42 is shown as "42.0000".
    def.Columns.back().Precision = 18;
    def.Columns.back().Scale = 4;
    return def;
}

class JetRoundTrip : public ::testing::TestWithParam<TJetFormat> {
  protected:
    // One row per case holding only its column; the last row is all NULL.
    void SetUp() override {
        // The extension follows the format under test.
        File = Dir.File(GetParam() == TJetFormat::Jet4 ? "types.mdb" : "types.accdb");
        auto db = TJetDatabase::Create(File, GetParam());
        db->CreateTable(TypesTable());
        db->BeginTransaction();
        // Each row sets only id and the column of its case.
        for (std::size_t k = 0; k < Cases.size(); ++k)
            db->Insert("Types", {"id", Cases[k].Column}, {static_cast<std::int64_t>(k), Cases[k].Input});
        // The last row sets only id, for the NULL checks in ExpectRows.
        db->Insert("Types", {"id"}, {static_cast<std::int64_t>(Cases.size())});
        db->Commit();
        // Column names in table order, for ColumnIndex.
        for (const TJetColumnDef& c : TypesTable().Columns) Columns.push_back(c.Name);
    }

    // Position of name in Columns; a name that is not there gives Columns.size().
    std::size_t ColumnIndex(const std::string& name) const {
        return static_cast<std::size_t>(std::find(Columns.begin(), Columns.end(), name) - Columns.begin());
    }

    // Compares what a reader shows with the cases; rows must come in insertion order.
    void ExpectRows(const std::vector<std::vector<std::string>>& rows, std::string TTypeCase::*expected,
                    const std::string& reader) {
        // One row per case plus the NULL row.
        ASSERT_EQ(rows.size(), Cases.size() + 1) << reader;
        for (std::size_t k = 0; k < Cases.size(); ++k) {
            const TTypeCase& c = Cases[k];
            ASSERT_EQ(rows[k].size(), Columns.size()) << reader;
            // Unreliable skips the comparison but still requires the row to have all its columns.
            if (c.*expected == Unreliable) continue;
            EXPECT_EQ(rows[k][ColumnIndex(c.Column)], c.*expected)
                << reader << ", case " << k << " " << c.Column;
        }
        // Starts at 1 to skip id; every reader shows Boolean as 0 in the NULL row, and all other
        // columns as NULL.
        for (std::size_t i = 1; i < Columns.size(); ++i)
            EXPECT_EQ(rows.back()[i], Columns[i] == "c_bool" ? "0" : "NULL")
                << reader << ", NULL row " << Columns[i];
    }

    TTempDir Dir;
    std::string File;
    std::vector<TTypeCase> Cases = TypeCases();
    std::vector<std::string> Columns;
};

TEST_P(JetRoundTrip, WriterReadsBackEveryType) {
    auto db = TJetDatabase::Open(File);
    std::vector<std::vector<std::string>> rows;
    TJetTableDef def = TypesTable();
    // Each value is shown with the type declared at its position in TypesTable, so Scan must
    // return the columns in definition order.
    db->Scan("Types", [&](const TJetRow& row) {
        std::vector<std::string> shown;
        for (std::size_t i = 0; i < row.size(); ++i) shown.push_back(ShowValue(row[i], def.Columns[i].Type));
        rows.push_back(shown);
    });
    ExpectRows(rows, &TTypeCase::Own, "writer");
}

TEST_P(JetRoundTrip, LibmdbReadsBackEveryType) {
    ExpectRows(MdbExport(File, "Types"), &TTypeCase::Libmdb, "mdb-export");
    EXPECT_EQ(MdbTables(File), std::vector<std::string>{"Types"});
    // Looks for each expected line as a substring of the mdb-schema output.
    std::string schema = RunCommand("mdb-schema -T Types " + ShellQuote(File) + " access").Output;
    for (const char* line :
         {"[id]\t\t\tLong Integer NOT NULL", "[c_bool]\t\t\tBoolean NOT NULL", "[c_byte]\t\t\tByte,",
          "[c_short]\t\t\tInteger,", "[c_cur]\t\t\tCurrency,", "[c_single]\t\t\tSingle,",
          "[c_date]\t\t\tDateTime,", "[c_bin]\t\t\tBinary,", "[c_text]\t\t\tText (20),", "[c_ole]\t\t\tOLE",
          "[c_memo]\t\t\tMemo/Hyperlink", "[c_guid]\t\t\tReplication ID,", "[c_dec]\t\t\tNumeric (18, 4)"})
        EXPECT_NE(schema.find(line), std::string::npos) << line << " in\n" << schema;
}

TEST_P(JetRoundTrip, MdbReaderReadsBackEveryType) {
    SKIP_WITHOUT_MDB_READER();
    TMdbReaderDump dump = MdbReaderDump(File);
    ASSERT_EQ(dump.Tables.size(), 1u);
    const TMdbReaderTable& t = dump.Tables.at("Types");
    // Each column as name:type, as mdb-reader names the types.
    EXPECT_EQ(t.Columns,
              (std::vector<std::string>{"id:long", "c_bool:boolean", "c_byte:byte", "c_short:integer",
                                        "c_long:long", "c_cur:currency", "c_single:float", "c_double:double",
                                        "c_date:datetime", "c_bin:binary", "c_text:text", "c_ole:ole",
                                        "c_memo:memo", "c_guid:repid", "c_dec:numeric"}));
    ExpectRows(t.Rows, &TTypeCase::MdbReader, "mdb-reader");
}

TEST_P(JetRoundTrip, DescribeGivesTheDefinitionBack) {
    auto db = TJetDatabase::Open(File);
    // The table is created as "Types" and looked up as "types", so the lookup must match
    // regardless of case.
    TJetTableDef expected = TypesTable(), actual = db->Describe("types");
    ASSERT_EQ(actual.Columns.size(), expected.Columns.size());
    for (std::size_t i = 0; i < expected.Columns.size(); ++i) {
        EXPECT_EQ(actual.Columns[i].Name, expected.Columns[i].Name);
        EXPECT_EQ(actual.Columns[i].Type, expected.Columns[i].Type);
    }
    // Positions 10, 9 and 14 are c_text, c_bin and c_dec.
    EXPECT_EQ(actual.Columns[10].Size, 20);
    EXPECT_EQ(actual.Columns[9].Size, 8);
    EXPECT_EQ(actual.Columns[14].Precision, 18);
    EXPECT_EQ(actual.Columns[14].Scale, 4);
    EXPECT_TRUE(actual.Columns[0].NotNull);  // primary key column
    ASSERT_EQ(actual.Indexes.size(), 1u);
    EXPECT_TRUE(actual.Indexes[0].Primary);
}

// Names the instantiations Jet4 and Ace12.
INSTANTIATE_TEST_SUITE_P(Formats, JetRoundTrip, ::testing::Values(TJetFormat::Jet4, TJetFormat::Ace12),
                         [](const auto& info) { return info.param == TJetFormat::Jet4 ? "Jet4" : "Ace12"; });

}  // namespace

namespace {

// Texts and doubles become numbers the same way in a locale whose decimal separator is ','.
TEST(JetValues, NumbersIgnoreTheProcessLocale) {
    // Copied into a string because the next setlocale call may overwrite the buffer it returns.
    std::string saved = std::setlocale(LC_ALL, nullptr);
    // A failed setlocale leaves the locale unchanged, so a skip needs no restore.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    TTempDir dir;
    {
        auto db = TJetDatabase::Create(dir.File("l.mdb"), TJetFormat::Jet4);
        TJetTableDef def{"T",
                         {JetColumn("D", TJetType::Double), JetColumn("C", TJetType::Currency),
                          JetColumn("S", TJetType::Text, 10), JetColumn("N", TJetType::Decimal)},
                         {}};
        // Scale 4 makes N show 2.5 as "2.5000".
        def.Columns[3].Scale = 4;
        db->CreateTable(def);
        // Text into Double, a double into Currency, a double into Text and a double into Decimal:
        // each conversion must use '.' under a locale whose separator is ','.
        db->Insert("T", {"D", "C", "S", "N"}, {std::string("1.5"), 12.25, 0.5, 2.5});
        // "1,5" must be refused and not read as 1.5 through the locale.
        EXPECT_THROW(db->Insert("T", {"D"}, {std::string("1,5")}), EError);
    }
    // Restores the saved locale before the file is read back.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(MdbExport(dir.File("l.mdb"), "T"),
              (std::vector<std::vector<std::string>>{{"1.5", "12.2500", "0.5", "2.5000"}}));
}

}  // namespace
