/*
 * Drives the DB2 writer against the embedded engine through the fixture in DB2WriteTest.h. Each
 * test builds a writer for S.T with Writer(), calls BeforeWork, feeds rows with WriteRow and ends
 * with AfterWork or AbortWork. It then reads the table through the observer connection, so only
 * committed rows show. The tests pin the load types, the commit every thousand rows, number, date,
 * boolean and NULLIF conversion, error texts, report lines and what a lost connection does. Rows()
 * orders by ID and NAME, so expected strings follow key order, not write order.
 */
#include "DB2WriteTest.h"

TEST_F(DB2WriterTest, ReplaceEmptiesTheTableAndAppendAdds) {
    // Row 9 goes in before the writer exists; Replace must remove it, so the expected text holds
    // only rows 1 and 2.
    Exec(Destination(), "insert into S.T (ID, NAME) values (9, 'old')");
    auto writer = Writer({"ID", "NAME"}, "Replace");
    EXPECT_EQ(writer->ClassName(), "TDB2Writer");
    // Schema and table are quoted separately in the description.
    EXPECT_EQ(writer->Desc(), "To Table: \"S\".\"T\"");
    writer->BeforeWork();
    WriteRow(*writer, {"1", "a"});
    WriteRow(*writer, {"2", "b"});
    writer->AfterWork();
    // Rows() reads through the second connection, so this also proves AfterWork committed.
    EXPECT_EQ(Rows(), "1|a;2|b");

    writer = Writer({"ID", "NAME"}, "Append");
    writer->BeforeWork();
    WriteRow(*writer, {"3", "c"});
    writer->AfterWork();
    EXPECT_EQ(Rows(), "1|a;2|b;3|c");
    // CommittedRows counts only this writer's rows: one, not the three now in the table.
    EXPECT_EQ(writer->CommittedRows(), 1);
}

TEST_F(DB2WriterTest, CommitsEveryThousandRowsAndAtTheEnd) {
    auto writer = Writer({"ID", "NAME"}, "Append");
    writer->BeforeWork();
    // Each pair is a row number and the count expected right after it. Nothing is visible at 999
    // and 1000 rows appear at row 1000. At 1999 the count is still 1000 and it reaches 2000 at row
    // 2000. At 2500 the last 500 rows wait for AfterWork.
    const std::vector<std::pair<int, int>> seen = {
        {999, 0}, {1000, 1000}, {1999, 1000}, {2000, 2000}, {2500, 2000}};
    size_t next = 0;
    for (int row = 1; row <= 2500; ++row) {
        WriteRow(*writer, {std::to_string(row), "n"});
        // Row numbers rise, so next walks the table once in order and checks only at the listed
        // rows.
        if (next < seen.size() && seen[next].first == row) {
            // Count() uses the observer connection, so it must agree with the writer's own
            // CommittedRows.
            EXPECT_EQ(Count(), seen[next].second) << "after row " << row;
            EXPECT_EQ(writer->CommittedRows(), seen[next].second) << "after row " << row;
            ++next;
        }
    }
    writer->AfterWork();
    // AfterWork commits the 500 rows written after the last thousand.
    EXPECT_EQ(Count(), 2500);
    EXPECT_EQ(writer->CommittedRows(), 2500);
}

