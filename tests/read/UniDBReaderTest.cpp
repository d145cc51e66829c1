// The database reader over real Access files: every fixture table, value texts, positioning,
// previews, counting and its failures.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "ReadTestSupport.h"
#include "db/UDBObjectFactory.h"
#include "platform/dal/UUniMetaData.h"
#include "platform/dal/UUniQuery.h"
#include "platform/os/ULocaleSettings.h"
#include "platform/os/UTextUtil.h"

namespace {

std::string Hex(const std::string& bytes) {
    std::string out;
    char buf[3];
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02X", c);
        out += buf;
    }
    return out;
}

std::string DateTimeParts(const TDalDateTime& d, TFieldType type, int fractionDigits) {
    char date[16], time[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", d.Year, d.Month, d.Day);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", d.Hour, d.Minute, d.Second);
    if (type == TFieldType::ftDate) return date;
    if (type == TFieldType::ftTime) return time;
    std::string text = std::string(date) + " " + time;
    if (type != TFieldType::ftTimeStamp) return text;
    // Microseconds, or nanoseconds when those are not zero or the column keeps more than six digits.
    char fraction[16];
    std::snprintf(fraction, sizeof fraction, "%09d", d.Fraction);
    std::string digits = fraction;
    if (digits.ends_with("000") && fractionDigits <= 6) digits.resize(6);
    return text + "." + digits;
}

// The number of significant digits of a number's text.
int SignificantDigits(const std::string& text) {
    std::string mantissa = text.substr(0, text.find_first_of("eE"));
    std::string digits;
    for (char c : mantissa)
        if (c >= '0' && c <= '9') digits += c;
    size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return 1;
    size_t last = digits.find_last_not_of('0');
    // Trailing zeros before the point count as digits of an integer part.
    size_t point = mantissa.find('.');
    if (point == std::string::npos) last = digits.size() - 1;
    return static_cast<int>(last - first + 1);
}

// Checks a floating-point text: it reads back to the value, and one digit less would not.
void ExpectShortestRoundTrip(const std::string& text, double value, bool single) {
    double back = std::strtod(text.c_str(), nullptr);
    if (single) {
        EXPECT_EQ(static_cast<float>(back), static_cast<float>(value)) << text;
    } else {
        EXPECT_EQ(back, value) << text;
    }
    int digits = SignificantDigits(text);
    if (digits <= 1) return;
    char shorter[400];
    std::snprintf(shorter, sizeof shorter, "%.*g", digits - 1, value);
    double s = std::strtod(shorter, nullptr);
    bool same = single ? static_cast<float>(s) == static_cast<float>(value) : s == value;
    EXPECT_FALSE(same) << text << " is longer than " << shorter;
}

// Compares the reader's text of a field with the typed value the data access layer holds.
void ExpectFieldText(const std::string& text, const TUniField& field) {
    const TDalValue& v = field.Value();
    TFieldType type = field.DataType();
    SCOPED_TRACE(field.FieldName() + " (" + FieldTypeName(type) + ")");
    switch (v.Kind) {
        case TDalValueKind::Null:  // a null timestamp has the all-zero form the statement builder reads as
                                   // NULL
            EXPECT_EQ(text, type == TFieldType::ftTimeStamp ? "0000-00-00 00:00:00.0" : "");
            break;
        case TDalValueKind::Integer:
            if (type == TFieldType::ftBoolean)
                EXPECT_EQ(text, v.Int ? "True" : "False");
            else
                EXPECT_EQ(text, std::to_string(v.Int));
            break;
        case TDalValueKind::Double:
            ExpectShortestRoundTrip(text, v.Dbl, type == TFieldType::ftSingle);
            break;
        case TDalValueKind::Decimal:
            EXPECT_EQ(text, v.Data);
            break;
        case TDalValueKind::DateTime:
            EXPECT_EQ(text, DateTimeParts(v.DateTime, type, field.Scale()));
            break;
        case TDalValueKind::Bytes:
            if (type == TFieldType::ftBytes || type == TFieldType::ftVarBytes)
                EXPECT_EQ(text, Hex(v.Data));
            else
                EXPECT_EQ(text, v.Data);
            break;
        case TDalValueKind::Text:
            EXPECT_EQ(text, v.Data);
            break;
    }
}

