/*
 * Tests TSqlCreator on structures FillStruct builds in memory, with no database. BuildStatement
 * gives the statement with markers for each load type and ValueLiteral turns one text value into a
 * SQL literal for a column. BuildTemplate with Fill puts literals in place. A marker is :p
 * followed by the column's 1-based position. The tests call Prepare before ValueLiteral, and the
 * first value of a number column decides how its later values are read.
 */
#include "TestSupport.h"
#include "WriteTestSupport.h"
#include "write/USqlCreator.h"

using F = TFieldType;

class SqlCreatorTest : public ::testing::Test {
  protected:
    void SetUp() override { RegisterWriteTestClasses(); }

    // DB2 table S.T: ID integer, NAME varchar, BORN timestamp with a fixed format.
    TSqlCreator& Db2Creator(const std::string& loadType = "Append", const std::string& key = "") {
        // FillStruct clears FStruct first, so each call starts over and cases do not leak into one
        // another.
        FillStruct(FStruct, "DB2",
                   {{"ID", F::ftInteger, "INTEGER"},
                    {"NAME", F::ftString, "VARCHAR(40)"},
                    {"BORN", F::ftDateTime, "TIMESTAMP"}},
                   loadType, key);
        FStruct.DateFormats.SetValue("BORN", "yyyy-mm-dd hh24:mi:ss");
        FCreator.SetTableStruct(&FStruct);
        return FCreator;
    }

    TTableStruct FStruct;
    TSqlCreator FCreator;
};

// Markers come from positions, never from names, whatever a name holds.
TEST_F(SqlCreatorTest, MarkersAreNumberedWhateverTheNames) {
    // Names with separators and braces; x/1 and x/2 differ in one character.
    FillStruct(FStruct, "DB2",
               {{"a;b", F::ftString, "VARCHAR(9)"},
                {"a:b", F::ftString, "VARCHAR(9)"},
                {"x/1", F::ftString, "VARCHAR(9)"},
                {"x/2", F::ftString, "VARCHAR(9)"},
                {"a{b}", F::ftString, "VARCHAR(9)"}});
    FCreator.SetTableStruct(&FStruct);
    EXPECT_EQ(FCreator.BuildStatement(),
              "insert into \"S\".\"T\" (\"a;b\",\"a:b\",\"x/1\",\"x/2\",\"a{b}\") \r\n"
              "  values (:p1,:p2,:p3,:p4,:p5) ");
}

