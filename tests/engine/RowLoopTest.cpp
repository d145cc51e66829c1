// The row loop and the executor over real readers and writers: an Access file written with the
// project's Access writer into the embedded DB2 engine.
#include <algorithm>

#include "EngineTestSupport.h"
#include "engine/UIterativeConverter.h"
#include "platform/os/UTextUtil.h"

namespace {

std::vector<std::string> TableToTable(const std::string& source, const std::string& dest,
                                      std::vector<std::string> more = {}) {
    std::vector<std::string> lines = {"ConvertType=TableToTable", "SourceType=Table", "DestType=Table",
                                      "SourceTable=" + source, "DestTable=" + dest};
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

// Inserts of (i, text(i)) for i = 1..count into an Access table of two columns.
std::vector<std::string> NumberedRows(const std::string& table, int count,
                                      const std::function<std::string(int)>& text) {
    std::vector<std::string> statements;
    for (int i = 1; i <= count; ++i)
        statements.push_back("insert into [" + table + "] values (" + std::to_string(i) + ", '" + text(i) +
                             "')");
    return statements;
}

// The file named by the run's "Please see the Bad File: <path>." line, or "" when there is none.
std::string BadFileOf(const TEngineRun& run) {
    const std::string mark = "Please see the Bad File: ";
    for (const std::string& line : run.Log) {
        size_t at = line.find(mark);
        if (at != std::string::npos) return line.substr(at + mark.size(), line.size() - at - mark.size() - 1);
    }
    return "";
}

}  // namespace

class RowLoopTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Access({"create table [Items] ([ID] long, [Name] text(20))"});
    }
};

TEST_F(RowLoopTest, CopiesEveryRowAndReportsTheItem) {
    Access(NumberedRows("Items", 3, [](int i) { return std::string(1, char('A' + i)); }));
    DB2({"create table ITEMS (ID integer, NAME varchar(20))"});
    TEngineRun run = Run(Session("items.uld", TableToTable("Items", "ITEMS")));
    EXPECT_TRUE(run.Executed);
    EXPECT_EQ(run.Outcome.Succeeded, 1);
    EXPECT_EQ(run.Log, (std::vector<std::string>{"Start Convert", "From Table: Items", "To Table: \"ITEMS\"",
                                                 "3 records    Elapsed: 00:00:00",
                                                 "Source rows: 3; read: 3; rejected: 0",
                                                 "Destination rows: 3; before the load: 0; written: 3",
                                                 "Total Convert Records: 3", "End Convert"}));
    EXPECT_EQ(DB2Rows("select ID, NAME from ITEMS order by ID"),
              (std::vector<std::string>{"1|B", "2|C", "3|D"}));
}

TEST_F(RowLoopTest, EmptySourceEndsNormally) {
    DB2({"create table ITEMS (ID integer, NAME varchar(20))"});
    TEngineRun run = Run(Session("items.uld", TableToTable("Items", "ITEMS")));
    EXPECT_EQ(run.Outcome.Succeeded, 1);
    EXPECT_TRUE(run.Logged("0 records    Elapsed: 00:00:00")) << run.LogText();
    EXPECT_TRUE(run.Logged("Total Convert Records: 0"));
    EXPECT_EQ(BadFileOf(run), "");
}