// Replace clears inside the load's unit of work, after its statement is prepared.
TEST_F(DB2WriterTest, ReplaceKeepsTheOldRowsWhenTheLoadCannotStartOrFails) {
    Exec(Destination(), "insert into S.T (ID, NAME) values (9, 'old')");

    // GONE is no column of S.T, so preparing the insert fails inside BeforeWork. The message
    // starts with the statement text, as rfind(..., 0) == 0 checks.
    auto writer = Writer({"ID", "GONE"}, "Replace");
    const std::string error = ErrorOf([&] { writer->BeforeWork(); });
    EXPECT_EQ(error.rfind("insert into \"S\".\"T\" (\"ID\",\"GONE\")", 0), 0u) << error;
    // The failed start leaves no unit of work open, and the clearing never ran.
    EXPECT_FALSE(Destination().InTransaction());
    EXPECT_EQ(Rows(), "9|old");

    writer = Writer({"ID", "NAME"}, "Replace");
    // This prepare succeeds, so Replace's clearing and row 1 sit in one open unit of work that the
    // observer cannot see.
    writer->BeforeWork();
    WriteRow(*writer, {"1", "a"});
    EXPECT_EQ(Rows(), "9|old");  // nothing committed yet
    writer->AbortWork();         // the item failed before its first commit
    // AbortWork rolls back the clearing together with row 1, so row 9 stays.
    EXPECT_EQ(Rows(), "9|old");
    EXPECT_FALSE(Destination().InTransaction());

    // Someone else's open work is reported, not rolled back.
    Destination().StartTransaction();
    // This insert belongs to the transaction opened above. BeforeWork must refuse and leave it
    // open, so row 8 survives until the caller's own Commit.
    Exec(Destination(), "insert into S.T (ID, NAME) values (8, 'theirs')");
    EXPECT_EQ(ErrorOf([&] { writer->BeforeWork(); }),
              "A transaction is already open on the destination connection; the load does not start");
    // The refusal neither commits nor rolls back the foreign transaction.
    EXPECT_TRUE(Destination().InTransaction());
    Destination().Commit();
    EXPECT_EQ(Rows(), "8|theirs;9|old");
}

TEST_F(DB2WriterTest, UpdateAndUpsertBySingleAndCompositeKeys) {
    // rows hold ID, NAME and AMOUNT values; result is Rows("ID, NAME, AMOUNT") text; report is
    // what TakeReportLines returns after AfterWork.
    struct Case {
        const char* loadType;
        const char* key;
        std::vector<std::vector<std::string>> rows;
        const char* result;
        std::vector<std::string> report;
    } cases[] = {
        {"Update",
         "ID",
         {{"2", "z", "31"}, {"7", "x", "1"}},
         "1|a|10.0000;1|b|20.0000;2|z|31.0000",
         {"1 rows matched no row", "Destination rows: 3; before the load: 3; written: 2"}},
        {"Update",
         "ID,NAME",
         {{"1", "b", "21"}, {"1", "c", "1"}, {"3", "x", "5"}},
         "1|a|10.0000;1|b|21.0000;2|a|30.0000",
         {"2 rows matched no row", "Destination rows: 3; before the load: 3; written: 3"}},
        {"Upsert",
         "ID",
         {{"2", "a", "33"}, {"4", "d", "1"}},
         "1|a|10.0000;1|b|20.0000;2|a|33.0000;4|d|1.0000",
         {"Destination rows: 4; before the load: 3; written: 2"}},
        {"Upsert",
         "ID,NAME",
         {{"1", "b", "22"}, {"3", "x", "5"}},
         "1|a|10.0000;1|b|22.0000;2|a|30.0000;3|x|5.0000",
         {"Destination rows: 4; before the load: 3; written: 2"}},
    };
    // Each case starts again from (1,a,10), (1,b,20), (2,a,30). In Update by ID, (2,z,31) rewrites
    // row 2,a and (7,x,1) matches nothing, giving "1 rows matched no row". "written" still counts
    // both rows fed. In Upsert by ID, (2,a,33) updates and (4,d,1) inserts, so the table grows to
    // 4.
    for (const Case& c : cases) {
        Exec(Destination(), "delete from S.T");
        Exec(Destination(),
             "insert into S.T (ID, NAME, AMOUNT) values (1, 'a', 10), (1, 'b', 20), (2, 'a', 30)");
        auto writer = Writer({"ID", "NAME", "AMOUNT"}, c.loadType, c.key);
        writer->BeforeWork();
        for (const auto& row : c.rows) WriteRow(*writer, row);
        writer->AfterWork();
        EXPECT_EQ(Rows("ID, NAME, AMOUNT"), c.result) << c.loadType << " by " << c.key;
        // TakeReportLines returns this load's lines, so each case sees only its own report.
        EXPECT_EQ(writer->TakeReportLines(), c.report) << c.loadType << " by " << c.key;
    }

    // A key that names no written column is refused before anything happens.
    auto writer = Writer({"ID", "NAME", "AMOUNT"}, "Upsert", "CODE");
    // CheckSetup and BeforeWork raise the identical text, so BeforeWork runs the same check before
    // opening any unit of work.
    EXPECT_EQ(ErrorOf([&] { writer->CheckSetup(); }),
              "Update key \"CODE\" names no written column (\"CODE\")");
    EXPECT_EQ(ErrorOf([&] { writer->BeforeWork(); }),
              "Update key \"CODE\" names no written column (\"CODE\")");
    EXPECT_FALSE(Destination().InTransaction());
}