std::vector<std::string> TableNames(TUniConnection& connection) {
    TUniMetaData tables(&connection);
    tables.MetaDataKind = "Tables";
    tables.Open();
    std::vector<std::string> names;
    for (; !tables.Eof(); tables.Next())
        if (tables.FieldByName("TABLE_TYPE").AsString() == "TABLE")
            names.push_back(tables.FieldByName("TABLE_NAME").AsString());
    return names;
}

int64_t CountOf(TUniConnection& connection, const std::string& table) {
    TUniQuery count(&connection);
    count.SetSQL("select count(*) from [" + table + "]");
    count.Open();
    return count.Fields(0).AsLargeInt();
}

class UniDBReaderTest : public ReadTest {};

}  // namespace

// Every table of every fixture reads with the fixed value texts, row for row what the data access
// layer gives, and the reader counts as many rows as the table has.
TEST_F(UniDBReaderTest, EveryFixtureTableReadsAsTheDataAccessLayerGivesIt) {
    std::filesystem::path root = FixturePath("access");
    int tables = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        std::string extension = entry.path().extension().string();
        if ((extension != ".mdb" && extension != ".accdb") ||
            entry.path().string().find("encryption") != std::string::npos)
            continue;
        SCOPED_TRACE(std::filesystem::relative(entry.path(), root).string());
        TUniConnection source, check;
        for (TUniConnection* c : {&source, &check}) {
            c->ProviderName = "Access";
            c->Database = entry.path().string();
            c->Password = "password";  // the one file with a database password has this one
            c->Connect();
        }
        for (const std::string& table : TableNames(check)) {
            SCOPED_TRACE(table);
            ++tables;
            auto reader = TableReader(source, table);
            TUniQuery expected(&check);
            expected.SetSQL("select * from [" + table + "]");
            std::string layerError = ErrorOf([&] { expected.Open(); });
            if (layerError != "(no error)") {
                // What the layer cannot read fails the reader with the layer's message.
                EXPECT_EQ(ErrorOf([&] { reader->Open(); }), layerError);
                continue;
            }
            reader->Open();
            reader->GotoIndex(1);
            ASSERT_EQ(reader->FieldCount(), expected.FieldCount());
            int64_t rows = 0;
            for (; reader->HasNext(); reader->Next(), expected.Next()) {
                ASSERT_FALSE(expected.Eof()) << "more rows than the table has";
                ++rows;
                EXPECT_EQ(reader->RowIndex(), rows);
                for (int i = 0; i < reader->FieldCount(); ++i) {
                    EXPECT_EQ(reader->FieldName(i), expected.Fields(i).FieldName());
                    ExpectFieldText(reader->FilteredValue(i), expected.Fields(i));
                }
            }
            EXPECT_TRUE(expected.Eof());
            EXPECT_EQ(rows, CountOf(check, table));
            EXPECT_EQ(reader->TotalRows(), rows);
            reader->Close();
        }
    }
    EXPECT_GT(tables, 40);
}