// A NULL text arrives as NULL and an empty text as '', through each load type's writing, and the
// word "null" stays a word; a rejected row shows its NULL as nothing between the commas.
TEST_F(RowLoopTest, NullAndEmptyTextsStayApart) {
    Access({"insert into [Items] values (1, 'a')", "insert into [Items] values (2, NULL)",
            "insert into [Items] values (3, '')", "insert into [Items] values (4, 'null')",
            "insert into [Items] values (5, NULL)"});
    DB2({"create table ITEMS (ID integer not null primary key, NAME varchar(20))"});
    for (const std::string loadType : {"0", "1", "3"}) {
        SCOPED_TRACE(loadType);
        // Replace and Upsert find rows to replace or update.
        DB2({"delete from ITEMS"});
        if (loadType != "0") DB2({"insert into ITEMS values (2, 'old'), (3, 'old')"});
        TEngineRun run = Run(
            Session("items.uld", TableToTable("Items", "ITEMS", {"LoadType=" + loadType, "UpdateKey=ID"})));
        EXPECT_EQ(run.Outcome.Succeeded, 1) << run.LogText();
        EXPECT_EQ(DB2Rows("select ID, coalesce(NAME, '<NULL>') from ITEMS order by ID"),
                  (std::vector<std::string>{"1|a", "2|<NULL>", "3|", "4|null", "5|<NULL>"}));
    }
    DB2({"drop table ITEMS", "create table ITEMS (ID integer, NAME varchar(20) not null)"});
    TEngineRun run = Run(Session("items.uld", TableToTable("Items", "ITEMS")));
    EXPECT_EQ(run.Outcome.Partly, 1);
    EXPECT_EQ(DB2Rows("select count(*) from ITEMS"), std::vector<std::string>{"3"});
    EXPECT_EQ(ReadFileText(BadFileOf(run)), "\"2\",\r\n\"5\",\r\n");
}

TEST_F(RowLoopTest, AllowanceOfThreeStopsAtTheFourthFailure) {
    Access(NumberedRows("Items", 10, [](int i) { return "x" + std::to_string(i); }));
    DB2({"create table ITEMS (ID integer, NAME integer)"});
    TEngineRun run = Run(Session("items.uld", TableToTable("Items", "ITEMS", {"ErrorsToAllow=3"})));
    EXPECT_EQ(run.Outcome.Partly, 1);
    EXPECT_TRUE(run.Logged("Maxinum error count (3) exceeded. ")) << run.LogText();
    EXPECT_TRUE(run.Logged("0 records    Elapsed: 00:00:00.  4 rows can not convert."));
    EXPECT_TRUE(run.Logged("Set Value Error, at  Row 4, Col: 1 [Name], Value: x4"));
    EXPECT_EQ(DB2Rows("select count(*) from ITEMS"), std::vector<std::string>{"0"});
    EXPECT_EQ(ReadFileText(BadFileOf(run)),
              "\"1\",\"x1\"\r\n\"2\",\"x2\"\r\n\"3\",\"x3\"\r\n\"4\",\"x4\"\r\n");
}

TEST_F(RowLoopTest, TooShortColumnSendsExactlyThoseRowsToTheBadFile) {
    const char* names[] = {"", "Al", "Barbara", "Cy", "Dorothea", "Ed"};
    Access(NumberedRows("Items", 5, [&](int i) { return std::string(names[i]); }));
    DB2({"create table ITEMS (ID integer, NAME varchar(3))"});
    TEngineRun run = Run(Session("items.uld", TableToTable("Items", "ITEMS")));
    EXPECT_EQ(run.Outcome.Partly, 1);
    EXPECT_TRUE(run.Logged("3 records    Elapsed: 00:00:00.  2 rows can not convert.")) << run.LogText();
    EXPECT_TRUE(run.Logged("Write Data Error, at:  Row 4"));
    EXPECT_TRUE(run.Logged("Col: 1  Value: Dorothea  Length: 8"));
    EXPECT_TRUE(run.Logged("Total Convert Records: 3"));
    EXPECT_EQ(DB2Rows("select ID, NAME from ITEMS order by ID"),
              (std::vector<std::string>{"1|Al", "3|Cy", "5|Ed"}));
    std::string badFile = BadFileOf(run);
    EXPECT_TRUE(EndsWith(badFile, "/Items_bad.csv")) << badFile;
    EXPECT_EQ(ReadFileText(badFile), "\"2\",\"Barbara\"\r\n\"4\",\"Dorothea\"\r\n");
}