TEST_F(DB2WriterTest, ExactNumbersArriveExact) {
    auto writer = Writer({"ID", "NAME", "AMOUNT", "BIG"}, "Append");
    writer->BeforeWork();
    // The AMOUNT text has 27 integer digits and 4 decimals, filling DECIMAL(31,4).
    // 9007199254740993 is 2^53+1, which a double cannot hold. Both coming back unchanged shows
    // neither value passed through floating point.
    WriteRow(*writer, {"1", "a", "123456789012345678901234567.1234", "9007199254740993"});
    // (12.5) reads as negative and is stored as -12.5000; -9223372036854775808 is the smallest
    // bigint.
    WriteRow(*writer, {"2", "b", "(12.5)", "-9223372036854775808"});
    // The thousands comma is dropped; N/A in BIG becomes NULL, which Rows shows as an empty field.
    WriteRow(*writer, {"3", "c", "1,234.5", "N/A"});
    // Integers with blanks, a sign or leading zeros read as bare digits do.
    WriteRow(*writer, {"004", "d", "0", " +12 "});
    // One past the bigint maximum is refused with the column name. AfterWork still commits rows 1
    // to 4, and row 5 never appears.
    EXPECT_EQ(ErrorOf([&] {
                  WriteRow(*writer, {"5", "e", "0", "9223372036854775808"});
              }),
              "TOneByOneExecutor.SetValue BIG\r\n'9223372036854775808' is not a valid integer value");
    writer->AfterWork();
    EXPECT_EQ(
        Rows("ID, AMOUNT, BIG"),
        "1|123456789012345678901234567.1234|9007199254740993;2|-12.5000|-9223372036854775808;3|1234.5000|;"
        "4|0.0000|12");
}

// Names Access allows, also names that differ only in punctuation, bind each value to its own column,
// in the INSERT and in the MERGE.
TEST_F(DB2WriterTest, ColumnNamesOfAnyCharactersBindToTheirColumns) {
    // Each name holds a separator or sign that could split a name or look like part of a marker;
    // x/1 and x/2 differ in one character.
    const std::vector<std::string> columns = {"ID",  "a;b", "a,b", "a=b", "a{b}", "a+b",
                                              "a:b", "a b", "a-b", "x/1", "x/2",  "NAME"};
    std::string definitions, selected;
    for (const std::string& c : columns) {
        // ID becomes the integer primary key and every other column is varchar(9), enough for tags
        // like a11.
        definitions += (definitions.empty() ? "" : ", ") + ("\"" + c + "\" ") +
                       (c == "ID" ? "integer not null" : "varchar(9)");
        selected += (selected.empty() ? "" : ", ") + ("\"" + c + "\"");
    }
    // S.T is dropped and rebuilt with these columns only for this test.
    Exec(Destination(), "drop table S.T");
    Exec(Destination(), "create table S.T (" + definitions + ", primary key (\"ID\"))");
    // row("1", "a") gives 1, a1 ... a11, so each value carries its column's position and a value
    // bound to the wrong column shows as a wrong tag.
    const auto row = [&](const std::string& id, const std::string& tag) {
        std::vector<std::string> values = {id};
        for (size_t i = 1; i < columns.size(); ++i) values.push_back(tag + std::to_string(i));
        return values;
    };
    // Joined with "|" the way Rows() joins one row's fields.
    const auto rowText = [&](const std::vector<std::string>& values) {
        std::string text;
        for (const std::string& v : values) text += (text.empty() ? "" : "|") + v;
        return text;
    };

    auto writer = Writer(columns, "Append");
    writer->BeforeWork();
    WriteRow(*writer, row("1", "a"));
    WriteRow(*writer, row("2", "b"));
    writer->AfterWork();
    EXPECT_EQ(Rows(selected), rowText(row("1", "a")) + ";" + rowText(row("2", "b")));

    // Upsert by ID goes through the MERGE: row 2 takes the c tags, row 3 is inserted and row 1
    // keeps its a tags.
    writer = Writer(columns, "Upsert", "ID");
    writer->BeforeWork();
    WriteRow(*writer, row("2", "c"));
    WriteRow(*writer, row("3", "d"));
    writer->AfterWork();
    EXPECT_EQ(Rows(selected),
              rowText(row("1", "a")) + ";" + rowText(row("2", "c")) + ";" + rowText(row("3", "d")));
}

