// The built marrowgate run as a user runs it: an Access file written with the project's Access
// writer, session files of every kind, the embedded DB2 engine, exit statuses and log lines.
#include "EngineTestSupport.h"

namespace {

const std::vector<std::string> PeopleRows = {"1|Ann|12.5000|1890-05-01 00:00:00",
                                             "2|Bob|-3.2500|2001-12-31 10:20:30",
                                             "3|Zoë|0.0000|"};

std::vector<std::string> PeopleSession(const std::string& loadType) {
    return {"ConvertType=TableToTable", "SourceType=Table", "DestType=Table", "SourceTable=People",
            "DestTable=PEOPLE", "LoadType=" + loadType, "UpdateKey=ID"};
}

}  // namespace

class EndToEndTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Access({"create table [People] ([ID] long, [Name] text(30), [Amount] currency, [Born] datetime)",
                "insert into [People] values (1, 'Ann', 12.5, #1890-05-01#)",
                "insert into [People] values (2, 'Bob', -3.25, #2001-12-31 10:20:30#)",
                "insert into [People] values (3, 'Zoë', 0, null)"});
        DB2({"create table PEOPLE (ID integer not null, NAME varchar(30), AMOUNT decimal(19,4), "
             "BORN timestamp)"});
    }
    std::vector<std::string> People() { return DB2Rows("select * from PEOPLE order by ID"); }
};

TEST_F(EndToEndTest, EachLoadType) {
    std::string append = Session("append.uld", PeopleSession("0"));
    for (int round = 1; round <= 2; ++round) {
        TProgramRun run = Marrowgate({"session=" + append});
        EXPECT_EQ(run.Status, 0) << run.Errors << run.Run.LogText();
    }
    EXPECT_EQ(DB2Rows("select count(*) from PEOPLE"), std::vector<std::string>{"6"});

    TProgramRun replace = Marrowgate({"session=" + Session("replace.uld", PeopleSession("1"))});
    EXPECT_EQ(replace.Status, 0) << replace.Run.LogText();
    EXPECT_EQ(People(), PeopleRows);

    DB2({"update PEOPLE set NAME = 'changed', AMOUNT = 99, BORN = current timestamp", "delete from PEOPLE where ID = 3"});
    TProgramRun update = Marrowgate({"session=" + Session("update.uld", PeopleSession("2"))});
    EXPECT_EQ(update.Status, 0) << update.Run.LogText();
    EXPECT_TRUE(update.Run.Logged("1 rows matched no row")) << update.Run.LogText();
    EXPECT_EQ(People(), std::vector<std::string>(PeopleRows.begin(), PeopleRows.begin() + 2));

    DB2({"update PEOPLE set NAME = 'changed', AMOUNT = 99, BORN = null", "delete from PEOPLE where ID = 1"});
    TProgramRun upsert = Marrowgate({"session=" + Session("upsert.uld", PeopleSession("3"))});
    EXPECT_EQ(upsert.Status, 0) << upsert.Run.LogText();
    EXPECT_EQ(People(), PeopleRows);
}
