// Tables To Tables sessions run again over tables tied by foreign keys: the keys between the run's
// tables are set aside for the loads and come back as they were, so that a Replace neither cascades
// into a table the run already loaded nor is refused by it.
#include <algorithm>
#include <filesystem>

#include "AccessReaders.h"
#include "EngineTestSupport.h"
#include "platform/os/UTextUtil.h"
#include "session/USessionValues.h"

namespace {

std::vector<std::string> TablesToTables(const std::string& tables, const std::string& maps,
                                        const std::string& loadType) {
    return {"ConvertType=TableSetToTableSet", "SourceType=TableSet", "DestType=TableSet",
            "SelectedItems=" + tables,        "TableMaps=" + maps,   "LoadType=" + loadType};
}

const char* const KeysSql =
    "select CONSTNAME, TABNAME, REFTABNAME, REFKEYNAME, DELETERULE, UPDATERULE, FK_COLNAMES, PK_COLNAMES "
    "from SYSCAT.REFERENCES order by CONSTNAME";

size_t CountLogged(const TEngineRun& run, const std::string& ending) {
    return std::count_if(run.Log.begin(), run.Log.end(),
                         [&](const std::string& line) { return EndsWith(line, ending); });
}

}  // namespace

class ForeignKeyRerunTest : public EngineTest {
  protected:
    // The table's rows as mdb-export reads them from the Access file, ordered by the first column.
    std::vector<std::string> SourceRows(const std::string& table) {
        std::vector<std::string> rows;
        for (const std::vector<std::string>& row : MdbExport(AccessFile(), table))
            rows.push_back(JoinText(row, "|"));
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    std::vector<std::string> DestRows(const std::string& table) {
        std::vector<std::string> rows = DB2Rows("select * from \"" + table + "\"");
        std::sort(rows.begin(), rows.end());
        return rows;
    }
};

// Access's own file: Table1 refers to Table2 (cascading deletes) and to Table3 (cascading updates).
// The items list the referring table first, so a Replace of its parents would reach it afterwards.
TEST_F(ForeignKeyRerunTest, RerunsWithReplaceAndUpsertKeepTheSourceRowsAndTheKeys) {
    std::filesystem::copy_file(FixturePath("access/access-made/V2000/indexTestV2000.mdb"), AccessFile());
    const std::vector<std::string> tables = {"Table1", "Table2", "Table3"};
    const std::string maps = "-1;Table1;To Be Created|-1;Table2;To Be Created|-1;Table3;To Be Created";

    TEngineRun first = Run(Session("first.ula", TablesToTables("Table1,Table2,Table3", maps, "Replace")));
    ASSERT_EQ(first.Outcome.Succeeded, 3) << first.LogText();
    const std::vector<std::string> keys = DB2Rows(
        "select CONSTNAME, REFTABNAME, DELETERULE, FK_COLNAMES from SYSCAT.REFERENCES order by CONSTNAME");
    ASSERT_EQ(keys, (std::vector<std::string>{"FK_Table1_Table2Table1|Table2|C| otherfk1",
                                              "FK_Table1_Table3Table1|Table3|A| otherfk2"}));
    const std::vector<std::string> created = DB2Rows(KeysSql);

    for (const char* loadType : {"Replace", "Upsert"}) {
        SCOPED_TRACE(loadType);
        TEngineRun run = Run(Session("again.ula", TablesToTables("Table1,Table2,Table3", maps, loadType)));
        EXPECT_EQ(run.Outcome.Succeeded, 3) << run.LogText();
        EXPECT_EQ(run.Outcome.Failed + run.Outcome.Partly + run.Outcome.FailedSteps, 0);
        for (const std::string& table : tables) EXPECT_EQ(DestRows(table), SourceRows(table)) << table;
        EXPECT_EQ(DB2Rows(KeysSql), created);
        EXPECT_EQ(CountLogged(run, "is dropped for the load; it is added again after the last table."), 2u)
            << run.LogText();
        EXPECT_EQ(CountLogged(run, "is added again."), 2u);
    }
}

// Keys someone else made, with rules and a column order of their own, come back exactly; one that the
// loaded rows now break is reported with their count; a key from a table outside the run stays as it is.
TEST_F(ForeignKeyRerunTest, KeysBetweenTheRunsTablesComeBackAsTheyWere) {
    Access({"create table [Parent] ([A] long, [A B] long, [Name] text(10))",
            "insert into [Parent] values (1, 1, 'p')", "insert into [Parent] values (1, 2, 'q')",
            "create table [Other] ([ID] long)", "insert into [Other] values (1)",
            "create table [Child] ([ID] long, [A] long, [A B] long, [P] long)",
            "insert into [Child] values (1, 1, 2, 1)", "insert into [Child] values (2, 1, 1, NULL)",
            "create table [Note] ([ID] long, [Other] long)", "insert into [Note] values (1, 7)"});
    // A column name that holds another one, and a reference that lists the parent key in another order.
    DB2(
        {"create table PARENT (A integer not null, \"A B\" integer not null, NAME varchar(10), "
         "primary key (A, \"A B\"))",
         "create table OTHER (ID integer not null primary key)",
         "create table CHILD (ID integer not null primary key, A integer, \"A B\" integer, P integer, "
         "constraint CP foreign key (\"A B\", A) references PARENT (\"A B\", A) on delete cascade, "
         "constraint CO foreign key (P) references OTHER on delete set null on update restrict)",
         "create table NOTE (ID integer, OTHER integer, "
         "constraint NO foreign key (OTHER) references OTHER (ID) on delete restrict)",
         "create table OUTSIDE (ID integer, P integer, constraint OUT foreign key (P) references OTHER)",
         "insert into PARENT values (1, 1, 'old'), (1, 2, 'old')", "insert into OTHER values (1), (7)",
         "insert into CHILD values (1, 1, 2, 1)", "insert into NOTE values (1, 7)"});
    std::vector<std::string> before = DB2Rows(KeysSql);
    ASSERT_EQ(before.size(), 4u);

    TEngineRun run = Run(Session(
        "all.ula", TablesToTables("Child,Note,Parent,Other",
                                  "-1;Child;CHILD|-1;Note;NOTE|-1;Parent;PARENT|-1;Other;OTHER", "Replace")));
    EXPECT_EQ(run.Outcome.Succeeded, 4) << run.LogText();
    EXPECT_EQ(run.Outcome.FailedSteps, 1);
    EXPECT_EQ(DB2Rows("select * from CHILD order by ID"), (std::vector<std::string>{"1|1|2|1", "2|1|1|"}));
    EXPECT_EQ(DB2Rows("select * from PARENT order by \"A B\""), (std::vector<std::string>{"1|1|p", "1|2|q"}));
    EXPECT_EQ(DB2Rows("select * from OTHER"), std::vector<std::string>{"1"});
    EXPECT_EQ(DB2Rows("select * from NOTE"), std::vector<std::string>{"1|7"});
    EXPECT_EQ(CountLogged(run, "is dropped for the load; it is added again after the last table."), 3u)
        << run.LogText();
    EXPECT_EQ(CountLogged(run, "is added again."), 2u);
    EXPECT_TRUE(
        run.Logged("Foreign key NO of table \"ALICE\".\"NOTE\" is not added again: 1 rows refer to no "
                   "row of \"ALICE\".\"OTHER\"."))
        << run.LogText();
    before.erase(std::find_if(before.begin(), before.end(),
                              [](const std::string& key) { return StartsWith(key, "NO|"); }));
    EXPECT_EQ(DB2Rows(KeysSql), before);
}