// Formatted numbers convert row by row, also where a column repeats a few values; a column's NULLIF
// text gives NULL in any letter case.
TEST_F(DB2WriterTest, FormattedNumbersAndNullIfTexts) {
    auto writer = Writer({"ID", "NAME", "AMOUNT", "BIG"}, "Append");
    // Writer() returned a struct held by reference in FStruct, so setting the NULLIF here before
    // BeforeWork still reaches the writer.
    FStruct.FieldNullIfs.SetValue("AMOUNT", "none");
    writer->BeforeWork();
    // AMOUNT uses a decimal comma: 1,5 gives 1.5 and 2,25 gives 2.25. BIG reads Yes and No as 1
    // and 0, also the lower-case yes. NONE matches the NULLIF text none.
    const std::vector<std::vector<std::string>> rows = {{"1", "a", "1,5", "Yes"}, {"2", "b", "2,25", "No"},
                                                        {"3", "c", "1,5", "Yes"}, {"4", "d", "NONE", "No"},
                                                        {"5", "e", "3,0", "yes"}, {"6", "f", "1,5", "Yes"}};
    for (const auto& row : rows) WriteRow(*writer, row);
    writer->AfterWork();
    EXPECT_EQ(Rows("ID, AMOUNT, BIG"), "1|1.5000|1;2|2.2500|0;3|1.5000|1;4||0;5|3.0000|1;6|1.5000|1");
}

TEST_F(DB2WriterTest, RowsThatCannotBeWrittenRightFail) {
    // The capture collects the log text checked after the load.
    TLogCapture log;
    auto writer = Writer({"ID", "NAME", "AMOUNT", "BORN", "FLAG"}, "Append");
    writer->BeforeWork();
    // The first AMOUNT, 1,234, reads as 1234 with a thousands comma and fixes the column's number
    // format for the rest of the load.
    WriteRow(*writer, {"1", "a", "1,234", "2014-05-06 10:20:30", "true"});
    EXPECT_THROW(WriteRow(*writer, {"2", "b", "12,5", "", ""}), EError);  // contradicts 1,234
    // A parenthesis that does not enclose the whole number is refused.
    EXPECT_THROW(WriteRow(*writer, {"3", "c", "12(5)", "", ""}), EError);
    EXPECT_THROW(WriteRow(*writer, {"4", "d", "1", "", "maybe"}), EError);
    // (7) gives -7, N/A in BORN gives NULL and no gives False.
    WriteRow(*writer, {"5", "e", "(7)", "N/A", "no"});
    // 1900-01-01 becomes NULL and is counted for the report; the empty AMOUNT is NULL too.
    WriteRow(*writer, {"6", "f", "", "1900-01-01", "0"});
    // This text reaches the database's TIMESTAMP_FORMAT and fails there. The writer logs the row's
    // date values, checked below.
    const std::string error = ErrorOf([&] { WriteRow(*writer, {"7", "g", "1", "not a date", "1"}); });
    writer->AfterWork();

    EXPECT_NE(error.find("TIMESTAMP_FORMAT"), std::string::npos) << error;
    EXPECT_NE(log.Text().find("In TUniDBWriter.Write, All Date: BORN=>\"not a date\"    "),
              std::string::npos);
    // A second start on the same writer fails at the bad FLAG text, raised by the executor with
    // the column name.
    EXPECT_EQ(ErrorOf([&] {
                  writer->BeforeWork();
                  WriteRow(*writer, {"8", "h", "1", "", "maybe"});
              }),
              "TOneByOneExecutor.SetValue FLAG\r\n'maybe' is not a valid boolean value");
    // AbortWork discards the second load, so only rows 1, 5 and 6 of the first remain.
    writer->AbortWork();
    EXPECT_EQ(Rows("ID, AMOUNT, BORN, FLAG"),
              "1|1234.0000|2014-05-06 10:20:30|True;5|-7.0000||False;6|||False");
    // One date was written as NULL (row 6) and three rows reached the table.
    EXPECT_EQ(
        writer->TakeReportLines(),
        (std::vector<std::string>{"1 date values written as NULL (1899-12-31, 1900-01-01 or a zero date)",
                                  "Destination rows: 3; before the load: 0; written: 3"}));
}

