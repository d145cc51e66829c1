// Tables To Tables sessions that load several tables at once ("Parallel"): the same tables, names,
// rows, foreign keys and log as the tables loaded one after another, lanes that wait for each
// other's locks, progress shown one table at a time, and Stop ends every lane.
#include <algorithm>
#include <filesystem>
#include <regex>
#include <utility>

#include "EngineTestSupport.h"
#include "db/UDBObjectFactory.h"
#include "engine/UIterativeConverter.h"
#include "platform/dal/UUniConnection.h"
#include "platform/os/UTextUtil.h"
#include "session/UConvertSession.h"
#include "session/UItemMapOptions.h"
#include "session/USessionValues.h"

namespace {

// Access's own three tables with two relationships (Table1 refers to Table2 and Table3), then ours.
const std::vector<std::string> Tables = {"Table1", "Table2", "Table3", "Wide", "Many", "Few"};

std::vector<std::string> TablesToTables(const std::vector<std::string>& tables, const std::string& loadType,
                                        int parallel) {
    std::string maps;
    for (const std::string& table : tables)
        maps += (maps.empty() ? "" : "|") + ("-1;" + table + ";To Be Created");
    return {"ConvertType=TableSetToTableSet",         "SourceType=TableSet", "DestType=TableSet",
            "SelectedItems=" + JoinText(tables, ","), "TableMaps=" + maps,   "LoadType=" + loadType,
            "Parallel=" + std::to_string(parallel)};
}

// The log with the items' elapsed times left out, which differ from run to run.
std::vector<std::string> Comparable(const std::vector<std::string>& log) {
    static const std::regex elapsed("Elapsed: \\d\\d:\\d\\d:\\d\\d");
    std::vector<std::string> lines;
    for (const std::string& line : log) lines.push_back(std::regex_replace(line, elapsed, "Elapsed: -"));
    return lines;
}

}  // namespace

class ParallelItemsTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        std::filesystem::copy_file(FixturePath("access/access-made/V2000/indexTestV2000.mdb"), AccessFile());
        Access(
            {"create table [Wide] ([ID] long, [Name] text(40), [Amount] currency, [Born] datetime, "
             "[Done] yesno, [Note] memo)"});
        for (int i = 1; i <= 60; ++i)
            Access({"insert into [Wide] values (" + std::to_string(i) + ", 'wide " + std::to_string(i) +
                    "', " + std::to_string(i) + ".25, #2001-02-03 04:05:06#, " + (i % 2 ? "true" : "false") +
                    ", " + (i % 3 ? "'note'" : "null") + ")"});
        FillTable("Many", 2500);
        FillTable("Few", 2);
    }

    void FillTable(const std::string& table, int rows) {
        Access({"create table [" + table + "] ([ID] long, [Name] text(30))"});
        FillAccessTable(table, rows, table);
    }

    // Every table's rows in order, then the foreign keys between them.
    std::vector<std::string> Destination() {
        std::vector<std::string> contents;
        for (const std::string& table : Tables) {
            std::vector<std::string> rows = DB2Rows("select * from \"" + table + "\"");
            std::sort(rows.begin(), rows.end());
            contents.push_back(table + ": " + std::to_string(rows.size()) + " rows");
            contents.insert(contents.end(), rows.begin(), rows.end());
        }
        for (const std::string& key :
             DB2Rows("select CONSTNAME, TABNAME, REFTABNAME, DELETERULE, FK_COLNAMES, PK_COLNAMES "
                     "from SYSCAT.REFERENCES order by CONSTNAME"))
            contents.push_back("key " + key);
        return contents;
    }

    void DropTables() {
        for (const std::string& table : Tables) DB2({"drop table \"" + table + "\""});
    }
};

TEST_F(ParallelItemsTest, FourLanesGiveTheTablesKeysAndLogOfOneLane) {
    TEngineRun parallel = Run(Session("four.ula", TablesToTables(Tables, "Replace", 4)));
    ASSERT_EQ(parallel.Outcome.Succeeded, 6) << parallel.LogText();
    const std::vector<std::string> loaded = Destination();
    ASSERT_EQ(std::count_if(loaded.begin(), loaded.end(),
                            [](const std::string& line) { return StartsWith(line, "key "); }),
              2)
        << JoinText(loaded, "\n");
    DropTables();

    TEngineRun single = Run(Session("one.ula", TablesToTables(Tables, "Replace", 1)));
    EXPECT_EQ(single.Outcome.Succeeded, 6) << single.LogText();
    EXPECT_EQ(Destination(), loaded);
    EXPECT_EQ(Comparable(parallel.Log), Comparable(single.Log));
}

