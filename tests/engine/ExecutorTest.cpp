// The executor over sessions of several items: the totals block, the failed list, Stop, and the
// session kinds that share or create destination tables.
#include "EngineTestSupport.h"
#include "engine/UIterativeConverter.h"

namespace {

// Three rows (i, "n<i>") in each of the Access tables.
std::vector<std::string> ThreeRowTables(const std::vector<std::string>& tables) {
    // For example, table "A" gets (1, 'A1'), (2, 'A2'), (3, 'A3'). The names are quoted as given,
    // so a table name must hold no apostrophe.
    std::vector<std::string> statements;
    for (const std::string& table : tables) {
        statements.push_back("create table [" + table + "] ([ID] long, [Name] text(20))");
        for (int i = 1; i <= 3; ++i)
            statements.push_back("insert into [" + table + "] values (" + std::to_string(i) + ", '" + table +
                                 std::to_string(i) + "')");
    }
    return statements;
}

// Session lines that copy tables to tables; loadType defaults to the word "Append", while callers
// may pass the number "0".
std::vector<std::string> TablesToTables(const std::string& tables, const std::string& maps,
                                        const std::string& loadType = "Append") {
    return {"ConvertType=TableSetToTableSet", "SourceType=TableSet", "DestType=TableSet",
            "SelectedItems=" + tables,        "TableMaps=" + maps,   "LoadType=" + loadType};
}

}  // namespace

// Runs sessions in process through EngineTest::Run, so the outcome counts and the executor are at
// hand.
class ExecutorTest : public EngineTest {};

// B already exists with NAME varchar(5), so 'far too long' in B's row 2 does not fit: B keeps B1
// and B3 and ends partly, while A and C are created. The records total 3 + 2 + 3 = 8.
TEST_F(ExecutorTest, BatchTotalsListTheItemThatWasOnlyPartlyConverted) {
    Access(ThreeRowTables({"A", "B", "C"}));
    Access({"update [B] set [Name] = 'far too long' where [ID] = 2"});
    DB2({"create table B (ID integer, NAME varchar(5))"});
    TEngineRun run =
        Run(Session("all.ula", TablesToTables("A,B,C", "-1;A;To Be Created|-1;B;B|-1;C;To Be Created")));
    EXPECT_TRUE(run.Executed);
    EXPECT_EQ(run.Outcome.Succeeded, 2) << run.LogText();
    EXPECT_EQ(run.Outcome.Partly, 1);
    std::string database = "DB: " + AccessFile();
    // The last eight log lines, which form the totals block; the log must have at least eight
    // lines.
    std::vector<std::string> tail(run.Log.end() - 8, run.Log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"Total Convert Records: 8", "End Convert", "Total 3 tables",
                                              "Converted 3 tables", "Succeeded 2 tables",
                                              "Failed (partly) 1 tables",
                                              "Failed (partly) tables:", database + ", Table: B"}))
        << run.LogText();
    EXPECT_EQ(
        DB2Rows("select count(*) from A union all select count(*) from B union all select count(*) from C"),
        (std::vector<std::string>{"3", "2", "3"}));
}

// The rows arrive, but an index made after them is missing: the item says so and is no success.
TEST_F(ExecutorTest, AnIndexNotMadeAfterTheLoadLeavesTheItemPartly) {
    Access(ThreeRowTables({"T"}));
    Access({"create index [Name] on [T] ([Name])"});
    // DB2 index names are unique within a schema, so taking IX_T_Name first, on another table,
    // makes creating T's index under that name fail once T's rows are in.
    DB2({"create table OTHER (X integer)", "create index \"IX_T_Name\" on OTHER (X)"});
    TEngineRun run = Run(Session("t.ula", TablesToTables("T", "-1;T;To Be Created")));
    EXPECT_EQ(run.Outcome.Succeeded, 0) << run.LogText();
    EXPECT_EQ(run.Outcome.Partly, 1);
    EXPECT_NE(run.LogText().find("\"T\": index Name is not created: "), std::string::npos) << run.LogText();
    EXPECT_EQ(DB2Rows("select count(*) from \"T\""), std::vector<std::string>{"3"});
}

