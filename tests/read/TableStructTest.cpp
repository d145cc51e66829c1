// Table structures: reading columns from a database, sample tests, date format detection.
#include "ReadTestSupport.h"
#include "db/UDBObjectFactory.h"
#include "parse/UAccessDateFormatParser.h"
#include "platform/dal/UUniQuery.h"
#include "read/UDateFormatMatcher.h"
#include "read/UTableStruct.h"

namespace {

class TableStructTest : public ReadTest {
  protected:
    // The Access source factory logged on to a fixture.
    std::unique_ptr<TDBObjectFactory> AccessFactory(const std::string& fixture) {
        auto factory = std::make_unique<TDBObjectFactory>("Access");
        TNameValueList params;
        params.SetValue("access_database", FixturePath(fixture));
        EXPECT_TRUE(factory->GetLogon().LogonByParams(params));
        return factory;
    }
};

// One sample column as rows of one value each.
TSampleRows Column(const std::vector<std::string>& values) {
    // Each value becomes its own row, so the column is index 0 and index 1 does not exist.
    TSampleRows rows;
    for (const auto& v : values) rows.push_back({v});
    return rows;
}

}  // namespace

// Setting the same database type again keeps the same parser object. Clear empties the name, field
// types and date formats and resets the load type to Replace, while the type and its parser stay.
// A type with no registered parser class fails, naming the class it looked for.
TEST_F(TableStructTest, ClearAndParserOfTheKind) {
    TTableStruct s;
    s.SetDBType("DB2");
    TDateFormatParser* db2 = &s.DateParser();
    s.SetDBType("DB2");
    EXPECT_EQ(&s.DateParser(), db2);
    s.TableName = "T";
    s.LoadType = "Append";
    s.AddFieldType("A", TFieldType::ftDate);
    s.DateFormats.SetValue("A", "auto detect");
    s.Clear();
    EXPECT_EQ(s.LoadType, "Replace");
    EXPECT_EQ(s.DBType, "DB2");
    EXPECT_EQ(&s.DateParser(), db2);
    EXPECT_TRUE(s.TableName.empty());
    EXPECT_TRUE(s.FieldTypes.empty());
    EXPECT_EQ(s.DateFormats.Count(), 0u);
    s.SetDBType("Access");
    EXPECT_EQ(s.DateParser().DefaultFormat(), TAccessDateFormatParser().DefaultFormat());
    EXPECT_EQ(ErrorOf([&] { s.SetDBType("Oracle"); }),
              "Can not find class type: UOracleDateFormatParser.TOracleDateFormatParser");
}

TEST_F(TableStructTest, SampleColumnTests) {
    // "N/A" and empty values are passed over, so 12 with them counts as numeric, integer and
    // float, while a column of only those is none of them. A sign, an exponent or a leading point
    // is accepted; a comma decimal, a stray letter, a bare exponent or a second point is not.
    struct Case {
        std::vector<std::string> values;
        bool numeric, integer, floating;
    } cases[] = {
        {{"12", "N/A", ""}, true, true, true},
        {{"n/a", ""}, false, false, false},
        {{"-1.5e3", ".5", "+7"}, true, false, true},
        {{"2147483648"}, true, false, true},  // beyond 32 bits, still a 64-bit integer
        {{"1,5"}, false, false, false},
        {{"12", "x"}, false, false, false},
        {{"1e"}, false, false, false},
        {{"1.5.1"}, false, false, false},
    };
    for (const Case& k : cases) {
        TSampleRows rows = Column(k.values);
        SCOPED_TRACE(k.values[0]);
        EXPECT_EQ(IsNumericSample(rows, 0), k.numeric);
        EXPECT_EQ(IsIntegerSample(rows, 0), k.integer);
        EXPECT_EQ(IsFloatSample(rows, 0), k.floating);
        EXPECT_FALSE(IsNumericSample(rows, 1));  // no such column
    }
    // Long text begins above 255 characters: 256 x's are long and 255 are not, and an empty value
    // beside them changes nothing.
    EXPECT_TRUE(IsLongTextSample(Column({"", std::string(256, 'x')}), 0));
    EXPECT_FALSE(IsLongTextSample(Column({std::string(255, 'x')}), 0));
    // Characters, not bytes: 200 two-byte letters are short.
    std::string umlauts;
    for (int i = 0; i < 200; ++i) umlauts += "\xC3\xBC";
    EXPECT_FALSE(IsLongTextSample(Column({umlauts}), 0));
}

TEST_F(TableStructTest, AutoDetectedDateFormats) {
    TTableStruct s;
    s.SetDBType("DB2");
    s.SetFieldNames({"ID", "WHEN", "DAY"});
    // "Auto Detect" in either letter case marks a column for detection. DetectAutoDetectFormats
    // replaces only such entries, here turning 2014-05-06 10:20:30 into YYYY-MM-DD HH24:MI:SS, and
    // leaves the explicit dd/mm/yyyy alone.
    s.DateFormats.SetValue("WHEN", "Auto Detect");
    s.DateFormats.SetValue("DAY", "dd/mm/yyyy");
    EXPECT_TRUE(s.NeedsAutoDetect());
    TSampleRows rows = {{"1", "2014-05-06 10:20:30", "06/05/2014"}, {"2", "", ""}};
    s.DetectAutoDetectFormats(rows);
    EXPECT_EQ(s.DateFormats.Value("WHEN"), "YYYY-MM-DD HH24:MI:SS");
    EXPECT_EQ(s.DateFormats.Value("DAY"), "dd/mm/yyyy");
    EXPECT_FALSE(s.NeedsAutoDetect());

    // LATE is field index 3, but the sample rows hold only columns 0 to 2, so detection raises an
    // error naming the field, its index and the column count.
    s.DateFormats.SetValue("LATE", "auto detect");
    s.SetFieldNames({"ID", "WHEN", "DAY", "LATE"});
    EXPECT_EQ(ErrorOf([&] { s.DetectAutoDetectFormats(rows); }),
              "TTableStruct.ReadSourceSample, FieldName: LATE FieldIndex: 3 >  Source Column Count: 3 - 1");
}