// The logon's settings say not to wait for locks at all; the lanes wait for each other all the same,
// since each lane holds the embedded engine's write lock for its whole table.
TEST_F(ParallelItemsTest, LanesWaitForTheLocksOfTheOtherLanes) {
    LogOn();
    DestFactory().GetConnection().SpecificOptions["LockTimeout"] = "0";
    TEngineRun run = Run(Session("wait.ula", TablesToTables(Tables, "Replace", 3)));
    EXPECT_EQ(run.Outcome.Succeeded, 6) << run.LogText();
}

// Two source tables whose DB2-style names are the same, in different lanes: the first creates the
// table, the second loads into it, as with one lane, and the session learns the names.
TEST_F(ParallelItemsTest, NewTablesGetTheNamesOfOneLane) {
    const std::vector<std::string> tables = {"Many", "Order Items", "Order-Items", "Few"};
    FillTable("Order Items", 3);
    FillTable("Order-Items", 2);
    std::vector<std::string> lines = TablesToTables(tables, "Append", 3);
    lines.push_back("NameStyle=DB2");
    const auto dests = [](TEngineRun& run) {
        std::vector<std::string> names;
        for (const TItemMapItem& item : run.Session->ItemMapOptions().Items()) names.push_back(item.Dest);
        return names;
    };
    TEngineRun parallel = Run(Session("names.ula", lines));
    EXPECT_EQ(parallel.Outcome.Succeeded, 4) << parallel.LogText();
    const std::vector<std::string> named = {"MANY", "ORDER_ITEMS", "ORDER_ITEMS", "FEW"};
    EXPECT_EQ(dests(parallel), named);
    EXPECT_EQ(DB2Rows("select count(*) from ORDER_ITEMS"), std::vector<std::string>{"5"});
    for (const std::string table : {"MANY", "ORDER_ITEMS", "FEW"}) DB2({"drop table " + table});

    lines[lines.size() - 2] = "Parallel=1";
    TEngineRun single = Run(Session("names1.ula", lines));
    EXPECT_EQ(dests(single), named);
    EXPECT_EQ(Comparable(parallel.Log), Comparable(single.Log));
}

// Progress is shown one item at a time, in the listed order, each with its own counts.
TEST_F(ParallelItemsTest, ProgressShowsOneItemAtATimeInOrder) {
    const std::vector<std::string> tables = {"A", "B", "C", "D"};
    for (const std::string& table : tables) FillTable(table, 3000);
    std::vector<std::string> shown;
    std::string badCount;
    int last = 0;
    TEngineRun run =
        Run(Session("progress.ula", TablesToTables(tables, "Append", 4)),
            [&](TConvertStatus& status, TSessionExecutor&) {
                const bool next = shown.empty() || shown.back() != status.SourceDesc;
                if (next) shown.push_back(status.SourceDesc), last = 0;
                if (status.Converted < last || (status.Total >= 0 && status.Converted > status.Total))
                    badCount = status.SourceDesc + ": " + std::to_string(status.Converted);
                last = status.Converted;
            });
    EXPECT_EQ(run.Outcome.Succeeded, 4) << run.LogText();
    EXPECT_EQ(badCount, "");
    ASSERT_FALSE(shown.empty());
    std::vector<std::string> order;
    for (const std::string& table : tables)
        for (const std::string& desc : shown)
            if (desc.find(": " + table) != std::string::npos) order.push_back(desc);
    EXPECT_EQ(order, shown) << "shown: " << JoinText(shown, ", ");
}

// Stopped as the first table's progress is shown: every table started ends early, and no table
// starts afterwards.
TEST_F(ParallelItemsTest, StopEndsEveryLane) {
    const std::vector<std::string> tables = {"A", "B", "C", "D", "E", "F"};
    for (const std::string& table : tables) FillTable(table, 1500);
    bool stopped = false;
    TEngineRun run = Run(Session("stop.ula", TablesToTables(tables, "Append", 3)),
                         [&](TConvertStatus&, TSessionExecutor& executor) {
                             if (!std::exchange(stopped, true)) executor.Stop();
                         });
    EXPECT_TRUE(run.Executed) << run.LogText();
    EXPECT_TRUE(run.Logged("Stopped")) << run.LogText();
    EXPECT_LE(run.Outcome.Succeeded, 1) << run.LogText();
    EXPECT_GE(run.Outcome.NotRun, 1) << run.LogText();
    EXPECT_EQ(run.Outcome.Succeeded + run.Outcome.Partly + run.Outcome.Failed + run.Outcome.NotRun, 6);
    int loaded = 0;
    for (const std::string& table : DB2Rows("select TABNAME from SYSCAT.TABLES where TABSCHEMA = 'ALICE'"))
        loaded += std::stoi(DB2Rows("select count(*) from \"" + table + "\"").at(0));
    EXPECT_LT(loaded, 2 * 1500);
}