// Numbers travel exactly and dates keep ":" between time parts, whatever the locale.
TEST_F(UniDBReaderTest, ValueTextsAreExactAndLocaleProof) {
    TUniConnection c;
    OpenNewAccessFile(c, "values.mdb");
    Execute(c, {"create table [V] ([D] double, [C] currency, [N] decimal(28,10), [B] binary(4), [T] "
                "datetime, [S] text(5))"});
    TUniQuery q(&c);
    q.SetSQL("insert into [V] values (:d, :c, :n, :b, :t, :s)");
    q.ParamByName("d").SetAsFloat(0.1);
    q.ParamByName("c").SetAsDecimal("922337203685477.5807");
    q.ParamByName("n").SetAsDecimal("123456789012345678.0123456789");
    q.ParamByName("b").SetAsBytes(std::string("\x0A\xFF", 2));
    q.ParamByName("t").SetAsDateTime({2014, 5, 6, 10, 20, 30});
    q.ParamByName("s").SetAsString("ab   ");
    q.Execute();
    q.ParamByName("d").SetAsFloat(1.0 / 3);
    for (const char* p : {"c", "n", "b", "t", "s"}) q.ParamByName(p).Clear();
    q.Execute();

    TFormatSettings comma;
    comma.DecimalSeparator = ',';
    comma.TimeSeparator = '.';
    TFormatSettings saved = FormatSettings();
    SetFormatSettings(comma);
    auto reader = TableReader(c, "V");
    auto rows = ReadLikeRowLoop(*reader);
    SetFormatSettings(saved);
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                        {"0,1", "922337203685477,5807", "123456789012345678,0123456789", "0AFF",
                         "2014-05-06 10:20:30", "ab   "},
                        {"0,3333333333333333", "", "", "", "", ""}}));
}

TEST_F(UniDBReaderTest, GotoIndexMovesForwardOnly) {
    TUniConnection c;
    OpenNumberedTable(c, 10);
    auto reader = TableReader(c, "Numbers");
    struct Case {
        std::vector<int> gotos;
        int row;
        const char* id;
    } cases[] = {
        {{1}, 1, "1"},    {{3}, 3, "3"},  // two rows on
        {{5, 2}, 5, "5"},                 // never backwards
        {{5, 1}, 5, "5"},                 // index 1 on an open reader with a current row
        {{20}, 11, ""},                   // past the end: no current row
    };
    for (const Case& k : cases) {
        reader->Open();
        for (int index : k.gotos) reader->GotoIndex(index);
        EXPECT_EQ(reader->RowIndex(), k.row);
        EXPECT_EQ(reader->Value(0), k.id);
        reader->Close();
    }
    reader->Open();
    reader->GotoIndex(11);
    EXPECT_EQ(ErrorOf([&] { reader->GotoIndex(1); }), "Query is end");
    reader->Close();
    EXPECT_EQ(ErrorOf([&] { reader->GotoIndex(1); }), "Query is not active");
}

// An attachment column reads as its file names; opening says once per such column that its files are
// left behind. Multi-valued columns lose nothing and are not named.
TEST_F(UniDBReaderTest, AttachmentColumnsAreNamedInAWarning) {
    TUniConnection c;
    c.ProviderName = "Access";
    c.Database = FixturePath("access/access-made/V2007/complexDataTestV2007.accdb");
    c.Connect();
    auto reader =
        QueryReader(c, "select id, [multi-value-data], [attach-data], [attach-data] as again from Table1");
    TLogCapture log;
    auto rows = ReadLikeRowLoop(*reader);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1], (std::vector<std::string>{"row2", "value1; value4", "test_data.txt; test_data2.txt",
                                                 "test_data.txt; test_data2.txt"}));
    std::string warnings;
    for (const std::string& line : SplitString(log.Text(), '\n'))
        if (size_t tag = line.find("[warn]\t"); tag != std::string::npos) warnings += line.substr(tag) + "\n";
    EXPECT_EQ(warnings,
              "[warn]\tTUniDBReader.Open: column attach-data holds attachments; their file names are read, "
              "not the files\r\n"
              "[warn]\tTUniDBReader.Open: column again holds attachments; their file names are read, not the "
              "files\r\n");
}