TEST_F(TableStructTest, TypesAndFormatsFromSamples) {
    TTableStruct s;
    s.SetDBType("DB2");
    s.SetFieldNames({"TEXT", "LONG", "WHEN", "STAMP", "COUNT", "PRICE"});
    TSampleRows rows = {
        {"abc", std::string(300, 'x'), "2014-05-06 10:20:30", "2014-05-06 10:20:30.123", "12", "1.5"},
        {"N/A", "", "", "", "-3", "2"},
    };
    // Text stays ftString and 300 characters give ftMemo. A date-time without a fraction gives
    // ftDateTime and one with a fraction gives ftTimeStamp. Whole numbers give ftInteger, while
    // 1.5 with 2 gives ftFloat; N/A and empty values are passed over.
    s.DetectFieldTypes(rows);
    EXPECT_EQ(s.FieldTypeNames().Entries(), (std::vector<TNameValueList::TEntry>{{"TEXT", "ftString"},
                                                                                 {"LONG", "ftMemo"},
                                                                                 {"WHEN", "ftDateTime"},
                                                                                 {"STAMP", "ftTimeStamp"},
                                                                                 {"COUNT", "ftInteger"},
                                                                                 {"PRICE", "ftFloat"}}));
    // DetectForSqlFile sets formats only for the date columns, using FF3 for the three fraction
    // digits of .123. It lists the numeric columns in field order.
    s.DetectForSqlFile(rows);
    EXPECT_EQ(s.DateFormats.Entries(),
              (std::vector<TNameValueList::TEntry>{{"WHEN", "YYYY-MM-DD HH24:MI:SS"},
                                                   {"STAMP", "YYYY-MM-DD HH24:MI:SS.FF3"}}));
    EXPECT_EQ(s.SampleNumericColumns, (std::vector<std::string>{"COUNT", "PRICE"}));
    // EXTRA at index 6 has no sample column, since each row holds six values (0 to 5).
    s.SetFieldNames({"TEXT", "LONG", "WHEN", "STAMP", "COUNT", "PRICE", "EXTRA"});
    EXPECT_EQ(ErrorOf([&] { s.DetectFieldTypes(rows); }),
              "TTableStruct.ReadSourceSampleForFieldTypes, FieldName: EXTRA FieldIndex: 6 >  Source Column "
              "Count: 6 - 1");
}

TEST_F(TableStructTest, FillStructReadsTheTable) {
    auto factory = AccessFactory("access/V2000/test.mdb");
    TDBTableStruct s;
    s.SetFactory(factory.get());
    s.TableName = "Table1";
    TLogCapture log;
    // Column names and types come from a statement that returns no rows (where 1=0), as the logged
    // lines show. Lookups by name, such as FieldType and IsDateField, ignore letter case.
    s.FillStruct();
    std::vector<std::string> names = {"A", "B", "C", "D", "E", "F", "G", "H", "I"};
    EXPECT_EQ(s.AllFieldNames, names);
    EXPECT_EQ(s.FieldNames, names);
    EXPECT_EQ(s.FieldDBTypes.Value("G"), "datetime");
    EXPECT_EQ(s.FieldType("a"), TFieldType::ftString);
    EXPECT_EQ(s.FieldType("G"), TFieldType::ftDateTime);
    EXPECT_TRUE(s.IsDateField("g"));
    EXPECT_FALSE(s.IsDateField("A"));
    for (const char* line :
         {"[info]\tTDBTableStruct.FillStruct, DBType: Access\r\n",
          "[info]\tTDBTableStruct.FillStruct, GetFieldDBTypes: .Table1\r\n",
          "[info]\tTDBTableStruct.FillStruct, FetchFieldNamesAndTypes: select * from [Table1] where 1=0\r\n"})
        EXPECT_NE(log.Text().find(line), std::string::npos) << line;

    // FillStructBySql takes the field names and their order from the statement's columns. A and a
    // count as one name, so the second statement fails.
    s.FillStructBySql("select G, A from [Table1]");
    EXPECT_EQ(s.FieldNames, (std::vector<std::string>{"G", "A"}));
    EXPECT_EQ(ErrorOf([&] { s.FillStructBySql("select A, B as a from [Table1]"); }),
              "The field name a occurs more than once; give the fields distinct names");
}

TEST_F(TableStructTest, DateFormatMatchers) {
    TDBTableStruct s;
    s.SetDBType("DB2");
    s.SetFieldNames({"ID", "WHEN"});
    s.AddFieldType("ID", TFieldType::ftInteger);
    s.AddFieldType("WHEN", TFieldType::ftTimeStamp);
    TSampleRows rows = {{"1", "06.05.2014"}};
    // The table matcher suggests a format only for a date field, taken from the sample value at
    // the given column index. Its choices are the display formats of the struct's date parser,
    // while a default matcher suggests nothing and offers no choices.
    TTableDateFormatMatcher table(s);
    EXPECT_EQ(table.SuggestFormat("WHEN", 1, rows), "DD.MM.YYYY");
    EXPECT_EQ(table.SuggestFormat("ID", 0, rows), "");
    EXPECT_EQ(table.FormatChoices(), s.DateParser().DisplayFormats());
    TDateFormatMatcher none;
    EXPECT_EQ(none.SuggestFormat("WHEN", 1, rows), "");
    EXPECT_TRUE(none.FormatChoices().empty());
}
