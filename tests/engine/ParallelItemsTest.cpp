// Tables To Tables sessions that load several tables at once ("Parallel"): the same tables, rows,
// foreign keys and log as the tables loaded one after another, and Stop ends every lane.
#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>

#include "EngineTestSupport.h"
#include "engine/UIterativeConverter.h"
#include "platform/os/UTextUtil.h"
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

// Stopped as the second table's first row is written: that table and every other one started ends
// early, and no table starts afterwards.
TEST_F(ParallelItemsTest, StopEndsEveryLane) {
    const std::vector<std::string> tables = {"A", "B", "C", "D", "E", "F"};
    for (const std::string& table : tables) FillTable(table, 1500);
    std::set<std::string> started;
    TEngineRun run = Run(Session("stop.ula", TablesToTables(tables, "Append", 3)),
                         [&](TConvertStatus& status, TSessionExecutor& executor) {
                             if (started.insert(status.SourceDesc).second && started.size() == 2)
                                 executor.Stop();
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
