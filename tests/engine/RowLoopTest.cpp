// The row loop and the executor over real readers and writers: an Access file written with the
// project's Access writer into the embedded DB2 engine.
#include "EngineTestSupport.h"

namespace {

std::vector<std::string> TableToTable(const std::string& source, const std::string& dest,
                                      std::vector<std::string> more = {}) {
    std::vector<std::string> lines = {"ConvertType=TableToTable", "SourceType=Table", "DestType=Table",
                                      "SourceTable=" + source, "DestTable=" + dest};
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

}  // namespace

class RowLoopTest : public EngineTest {};

TEST_F(RowLoopTest, CopiesEveryRowAndReportsTheItem) {
    Access({"create table [People] ([ID] long, [Name] text(20))", "insert into [People] values (1, 'Ann')",
            "insert into [People] values (2, 'Bob')", "insert into [People] values (3, 'Cy')"});
    DB2({"create table PEOPLE (ID integer, NAME varchar(20))"});
    TEngineRun run = Run(Session("people.uld", TableToTable("People", "PEOPLE", {"LoadType=0"})));
    EXPECT_TRUE(run.Executed);
    EXPECT_EQ(run.Outcome.Succeeded, 1) << run.LogText();
    EXPECT_EQ(DB2Rows("select ID, NAME from PEOPLE order by ID"), (std::vector<std::string>{"1|Ann", "2|Bob", "3|Cy"}));
    std::cout << run.LogText();
}
