// Reader behaviour that needs results no real database gives on demand: timestamp fields, a
// failing first execution, wrong or failing record counts, large objects unloaded to files.
#include <filesystem>

#include "ReadTestSupport.h"

namespace {

// Builds a date-time value whose last part is nanoseconds, so 50000000 is five hundredths of a
// second.
TDalValue Stamp(int year, int month, int day, int hour, int minute, int second, int nanoseconds) {
    TDalValue v;
    v.SetDateTime({year, month, day, hour, minute, second, nanoseconds});
    return v;
}

TDalValue Int(int64_t n) {
    TDalValue v;
    v.SetInteger(n);
    return v;
}

class ScriptedReaderTest : public ReadTest {
  protected:
    void SetUp() override {
        ReadTest::SetUp();
        FConnection = ConnectFake();
    }
    // The switch is set through a free function, so its state outlives a test; turning it back on
    // here keeps DateAndTimeTexts, which turns it off, from changing what later tests read.
    void TearDown() override {
        SetReadDateTimeAsText(true);
        ReadTest::TearDown();
    }

    // Statement "select ID from T" with IDs 1..rows; its record count answers `counted`.
    void NumberedResult(int rows, int counted) {
        TFakeResult result{.Fields = {{.Name = "ID", .DataType = TFieldType::ftInteger}}};
        for (int i = 1; i <= rows; ++i) result.Rows.push_back({Int(i)});
        FakeResults()["select ID from T"] = result;
        // The count statement is scripted under exactly this text, so a test sets TotalRows apart
        // from the rows returned: NumberedResult(5, 3) gives five rows but a count of 3.
        FakeResults()["select count(*) from (select ID from T) mg_count"] = TFakeResult{
            .Fields = {{.Name = "C", .DataType = TFieldType::ftInteger}}, .Rows = {{Int(counted)}}};
    }

    std::unique_ptr<TUniConnection> FConnection;
};

}  // namespace

// Timestamps keep six fraction digits when the last three nanosecond digits are zero (50000000
// gives .050000) and nine otherwise (123456789); date, time and date-time columns drop the
// fraction, so 7000 nanoseconds vanish from DT. A null timestamp reads as the all-zero form, and
// other nulls read as empty text.
TEST_F(ScriptedReaderTest, DateAndTimeTexts) {
    TFakeResult result{.Fields = {{.Name = "TS", .DataType = TFieldType::ftTimeStamp},
                                  {.Name = "D", .DataType = TFieldType::ftDate},
                                  {.Name = "T", .DataType = TFieldType::ftTime},
                                  {.Name = "DT", .DataType = TFieldType::ftDateTime}}};
    result.Rows = {
        {Stamp(2020, 1, 2, 3, 4, 5, 50000000), Stamp(2020, 1, 2, 0, 0, 0, 0),
         Stamp(1899, 12, 30, 23, 5, 9, 0), Stamp(2020, 1, 2, 3, 4, 5, 7000)},
        {Stamp(2020, 1, 2, 3, 4, 5, 123456789), TDalValue(), TDalValue(), TDalValue()},
        {TDalValue(), TDalValue(), TDalValue(), TDalValue()},
    };
    FakeResults()["select * from S"] = result;
    auto reader = QueryReader(*FConnection, "select * from S");
    EXPECT_EQ(ReadLikeRowLoop(*reader),
              (std::vector<std::vector<std::string>>{
                  {"2020-01-02 03:04:05.050000", "2020-01-02", "23:05:09", "2020-01-02 03:04:05"},
                  {"2020-01-02 03:04:05.123456789", "", "", ""},
                  {"0000-00-00 00:00:00.0", "", "", ""},
              }));
    // Without the switch the layer's own texts are given.
    SetReadDateTimeAsText(false);
    // The row loop opens the reader again, so closing it first makes the second read start over
    // with the switch off, which gives all nine fraction digits.
    reader->Close();
    EXPECT_EQ(ReadLikeRowLoop(*reader)[0],
              (std::vector<std::string>{"2020-01-02 03:04:05.050000000", "2020-01-02", "23:05:09",
                                        "2020-01-02 03:04:05"}));
}