TEST_F(RowLoopTest, FailedFinalCommitFailsTheItemAndKeepsNoRow) {
    Access(NumberedRows("Items", 5, [](int i) { return "n" + std::to_string(i); }));
    DB2({"create table ITEMS (ID integer, NAME varchar(20))"});
    std::string session = Session("items.uld", TableToTable("Items", "ITEMS"));
    FailCommitsAfter(0);
    TEngineRun run = Run(session);
    FailCommitsAfter(-1);
    EXPECT_TRUE(run.Executed);
    EXPECT_EQ(run.Outcome.Failed, 1);
    EXPECT_EQ(run.Outcome.Succeeded + run.Outcome.Partly, 0);
    EXPECT_TRUE(run.Logged("Convert Failed")) << run.LogText();
    EXPECT_TRUE(run.Logged("ConvertSessionExecutor.Convert GridDataConverter.Execute Exception"));
    EXPECT_TRUE(run.Logged("Records kept in the destination: 0")) << run.LogText();
    EXPECT_TRUE(run.Logged("Total Convert Records: 0"));
    EXPECT_FALSE(run.Logged("5 records    Elapsed: 00:00:00"));  // never reported as converted
    EXPECT_EQ(DB2Rows("select count(*) from ITEMS"), std::vector<std::string>{"0"});
}

// The writer's values are made on the reading thread, rows ahead of the writing: rows made ready
// but never written, after the allowance was used up (0: no limit), leave no trace in the report.
TEST_F(RowLoopTest, NullDatesAreCountedForTheRowsWrittenOnly) {
    Access(NumberedRows("Items", 10, [](int i) { return i == 2 || i == 3 ? "not a date" : "1900-01-01"; }));
    struct TCase {
        const char* Allowance;
        const char* Written;
        const char* NullDates;
    };
    for (const TCase& c : {TCase{"1", "1|1", "1 date values"}, TCase{"0", "8|50", "8 date values"}}) {
        DB2({"create table ITEMS (ID integer, NAME timestamp)"});
        TEngineRun run = Run(Session(
            "items.uld", TableToTable("Items", "ITEMS", {std::string("ErrorsToAllow=") + c.Allowance})));
        EXPECT_EQ(DB2Rows("select count(*), sum(ID) from ITEMS where NAME is null"),
                  std::vector<std::string>{c.Written})
            << run.LogText();
        EXPECT_TRUE(
            run.Logged(c.NullDates + std::string(" written as NULL (1899-12-31, 1900-01-01 or a zero date)")))
            << run.LogText();
        DB2({"drop table ITEMS"});
    }
}

TEST_F(RowLoopTest, DestinationColumnWithoutSourceFailsBeforeAnyRow) {
    Access(NumberedRows("Items", 2, [](int i) { return "n" + std::to_string(i); }));
    DB2({"create table ITEMS (ID integer, NAME varchar(20), EXTRA varchar(5), MORE integer)",
         "insert into ITEMS values (9, 'old', null, null)"});
    TEngineRun run = Run(Session("items.uld", TableToTable("Items", "ITEMS", {"LoadType=1"})));  // Replace
    EXPECT_EQ(run.Outcome.Failed, 1);
    EXPECT_TRUE(
        run.Logged("ReadColumnCount: 2 < WriteColumnCount: 4, no source column for the destination "
                   "columns: EXTRA, MORE. "))
        << run.LogText();
    EXPECT_EQ(DB2Rows("select ID, NAME from ITEMS"), std::vector<std::string>{"9|old"});  // not cleared
}

TEST_F(RowLoopTest, RowWindowConvertsOnlyItsRows) {
    Access(NumberedRows("Items", 10, [](int i) { return "n" + std::to_string(i); }));
    DB2({"create table ITEMS (ID integer, NAME varchar(20))"});
    TEngineRun run = Run(Session(
        "items.uld", TableToTable("Items", "ITEMS", {"LoadRowsType=part", "LoadRows=3", "SkipRows=2"})));
    EXPECT_EQ(run.Outcome.Succeeded, 1) << run.LogText();
    EXPECT_TRUE(run.Logged("3 records    Elapsed: 00:00:00"));
    EXPECT_EQ(DB2Rows("select ID from ITEMS order by ID"), (std::vector<std::string>{"3", "4", "5"}));
}