// The hook sees status.Converted == 1 at the first row of each item, and at the second such
// report, T2's first row, it stops the executor. T1 ends with 3 rows and T2 with 1, so 4 records,
// and T3 to T5 never start: T3 is not even created.
TEST_F(ExecutorTest, StopDuringTheSecondItemEndsItPartlyAndStartsNoOther) {
    Access(ThreeRowTables({"T1", "T2", "T3", "T4", "T5"}));
    int items = 0;
    TEngineRun run = Run(Session("five.ula", TablesToTables("T1,T2,T3,T4,T5",
                                                            "-1;T1;To Be Created|-1;T2;To Be Created|"
                                                            "-1;T3;To Be Created|-1;T4;To Be Created|"
                                                            "-1;T5;To Be Created")),
                         [&](TConvertStatus& status, TSessionExecutor& executor) {
                             if (status.Converted == 1 && ++items == 2) executor.Stop();
                         });
    EXPECT_EQ(run.Outcome.Succeeded, 1) << run.LogText();
    EXPECT_EQ(run.Outcome.Partly, 1);
    EXPECT_EQ(run.Outcome.NotRun, 3);
    int stopped = 0;
    // Counts the exact "Stopped" lines: the stop is logged once, not once for each item that did
    // not run.
    for (const std::string& line : run.Log) stopped += line == "Stopped";
    EXPECT_EQ(stopped, 1);
    EXPECT_TRUE(run.Logged("Total Convert Records: 4"));
    EXPECT_TRUE(run.Logged("Converted 2 tables"));
    EXPECT_TRUE(run.Logged("Failed (partly) 1 tables"));
    EXPECT_EQ(DB2Rows("select count(*) from T2"), std::vector<std::string>{"1"});
    EXPECT_EQ(DB2Rows("select count(*) from syscat.tables where tabname = 'T3'"),
              std::vector<std::string>{"0"});
}

// Replace into one table from three: all nine rows and no 'old' row, so the table was cleared once
// before the first item. Clearing before each item would have left only East's rows.
TEST_F(ExecutorTest, SimilarTablesShareOneLoadThatReplaceClearsOnce) {
    Access(ThreeRowTables({"North", "South", "East"}));
    DB2({"create table REGIONS (ID integer, NAME varchar(20))", "insert into REGIONS values (0, 'old')"});
    TEngineRun run =
        Run(Session("regions.uls", {"ConvertType=TableSetToTable", "SourceType=TableSet", "DestType=Table",
                                    "SelectedItems=North,South,East", "DestTable=REGIONS", "LoadType=1"}));
    EXPECT_EQ(run.Outcome.Succeeded, 3) << run.LogText();
    EXPECT_TRUE(run.Logged("Total Convert Records: 9"));
    EXPECT_EQ(DB2Rows("select NAME from REGIONS order by NAME"),
              (std::vector<std::string>{"East1", "East2", "East3", "North1", "North2", "North3", "South1",
                                        "South2", "South3"}));
}

// North's 1500 rows make the shared load commit partway through, after row 1000 as the tests below
// note; South and East add 3 rows each, and REGIONS starts with one old row.
class SharedLoadFailureTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Access({"create table [North] ([ID] long, [Name] text(20))",
                "create table [South] ([ID] long, [Name] text(20))",
                "create table [East] ([ID] long, [Name] text(20))"});
        FillAccessTable("North", 1500, "n");
        FillAccessTable("South", 3, "s");
        FillAccessTable("East", 3, "e");
        DB2({"create table REGIONS (ID integer, NAME varchar(20))", "insert into REGIONS values (0, 'old')"});
    }
    // loadType: 0 Append, 1 Replace.
    TEngineRun RunRegions(const std::string& tables, int passingCommits, const std::string& loadType = "0") {
        std::string session =
            Session("regions.uls", {"ConvertType=TableSetToTable", "SourceType=TableSet", "DestType=Table",
                                    "SelectedItems=" + tables, "DestTable=REGIONS", "LoadType=" + loadType});
        // Failures are switched on only around this run.
        FailCommitsAfter(passingCommits);
        TEngineRun run = Run(session);
        FailCommitsAfter(-1);
        return run;
    }
};

// With no commit allowed, North's first commit fails; the later items find the shared load gone
// and fail too, and only the old row remains.
TEST_F(SharedLoadFailureTest, ALostLoadFailsTheLaterItemsAndKeepsTheOldRows) {
    TEngineRun run = RunRegions("North,South,East", 0);  // the commit after row 1000 fails
    EXPECT_EQ(run.Outcome.Failed, 3) << run.LogText();
    EXPECT_TRUE(run.Logged(
        "The load into the shared destination was lost with an earlier item: To Table: \"REGIONS\""));
    EXPECT_TRUE(run.Logged("Total Convert Records: 0"));
    EXPECT_EQ(DB2Rows("select ID, NAME from REGIONS"), std::vector<std::string>{"0|old"});
}