// A load that lost its unit of work fails as a whole; only committed rows count.
TEST_F(DB2WriterTest, LostConnectionOrFailedCommitFailsTheLoad) {
    auto writer = Writer({"ID", "NAME"}, "Append");
    writer->BeforeWork();
    // After 1500 rows the first 1000 are committed and 500 are pending.
    for (int row = 1; row <= 1500; ++row) WriteRow(*writer, {std::to_string(row), "n"});
    // Dropping the connection loses the pending 500 rows.
    Destination().Disconnect();
    // Every write after the loss raises EWriteAborted instead of writing.
    EXPECT_THROW(WriteRow(*writer, {"1501", "n"}), EWriteAborted);
    EXPECT_THROW(WriteRow(*writer, {"1502", "n"}), EWriteAborted);
    EXPECT_EQ(writer->CommittedRows(), 1000);
    // AfterWork fails too, so the load as a whole is reported failed.
    EXPECT_THROW(writer->AfterWork(), EWriteAborted);
    EXPECT_EQ(Count(), 1000);

    // A new load on the reconnected connection writes ten rows, below the thousand that triggers a
    // commit.
    Destination().Connect();
    writer->BeforeWork();
    for (int row = 2001; row <= 2010; ++row) WriteRow(*writer, {std::to_string(row), "n"});
    Destination().Disconnect();
    EXPECT_THROW(writer->AfterWork(), EWriteAborted);
    // CommittedRows restarts with each load: none of the ten was committed before the loss.
    EXPECT_EQ(writer->CommittedRows(), 0);
    EXPECT_EQ(Count(), 1000);
}

// Large objects run unprepared; with UseUnicode text travels as wide text.
TEST_F(DB2WriterTest, LargeObjectsAndUnicodeText) {
    // UseUnicode is set while disconnected, so the next Connect picks it up.
    Destination().Disconnect();
    Destination().SpecificOptions["UseUnicode"] = "True";
    Destination().Connect();
    Exec(Destination(), "create table S.L (ID integer, NOTE clob(1M), DATA blob(1M), NAME varchar(40))");
    // Built by hand because Struct() always names S.T; SetFieldNames is not called, so the struct
    // keeps the columns FillStruct reads.
    FStruct.SetFactory(FFactory.get());
    FStruct.Clear();
    FStruct.SchemaName = "S";
    FStruct.TableName = "L";
    FStruct.FillStruct();
    auto writer = FConvert.CreateWriter();
    writer->SetTableStruct(&FStruct);
    writer->BeforeWork();
    const std::string note(100000, 'n');
    // The blob bytes include a zero byte, so the string is built with an explicit length of 3.
    WriteRow(*writer, {"1", note + "\xE2\x82\xAC", std::string("\x00\xFF\x01", 3),
                       "Gr\xC3\xBC\xC3\x9F"
                       "e \xE2\x82\xAC"});
    // Empty text for every column, including the large objects.
    WriteRow(*writer, {"2", "", "", ""});
    writer->AfterWork();
    EXPECT_EQ(Scalar(*FObserver, "select NOTE from S.L where ID = 1"), note + "\xE2\x82\xAC");
    EXPECT_EQ(Scalar(*FObserver, "select hex(DATA) from S.L where ID = 1"), "00FF01");
    EXPECT_EQ(Scalar(*FObserver, "select NAME from S.L where ID = 1"),
              "Gr\xC3\xBC\xC3\x9F"
              "e \xE2\x82\xAC");
    // The empty NAME arrives as an empty string and the empty clob as an empty value, neither as
    // NULL.
    EXPECT_EQ(Scalar(*FObserver, "select count(*) from S.L where ID = 2 and NAME = '' and NOTE is not null"),
              "1");
}