TEST_F(SqlCreatorTest, StatementTexts) {
    // The column's date format is written upper-case into DB2's TIMESTAMP_FORMAT around the third
    // marker.
    const std::string born = "TIMESTAMP_FORMAT(:p3,'YYYY-MM-DD HH24:MI:SS')";
    // Key names match without regard to case or blanks, so "id" and " ID , NAME " both work, as
    // does the load type "update". Key columns leave the SET list for WHERE but keep their
    // position markers. Replace gives the same insert as Append. The MERGE sets every column, keys
    // included.
    struct Case {
        const char* loadType;
        const char* key;
        std::string sql;
    } cases[] = {
        {"Append", "",
         "insert into \"S\".\"T\" (\"ID\",\"NAME\",\"BORN\") \r\n  values (:p1,:p2," + born + ") "},
        {"Replace", "",
         "insert into \"S\".\"T\" (\"ID\",\"NAME\",\"BORN\") \r\n  values (:p1,:p2," + born + ") "},
        {"Update", "id", "update \"S\".\"T\" set \"NAME\"=:p2,\"BORN\"=" + born + "\r\nwhere \"ID\"=:p1 "},
        {"update", " ID , NAME ",
         "update \"S\".\"T\" set \"BORN\"=" + born + "\r\nwhere \"ID\"=:p1 and \"NAME\"=:p2 "},
        {"Upsert", "ID,NAME",
         "MERGE INTO \"S\".\"T\" AS tab\r\nUSING (VALUES\r\n\t(:p1,:p2," + born +
             ")\r\n) AS merge (\"ID\",\"NAME\",\"BORN\")\r\nON tab.\"ID\" = merge.\"ID\" AND tab.\"NAME\" = "
             "merge.\"NAME\"\r\n"
             "WHEN MATCHED THEN\r\n\tUPDATE SET "
             "tab.\"ID\"=merge.\"ID\",tab.\"NAME\"=merge.\"NAME\",tab.\"BORN\"=merge.\"BORN\"\r\n"
             "WHEN NOT MATCHED THEN\r\n\tINSERT (\"ID\",\"NAME\",\"BORN\")\r\n\tVALUES "
             "(merge.\"ID\",merge.\"NAME\",merge.\"BORN\")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Db2Creator(c.loadType, c.key).BuildStatement(), c.sql) << c.loadType << " " << c.key;

    // FCreator still holds the last case's struct; these two texts depend only on schema and
    // table.
    EXPECT_EQ(FCreator.TruncateSql(), "truncate table \"S\".\"T\"");
    EXPECT_EQ(FCreator.DeleteSql(), "delete from \"S\".\"T\"");
    // Unlike BuildStatement, this form leaves the date column as a bare marker.
    EXPECT_EQ(Db2Creator().InsertParamSql(),
              "insert into \"S\".\"T\" (\"ID\",\"NAME\",\"BORN\") \r\n  values (:p1,:p2,:p3) ");
}

TEST_F(SqlCreatorTest, DateExpressionFollowsTheFormat) {
    struct Case {
        const char* format;
        const char* expr;
    } cases[] = {
        {"auto detect", ":p3"},
        {"", ":p3"},
        {"yyyy-mm-dd", "TIMESTAMP_FORMAT(:p3,'YYYY-MM-DD')"},
    };
    for (const Case& c : cases) {
        // The struct is rebuilt first, then only the BORN format is changed. "auto detect" and an
        // empty format both leave the bare :p3.
        Db2Creator();
        FStruct.DateFormats.SetValue("BORN", c.format);
        EXPECT_EQ(FCreator.BuildStatement(),
                  std::string("insert into \"S\".\"T\" (\"ID\",\"NAME\",\"BORN\") \r\n") +
                      "  values (:p1,:p2," + c.expr + ") ")
            << c.format;
    }
    // Access needs no string-to-date function.
    FillStruct(FStruct, "Access", {{"BORN", F::ftDateTime, "DATETIME"}});
    // Access names take brackets and no schema, and the date marker stays bare even with a format
    // set.
    FStruct.DateFormats.SetValue("BORN", "yyyy-mm-dd");
    FCreator.SetTableStruct(&FStruct);
    EXPECT_EQ(FCreator.BuildStatement(), "insert into [T] ([BORN]) \r\n  values (:p1) ");
}

// Update and Upsert never run without a key that names written columns.
TEST_F(SqlCreatorTest, UpdateKeyMustNameWrittenColumns) {
    struct Case {
        const char* loadType;
        const char* key;
        const char* error;
    } cases[] = {
        {"Update", "", "The load type Update needs an update key"},
        {"Upsert", "CODE", "Update key \"CODE\" names no written column (\"CODE\")"},
        {"Update", "ID,CODE", "Update key \"ID,CODE\" names no written column (\"CODE\")"},
        {"Update", "ID,NAME,BORN", "Update key \"ID,NAME,BORN\" leaves no column to update"},
    };
    for (const Case& c : cases) {
        // The four cases are an empty key, a name not written, a mix of known and unknown names,
        // and a key covering every column.
        Db2Creator(c.loadType, c.key);
        EXPECT_EQ(ErrorOf([&] { FCreator.CheckUpdateKey(); }), c.error) << c.key;
        // BuildStatement raises the same text, so no statement is built around a bad key.
        EXPECT_EQ(ErrorOf([&] { FCreator.BuildStatement(); }), c.error) << c.key;
    }
    // Append ignores the key even when it names nothing; ErrorOf gives "(no error)" when nothing
    // throws.
    Db2Creator("Append", "CODE");
    EXPECT_EQ(ErrorOf([&] { FCreator.CheckUpdateKey(); }), "(no error)");
}

TEST_F(SqlCreatorTest, LiteralsOfEachKind) {
    FillStruct(FStruct, "DB2",
               {{"N", F::ftFloat, "DOUBLE"},
                {"TXT", F::ftString, "VARCHAR(40)"},
                {"D", F::ftDateTime, "TIMESTAMP"},
                {"B", F::ftBoolean, "BOOLEAN"},
                {"BIG", F::ftLargeint, "BIGINT"},
                {"DEC", F::ftBCD, "DECIMAL(31,4)"}});
    FStruct.DateFormats.SetValue("D", "yyyy-mm-dd hh24:mi:ss");
    FStruct.FieldNullIfs.SetValue("TXT", "none");
    FCreator.SetTableStruct(&FStruct);
    FCreator.Prepare();
    // For the DOUBLE, (12.5) gives -12.5 and N/A, nan and -- give null, while 12.50 stays as
    // typed. Text has its quotes doubled and NONE matches the NULLIF none. 1900-01-01 gives null
    // and is counted. Yes gives 1 and an empty boolean gives null. BIG and DEC keep every digit.
    struct Case {
        int column;
        const char* value;
        const char* literal;
    } cases[] = {
        {0, "(12.5)", "-12.5"},
        {0, "N/A", "null"},
        {0, "nan", "null"},
        {0, "--", "null"},
        {0, "12.50", "12.50"},
        {1, "O'Brien", "'O''Brien'"},
        {1, "a\r\nb'&c", "'a\r\nb''&c'"},
        {1, "", "''"},
        {1, "NONE", "null"},
        {1, "NULL", "'NULL'"},  // a text column's NULL comes as NULL, never as a word
        {2, "1900-01-01", "null"},
        {2, "2014-05-06 10:20:30", "TIMESTAMP_FORMAT('2014-05-06 10:20:30','YYYY-MM-DD HH24:MI:SS')"},
        {3, "Yes", "1"},
        {3, "0", "0"},
        {3, "", "null"},
        {4, "9007199254740993", "9007199254740993"},
        {5, "12345678901234567890123456.1234", "12345678901234567890123456.1234"},
    };
    for (const Case& c : cases) EXPECT_EQ(FCreator.ValueLiteral(c.column, c.value), c.literal) << c.value;
    // Only the 1900-01-01 value was reported. Taking the lines empties the list, so the next call
    // returns none.
    EXPECT_EQ(
        FCreator.TakeReportLines(),
        std::vector<std::string>{"1 date values written as NULL (1899-12-31, 1900-01-01 or a zero date)"});
    EXPECT_TRUE(FCreator.TakeReportLines().empty());
}

// Values that would be written wrong fail instead.
TEST_F(SqlCreatorTest, NumbersThatContradictTheirColumnFail) {
    FillStruct(FStruct, "DB2",
               {{"A", F::ftFloat, "DOUBLE"},
                {"B", F::ftFloat, "DOUBLE"},
                {"C", F::ftBoolean, "BOOLEAN"},
                {"D", F::ftFMTBcd, "DECIMAL(9,2)"}});
    FCreator.SetTableStruct(&FStruct);
    FCreator.Prepare();
    EXPECT_EQ(FCreator.ValueLiteral(0, "1,234"), "1234");  // the first value makes the column nfNormal
    EXPECT_EQ(FCreator.ValueLiteral(0, "1,234,567.5"), "1234567.5");
    // With nfNormal the comma groups thousands, so 12,5, with a two-digit group, is refused.
    EXPECT_EQ(ErrorOf([&] { FCreator.ValueLiteral(0, "12,5"); }),
              "'12,5' is not a valid number for the column A (nfNormal)");
    EXPECT_EQ(ErrorOf([&] { FCreator.ValueLiteral(0, "12(5)"); }),
              "'12(5)' is not a valid number for the column A (nfNormal)");
    // Parentheses already mean negative, so a minus inside them is refused.
    EXPECT_EQ(ErrorOf([&] { FCreator.ValueLiteral(0, "(-5)"); }),
              "'(-5)' is not a valid number for the column A (nfNormal)");
    EXPECT_EQ(FCreator.ValueLiteral(1, "1.234,5"), "1234.5");  // nfNethedland
    // The first B value set nfNethedland, where the dot separates thousands, so 12.5 cannot be a
    // valid group.
    EXPECT_EQ(ErrorOf([&] { FCreator.ValueLiteral(1, "12.5"); }),
              "'12.5' is not a valid number for the column B (nfNethedland)");
    // Only the listed true and false words are accepted for a boolean column.
    EXPECT_EQ(ErrorOf([&] { FCreator.ValueLiteral(2, "maybe"); }), "'maybe' is not a valid boolean value");
    // Read as a decimal comma, 1,234.5 would become 1.2345.
    EXPECT_EQ(ErrorOf([&] { FCreator.ValueLiteral(3, "1,234.5"); }),
              "'1,234.5' is not a valid number for the column D (nfNethedland)");
}

// Each column's literal lands in its own place, even where one marker begins another.
TEST_F(SqlCreatorTest, LiteralsFillTheirOwnPlaces) {
    FillStruct(FStruct, "DB2", {{"A B", F::ftString, "VARCHAR(9)"}, {"A-B", F::ftString, "VARCHAR(9)"}});
    FCreator.SetTableStruct(&FStruct);
    const TSqlTemplate statement = FCreator.BuildTemplate();
    // The second value is itself the text :p2. Fill places each literal by its column's position,
    // so the text stays inside quotes as the column's value.
    EXPECT_EQ(statement.Fill({FCreator.ValueLiteral(0, "x"), FCreator.ValueLiteral(1, ":p2")}),
              "insert into \"S\".\"T\" (\"A B\",\"A-B\") \r\n  values ('x',':p2') ");
}
