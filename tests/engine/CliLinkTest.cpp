// The simulated network link (libmg_cli_link.so) between the program and the embedded engine: a
// conversion through it, with a wait on every round trip, gives what the direct run gives.
#include <cstdlib>

#include "EngineTestSupport.h"

class CliLinkTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Access({"create table [People] ([ID] long, [Name] text(30))"});
        FillAccessTable("People", 300, "person ");
        DB2({"create table PEOPLE (ID integer not null, NAME varchar(30))"});
    }
    void TearDown() override {
        ::unsetenv("MG_CLI_LINK_US");
        ::unsetenv("MG_CLI_LINK_TARGET");
        EngineTest::TearDown();
    }
    TProgramRun Load() {
        return Marrowgate({"session=" + Session("people.uld", {"ConvertType=TableToTable", "SourceType=Table",
                                                               "DestType=Table", "SourceTable=People",
                                                               "DestTable=PEOPLE", "LoadType=1"})});
    }
    // The log without the items' elapsed times, which the waits may change.
    static std::vector<std::string> Comparable(const TProgramRun& run) {
        std::vector<std::string> lines;
        for (const std::string& line : run.Run.Log)
            if (line.find("Elapsed: ") == std::string::npos) lines.push_back(line);
        return lines;
    }
};

TEST_F(CliLinkTest, ALoadOverTheLinkGivesTheRowsAndLogOfTheDirectOne) {
    TProgramRun direct = Load();
    ASSERT_EQ(direct.Status, 0) << direct.Errors << direct.Run.LogText();
    const std::vector<std::string> rows = DB2Rows("select * from PEOPLE order by ID");
    ASSERT_EQ(rows.size(), 300u);
    DB2({"delete from PEOPLE"});

    ::setenv("MARROWGATE_DB2_CLI", MG_BIN_DIR "/libmg_cli_link.so", 1);
    ::setenv("MG_CLI_LINK_US", "300", 1);
    TProgramRun linked = Load();
    EXPECT_EQ(linked.Status, 0) << linked.Errors << linked.Run.LogText();
    EXPECT_EQ(DB2Rows("select * from PEOPLE order by ID"), rows);
    EXPECT_EQ(Comparable(linked), Comparable(direct));
}

// The run really goes through the link: without the library it forwards to, nothing is loaded.
TEST_F(CliLinkTest, ALinkWithoutItsTargetStopsTheProgramNamingIt) {
    ::setenv("MARROWGATE_DB2_CLI", MG_BIN_DIR "/libmg_cli_link.so", 1);
    ::setenv("MG_CLI_LINK_TARGET", "/nonexistent/libdb2.so", 1);
    TProgramRun run = Load();
    EXPECT_NE(run.Status, 0);
    EXPECT_NE(run.Errors.find("libmg_cli_link: cannot load /nonexistent/libdb2.so"), std::string::npos)
        << run.Errors;
    EXPECT_EQ(DB2Rows("select count(*) from PEOPLE"), std::vector<std::string>{"0"});
}