// A table preview reads only the first rows; a query is never cut.
TEST_F(UniDBReaderTest, OpenFirstLimitsTablesNotQueries) {
    TUniConnection c;
    OpenNumberedTable(c, 25);
    auto table = TableReader(c, "Numbers");
    TLogCapture log;
    table->OpenFirst(10);
    EXPECT_EQ(table->Sql, "select top 10 * from [Numbers]");
    EXPECT_EQ(table->TotalRows(), 10);
    EXPECT_EQ(table->FieldCount(), 2);
    EXPECT_NE(log.Text().find("\tTUniDBReader.OpenFirst\r\n"), std::string::npos);
    table->Close();

    auto query = QueryReader(c, "select * from [Numbers] where ID > 3");
    query->OpenFirst(10);
    EXPECT_EQ(query->TotalRows(), 22);
    EXPECT_EQ(query->Desc(), "From Query: select * from [Numbers] where ID > 3");
}

TEST_F(UniDBReaderTest, DescriptionsAndBadFileNames) {
    TUniConnection c;
    OpenNumberedTable(c, 1);
    auto reader = TableReader(c, "Numbers");
    EXPECT_EQ(reader->Desc(), "From Table: Numbers");
    reader->SchemaName = "S";
    EXPECT_EQ(reader->Desc(), "From Table: S.Numbers");
    EXPECT_EQ(reader->Description(), "DataReader class TUniDBReader\r\n Desc: From Table: S.Numbers");
    std::string folder = Home.File("Documents/Marrowgate");
    EXPECT_EQ(reader->BadFileName(), folder + "/Numbers_bad.csv");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(QueryReader(c, "select 1")->BadFileName(), folder + "/_bad.csv");
    // A table's name never leads out of the folder.
    for (const auto& [table, file] :
         std::vector<std::pair<std::string, std::string>>{{"A/B Test", "A_B Test_bad.csv"},
                                                          {"../../../esc", ".._.._.._esc_bad.csv"},
                                                          {"a\\b", "a_b_bad.csv"}}) {
        reader->TableName = table;
        EXPECT_EQ(reader->BadFileName(), folder + "/" + file);
    }
    EXPECT_EQ(reader->RowPositionText(), " Row 0");
}

// A statement that mentions declarations (any letter case) still opens and counts.
TEST_F(UniDBReaderTest, QueryWithDeclareReadsEveryRow) {
    TUniConnection c;
    OpenNumberedTable(c, 12);
    auto reader = QueryReader(c, "select ID, 'DECLARE x' as D from [Numbers] where ID <= 3");
    auto rows = ReadLikeRowLoop(*reader);
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                        {"1", "DECLARE x"}, {"2", "DECLARE x"}, {"3", "DECLARE x"}}));
    EXPECT_EQ(reader->TotalRows(), 3);
}

// A failing statement reaches the caller after both log lines were written.
TEST_F(UniDBReaderTest, FailingStatementIsLoggedAndRaised) {
    TUniConnection c;
    OpenNumberedTable(c, 1);
    auto reader = QueryReader(c, "select * from [Missing]");
    TLogCapture global, cmdline("cmdline");
    std::string error = ErrorOf([&] { reader->Open(); });
    EXPECT_NE(error, "(no error)");
    EXPECT_NE(global.Text().find("[debug]\tScript Error: select * from [Missing]\r\n" + error + "\r\n"),
              std::string::npos)
        << global.Text();
    EXPECT_NE(cmdline.Text().find("[error]\tRun sql error: select * from [Missing]\r\n" + error + "\r\n"),
              std::string::npos)
        << cmdline.Text();
}

// The same field name twice: both columns are read, by position.
TEST_F(UniDBReaderTest, TwoColumnsOfOneNameReadByPosition) {
    TUniConnection c;
    OpenNumberedTable(c, 2);
    auto reader = QueryReader(c, "select ID, NAME as ID from [Numbers]");
    auto rows = ReadLikeRowLoop(*reader);
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"1", "row 1"}, {"2", "row 2"}}));
    EXPECT_EQ(reader->FieldName(0), reader->FieldName(1));
}