// The commit after row 1000 keeps those rows. The final commit, after South, fails and takes back
// North's last 500 rows and South's 3, so one item succeeds with 1000 records and REGIONS holds
// the old row plus 1000 = 1001.
TEST_F(SharedLoadFailureTest, AFailedFinalCommitTakesBackTheEarlierItemsUncommittedRows) {
    TEngineRun run = RunRegions("North,South", 1);  // the commit after row 1000 goes through
    EXPECT_EQ(run.Outcome.Succeeded, 1) << run.LogText();
    EXPECT_EQ(run.Outcome.Failed, 1);
    EXPECT_TRUE(
        run.Logged("Records kept in the destination: 0; 500 records of the earlier items of this load were "
                   "rolled back with it"));
    EXPECT_TRUE(run.Logged("Total Convert Records: 1000"));
    EXPECT_EQ(DB2Rows("select count(*) from REGIONS"), std::vector<std::string>{"1001"});
}

// A shared Replace commits once, after the last item: when that fails, the clearing goes with it.
TEST_F(SharedLoadFailureTest, AFailedReplaceKeepsTheOldRows) {
    // The Replace's single commit fails because none is allowed, so the clearing rolls back with
    // it and the old row stays.
    TEngineRun run = RunRegions("North,South,East", 0, "1");
    EXPECT_EQ(run.Outcome.Failed, 1) << run.LogText();
    EXPECT_TRUE(run.Logged("Replace rolled back: the table keeps its 1 rows")) << run.LogText();
    EXPECT_TRUE(run.Logged("Total Convert Records: 0"));
    EXPECT_EQ(DB2Rows("select ID, NAME from REGIONS"), std::vector<std::string>{"0|old"});
}

// Tables created by a run are named by one rule, which the load, a rerun and the bad file follow:
// the source's own names by default, DB2-style names when the session asks. Names past DB2's 128
// bytes are cut and kept apart.
TEST_F(ExecutorTest, CreatedTablesKeepOneNameForEveryUse) {
    // Each long column name is 50 three-byte characters plus one letter, 151 bytes. Both are cut
    // to the same 126 bytes, so the second gets "_2" to stay apart within 128.
    std::string longName, longOther;
    for (int i = 0; i < 50; ++i) longName += "\xE6\x97\xA5";
    longOther = longName + "b";
    longName += "a";
    Access(
        {"create table [A/B Test] ([a/b] long, [O'Brien #1] text(20), [Gr\xC3\xB6\xC3\x9F"
         "e] text(10), "
         "[a\\b] text(5), [" +
             longName + "] text(5), [" + longOther + "] text(5))",
         "insert into [A/B Test] values (1, 'x', 'y', 'w', 'l', 'o')",
         "insert into [A/B Test] values (2, NULL, '', NULL, NULL, NULL)"});
    const std::string cut(longName.substr(0, 126));  // 42 whole characters, room for "_2"
    // For each style, the expected table name and column names in column order. The default keeps
    // the Access names; the DB2 style gives, for example, "OBRIEN_1" for "O'Brien #1" and
    // "A_B_TEST" for "A/B Test", keeps the two-byte letters and the backslash, and cuts long names
    // the same way.
    struct Case {
        const char* style;
        std::string table;
        std::vector<std::string> columns;
    } cases[] = {
        {"",
         "A/B Test",
         {"a/b", "O'Brien #1",
          "Gr\xC3\xB6\xC3\x9F"
          "e",
          "a\\b", cut, cut + "_2"}},
        {"DB2",
         "A_B_TEST",
         {"A_B", "OBRIEN_1",
          "GR\xC3\xB6\xC3\x9F"
          "E",
          "A\\B", cut, cut + "_2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        std::vector<std::string> lines = TablesToTables("A/B Test", "-1;A/B Test;To Be Created", "0");
        // An empty style adds no NameStyle line, so the session keeps its default.
        if (*c.style) lines.push_back(std::string("NameStyle=") + c.style);
        for (int run = 0; run < 2; ++run) {  // created, then replaced
            // Both runs rewrite the same names.ula.
            TEngineRun result = Run(Session("names.ula", lines));
            EXPECT_EQ(result.Outcome.Succeeded, 1) << result.LogText();
        }
        std::string quoted = "\"" + c.table + "\"";
        EXPECT_EQ(DB2Rows("select count(*) from " + quoted), std::vector<std::string>{"2"});
        std::vector<std::string> names =
            DB2Rows("select colname from syscat.columns where tabname = '" + c.table + "' order by colno");
        EXPECT_EQ(names, c.columns);
    }
}