TEST_F(RowLoopTest, FailureAfterACommitKeepsAndCountsTheCommittedRows) {
    FillAccessTable("Items", 1500, "n");
    DB2({"create table ITEMS (ID integer, NAME varchar(20))"});
    std::string session = Session("items.uld", TableToTable("Items", "ITEMS"));
    FailCommitsAfter(1);  // the commit after row 1000 goes through, the final one fails
    TEngineRun run = Run(session);
    FailCommitsAfter(-1);
    EXPECT_EQ(run.Outcome.Failed, 1);
    EXPECT_TRUE(run.Logged("Records kept in the destination: 1000")) << run.LogText();
    EXPECT_TRUE(run.Logged("Total Convert Records: 1000"));
    EXPECT_EQ(DB2Rows("select count(*), max(ID) from ITEMS"), std::vector<std::string>{"1000|1000"});
}

// A link that drops while rows are being sent (row by row, or an array executing beside the loop)
// fails the item; the rows committed before stay and are counted (row by row commits every 1,000
// rows, arrays every block), nothing after them is kept and no row is blamed.
TEST_F(RowLoopTest, DroppedLinkDuringTheLoadKeepsTheCommittedRows) {
    FillAccessTable("Items", 2500, "n");
    const struct {
        const char* ArraySize;
        const char* Kept;
    } cases[] = {{"1", "1000"}, {"1000", "1000"}, {"300", "1200"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("ArraySize=") + c.ArraySize);
        DB2({"create table ITEMS (ID integer, NAME varchar(20))"});
        std::string session =
            Session("items.uld", TableToTable("Items", "ITEMS", {std::string("ArraySize=") + c.ArraySize}));
        FailInsertsAfter(1200);  // row 1201, or the array holding it, is lost
        TEngineRun run = Run(session);
        FailInsertsAfter(-1);
        EXPECT_EQ(run.Outcome.Failed, 1);
        EXPECT_TRUE(run.Logged("SQL30081N  A communication error has been detected.  SQLSTATE=08S01"))
            << run.LogText();
        EXPECT_TRUE(run.Logged(std::string("Records kept in the destination: ") + c.Kept)) << run.LogText();
        EXPECT_EQ(DB2Rows("select count(*), max(ID) from ITEMS"),
                  std::vector<std::string>{std::string(c.Kept) + "|" + c.Kept});
        EXPECT_EQ(BadFileOf(run), "");
        DB2({"drop table ITEMS"});
    }
}

// 1,300 rows are read ahead in several blocks: failed rows around the block borders keep their own
// positions and values in the log and the bad file, and the allowance stops at the same row.
TEST_F(RowLoopTest, FailedRowsAcrossReadBlocksKeepTheirPositions) {
    Access(NumberedRows("Items", 1300, [](int i) {
        return (i == 512 || i == 513 || i == 1025 ? "too long " : "v") + std::to_string(i);
    }));
    struct TCase {
        const char* Allowance;
        const char* Converted;
        const char* Failed;
        const char* Kept;  // count and sum of the loaded IDs
        std::vector<std::string> LateRows;
        const char* BadRows;
    };
    const TCase cases[] = {
        {"0",
         "1297 records ",
         "  3 rows can not convert.",
         "1297|843600",
         {"1024|v1024", "1300|v1300"},
         "\"512\",\"too long 512\"\r\n\"513\",\"too long 513\"\r\n\"1025\",\"too long 1025\"\r\n"},
        {"1",
         "511 records ",
         "  2 rows can not convert.",
         "511|130816",
         {},
         "\"512\",\"too long 512\"\r\n\"513\",\"too long 513\"\r\n"},
    };
    for (const TCase& c : cases) {
        DB2({"create table ITEMS (ID integer, NAME varchar(5))"});
        TEngineRun run = Run(Session(
            "items.uld", TableToTable("Items", "ITEMS", {std::string("ErrorsToAllow=") + c.Allowance})));
        const std::string log = run.LogText();
        EXPECT_EQ(run.Outcome.Partly, 1) << c.Allowance;
        EXPECT_NE(log.find(c.Converted), std::string::npos) << log;
        EXPECT_NE(log.find(c.Failed), std::string::npos) << log;
        EXPECT_TRUE(run.Logged("Write Data Error, at:  Row 513")) << c.Allowance;
        EXPECT_TRUE(run.Logged("Col: 1  Value: too long 513  Length: 12")) << c.Allowance;
        EXPECT_EQ(DB2Rows("select count(*), sum(ID) from ITEMS"), std::vector<std::string>{c.Kept})
            << c.Allowance;
        EXPECT_EQ(DB2Rows("select ID, NAME from ITEMS where ID in (1024, 1300) order by ID"), c.LateRows);
        EXPECT_EQ(ReadFileText(BadFileOf(run)), c.BadRows) << c.Allowance;
        DB2({"drop table ITEMS"});
    }
}