// "Invalid expression" (with blanks around it) on the first execution of a preview is retried
// once; other errors, and a second failure, reach the caller.
TEST_F(ScriptedReaderTest, PreviewRetriesInvalidExpressionOnce) {
    NumberedResult(3, 3);
    // The left field is what remains of Failures, so it shows how many executions ran. One failure
    // with blanks is retried and succeeds (1 to 0). Three failures stop after two tries (3 to 1).
    // A lock error is not retried (2 to 1).
    struct Case {
        int failures;
        std::string error, outcome;
        int left;
    } cases[] = {
        {1, " Invalid expression ", "(no error)", 0},
        {3, "Invalid expression", "Invalid expression", 1},
        {2, "Table T is locked", "Table T is locked", 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.error + " x" + std::to_string(k.failures));
        // All cases share one scripted entry, so its failure count and message are set anew for
        // each.
        FakeResults()["select ID from T"].Failures = k.failures;
        FakeResults()["select ID from T"].Error = k.error;
        auto reader = QueryReader(*FConnection, "select ID from T");
        reader->SourceKind = "Table";
        EXPECT_EQ(ErrorOf([&] { reader->OpenFirst(10); }), k.outcome);
        EXPECT_EQ(FakeResults()["select ID from T"].Failures, k.left);
    }
}

// The count is for progress only: more rows than counted are all read, with one warning.
TEST_F(ScriptedReaderTest, MoreRowsThanCountedAreAllRead) {
    NumberedResult(5, 3);
    auto reader = QueryReader(*FConnection, "select ID from T");
    TLogCapture log;
    EXPECT_EQ(ReadLikeRowLoop(*reader).size(), 5u);
    EXPECT_EQ(reader->TotalRows(), 3);
    std::string text = log.Text();
    std::string warning = "[warn]\tTUniDBReader.Next: more rows than the 3 counted; reading on\r\n";
    EXPECT_NE(text.find(warning), std::string::npos) << text;
    // Equal first and last positions mean the warning occurs once, not once per extra row.
    EXPECT_EQ(text.find(warning), text.rfind(warning));
}

TEST_F(ScriptedReaderTest, FailingCountIsLoggedAndGivesMinusOne) {
    NumberedResult(2, 2);
    // The scripted count fails once with "busy". The reader then tries a second count form, which
    // is not scripted and fails with "no such statement"; it is logged, and TotalRows becomes -1
    // while both rows are still read.
    FakeResults()["select count(*) from (select ID from T) mg_count"] =
        TFakeResult{.Failures = 1, .Error = "busy"};
    auto reader = QueryReader(*FConnection, "select ID from T");
    TLogCapture log;
    EXPECT_EQ(ReadLikeRowLoop(*reader).size(), 2u);
    EXPECT_EQ(reader->TotalRows(), -1);
    EXPECT_NE(log.Text().find("[debug]\tcount query error: select count(1) from (select ID from T) a\r\n"
                              "no such statement: select count(1) from (select ID from T) a\r\n"),
              std::string::npos)
        << log.Text();
}

TEST_F(ScriptedReaderTest, LargeObjectsUnloadToFiles) {
    TDalValue blob;
    // The length argument keeps the zero byte.
    blob.SetBytes(std::string("\x01\x02\x00\x03", 4));
    TDalValue memo;
    memo.SetText("long text");
    FakeResults()["select * from L"] =
        TFakeResult{.Fields = {{.Name = "B", .DataType = TFieldType::ftBlob},
                               {.Name = "a/../M", .DataType = TFieldType::ftMemo},
                               {.Name = "V", .DataType = TFieldType::ftVarBytes}},
                    .Rows = {{blob, memo, blob}, {blob, memo, blob}}};
    auto reader = QueryReader(*FConnection, "select * from L");
    // With FolderFileCount 2, the two files of row 1 fill folder 00000000 and those of row 2 go to
    // 00000001. Each file is named by row number and field name, with the slash of a/../M
    // replaced. The varbytes column is read as hex, not written out.
    TLobUnloadTarget target{.FolderRoot = Home.File("lobs"), .FolderFileCount = 2};
    // The reader holds a pointer to target, so target must outlive the reading.
    reader->LobUnload = &target;
    auto rows = ReadLikeRowLoop(*reader);
    std::string root = Home.File("lobs");
    EXPECT_EQ(
        rows,
        (std::vector<std::vector<std::string>>{
            {root + "/00000000/00000001.B.blob", root + "/00000000/00000001.a_.._M.blob", "01020003"},
            {root + "/00000001/00000002.B.blob", root + "/00000001/00000002.a_.._M.blob", "01020003"}}));
    EXPECT_EQ(ReadFileText(rows[1][0]), std::string("\x01\x02\x00\x03", 4));
    EXPECT_EQ(ReadFileText(rows[1][1]), "long text");
    // Value stays the plain text.
    reader->Close();
    reader->Open();
    EXPECT_EQ(reader->Value(1), "long text");
}