// A stop in the middle of a block ends the item at once; the reader thread ends with it.
TEST_F(RowLoopTest, StopMidBlockEndsTheItemAfterThatRow) {
    FillAccessTable("Items", 1300, "n");
    DB2({"create table ITEMS (ID integer, NAME varchar(20))"});
    TEngineRun run = Run(Session("items.uld", TableToTable("Items", "ITEMS")),
                         [](TConvertStatus& status, TSessionExecutor& executor) {
                             if (status.Converted == 700) executor.Stop();
                         });
    EXPECT_EQ(run.Outcome.Partly, 1) << run.LogText();
    EXPECT_TRUE(run.Logged("Stopped"));
    EXPECT_EQ(DB2Rows("select count(*), min(ID), max(ID) from ITEMS"), std::vector<std::string>{"700|1|700"});
}

namespace {

// A log with its times and its bad file's path taken out: what two runs of one load must share.
std::vector<std::string> Comparable(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    for (std::string line : log) {
        size_t at = line.find("Elapsed: ");
        if (at != std::string::npos) line.replace(at + 9, 8, "<time>");
        at = line.find("Please see the Bad File: ");
        if (at != std::string::npos) line.erase(at + 25);
        out.push_back(line);
    }
    return out;
}

}  // namespace

// Rows sent in arrays of four (rows 1-4, 5-8, 9-12, 13) end as rows sent one by one: rows the database
// refuses at the first, a middle and the last place of an array, a value that cannot be set between
// held rows, and an allowance that runs out inside an array give the same log, bad file and rows;
// an Update counts the same rows that matched none.
TEST_F(RowLoopTest, ArraysOfRowsEndAsRowsOneByOne) {
    struct TCase {
        const char* Name;
        std::vector<int> Refused;  // names too long for the column
        int Unset;                 // a quantity that is no number; 0 for none
        const char* Allowance;
        std::vector<int> BadIds;
    };
    const TCase cases[] = {
        {"refused first, middle and last in an array", {1, 6, 12}, 0, "0", {1, 6, 12}},
        {"a value not set after a refused held row", {6}, 7, "0", {6, 7}},
        {"allowance out in the middle of an array", {1, 6, 10}, 0, "1", {1, 6}},
        {"allowance out at the last row of an array", {1, 12}, 0, "1", {1, 12}},
        {"allowance out at a value not set", {6}, 7, "1", {6, 7}},
        {"allowance out in the held rows before a value not set", {5, 6}, 7, "1", {5, 6}},
    };
    Access({"create table [Mixed] ([ID] long, [Name] text(20), [Qty] text(10))"});
    for (const TCase& c : cases) {
        Access({"delete from [Mixed]"});
        for (int i = 1; i <= 13; ++i) {
            const bool refused = std::find(c.Refused.begin(), c.Refused.end(), i) != c.Refused.end();
            Access({"insert into [Mixed] values (" + std::to_string(i) + ", '" +
                    (refused ? "too long" : "n") + std::to_string(i) + "', '" +
                    (i == c.Unset ? "x" : std::to_string(i * 10)) + "')"});
        }
        for (const std::string loadType : {"0", "2", "3"}) {
            SCOPED_TRACE(std::string(c.Name) + ", load type " + loadType);
            std::vector<std::vector<std::string>> logs, rows;
            std::vector<std::string> badFiles;
            for (const std::string arraySize : {"1", "4"}) {
                DB2({"create table MIXED (ID integer not null primary key, NAME varchar(5), QTY integer)"});
                if (loadType == "3") DB2({"insert into MIXED values (2, 'old', 0), (6, 'old', 0)"});
                // An Update finds every row but 3 and 9.
                for (int id = 1; loadType == "2" && id <= 13; ++id)
                    if (id != 3 && id != 9)
                        DB2({"insert into MIXED values (" + std::to_string(id) + ", 'old', 0)"});
                TEngineRun run =
                    Run(Session("mixed.uld", TableToTable("Mixed", "MIXED",
                                                          {"LoadType=" + loadType, "UpdateKey=ID",
                                                           "ArraySize=" + arraySize,
                                                           std::string("ErrorsToAllow=") + c.Allowance})));
                EXPECT_EQ(run.Outcome.Partly, 1) << run.LogText();
                logs.push_back(Comparable(run.Log));
                rows.push_back(DB2Rows("select ID, NAME, QTY from MIXED order by ID"));
                badFiles.push_back(ReadFileText(BadFileOf(run)));
                DB2({"drop table MIXED"});
            }
            EXPECT_EQ(logs[0], logs[1]);
            if (loadType == "2") {
                const auto unmatchedLine = [](const std::string& line) {
                    return line.ends_with("matched no row");
                };
                EXPECT_TRUE(std::ranges::any_of(logs[1], unmatchedLine));
            }
            EXPECT_EQ(rows[0], rows[1]);
            EXPECT_EQ(badFiles[0], badFiles[1]);
            std::string expectedBad;
            for (int id : c.BadIds) expectedBad += "\"" + std::to_string(id) + "\"";
            std::string badIds;
            for (const std::string& line : SplitString(badFiles[1], '\n'))
                if (!line.empty()) badIds += line.substr(0, line.find(','));
            EXPECT_EQ(badIds, expectedBad);
        }
    }
}

// An Update by a key that is not unique counts the rows that matched none as row by row does: a row
// that changes two table rows does not make up for one that changes none.
TEST_F(RowLoopTest, UpdateByAKeyThatIsNotUniqueCountsUnmatchedRowsAsOneByOne) {
    Access(NumberedRows("Items", 4, [](int i) { return "new" + std::to_string(i); }));
    std::vector<std::vector<std::string>> logs;
    for (const std::string arraySize : {"1", "4"}) {
        DB2({"create table ITEMS (ID integer, NAME varchar(20))",
             "insert into ITEMS values (1, 'old'), (2, 'old'), (2, 'old'), (4, 'old')"});
        TEngineRun run =
            Run(Session("items.uld", TableToTable("Items", "ITEMS",
                                                  {"LoadType=2", "UpdateKey=ID", "ArraySize=" + arraySize})));
        EXPECT_EQ(run.Outcome.Succeeded, 1) << run.LogText();
        EXPECT_TRUE(run.Logged("1 rows matched no row")) << run.LogText();
        EXPECT_EQ(DB2Rows("select ID, NAME from ITEMS order by ID"),
                  (std::vector<std::string>{"1|new1", "2|new2", "2|new2", "4|new4"}));
        logs.push_back(Comparable(run.Log));
        DB2({"drop table ITEMS"});
    }
    EXPECT_EQ(logs[0], logs[1]);
}
