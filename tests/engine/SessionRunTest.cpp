/*
 * Runs session texts through the engine's executor into the DB2 destination, then checks the
 * outcome counts and the destination tables. Each test creates its destination tables first, calls
 * Run, and then asks the destination connection with Scalar or DB2Columns. Run loads the text as a
 * session, hands it and a log outputer to a new executor, and executes it.
 */
#include "engine/EngineTestStart.h"
#include "engine/UConvertOutputer.h"
#include "engine/UConvertSessionExecutor.h"
#include "session/SessionTestSupport.h"

namespace {

class SessionRunTest : public SessionDBTest {
  protected:
    void SetUp() override {
        SessionDBTest::SetUp();
        // Engine startup comes after the session database fixture's own SetUp.
        StartEngineTests();
    }

    // Runs the session file through the executor; gives the run log.
    std::string Run(const std::string& name, const std::string& text, TSessionOutcome& outcome) {
        auto session = LoadText(name, text);
        std::string log = Home.File(name + ".log");
        auto outputer = NewLogOutputer(log);
        auto executor = NewSessionExecutor();
        // The executor gets raw pointers, so the session and outputer must outlive Execute; both
        // are locals held until Run returns.
        executor->SetSession(session.get());
        executor->SetOutputer(outputer.get());
        executor->Execute();
        outcome = executor->Outcome();
        // A run that never creates its log file gives an empty log rather than failing the read.
        return std::filesystem::exists(log) ? ReadFileText(log) : "";
    }

    std::string Scalar(const std::string& sql) {
        TUniQuery query(&Dest->GetConnection());
        query.SetSQL(sql);
        query.Open();
        // An empty result gives "<no row>", so a missing row is not mistaken for an empty value.
        return query.Eof() ? "<no row>" : query.Fields(0).AsString();
    }
};

}  // namespace

TEST_F(SessionRunTest, TablesToTablesCreatesAndFillsEachIncludedTable) {
    ExecDB2("create table T1MAP (NAME varchar(50), BIG integer)");
    TSessionOutcome outcome;
    std::string log =
        Run("all.ula",
            "[Load]\r\nDestSchema=TESTER\r\nLoadType=Replace\r\n"
            "TableMaps=-1;Table1;T1MAP|0;Table4;Table4|-1;Table3;To Be Created|-1;Table1;To Be Created\r\n"
            "FieldsMaps=Table1=-1;A;NAME;;0|0;B;;;0|0;C;;;0|0;D;;;0|-1;E;BIG;;0\r\n",
            outcome);
    // Only the three maps flagged -1 run, including Table1 twice; Table4 is flagged 0 and is
    // checked below as never created.
    EXPECT_EQ(outcome.Succeeded, 3) << log;
    EXPECT_EQ(outcome.Failed, 0) << log;
    EXPECT_EQ(Scalar("select NAME from T1MAP where BIG = 333333333"), "abcdefg");
    EXPECT_EQ(Scalar("select count(*) from T1MAP"), "2");
    EXPECT_EQ(DB2Columns("Table3"), "a,b");  // created empty, as its source
    // Table1's created copy keeps every source column, G among them, unlike T1MAP, which takes
    // only A and E.
    EXPECT_EQ(Scalar("select count(*) from TESTER.\"Table1\" where G is not null"), "2");
    EXPECT_EQ(Scalar("select count(*) from syscat.TABLES where TABNAME = 'Table4'"), "0");  // not included
}

TEST_F(SessionRunTest, TableToTableWritesTheSelectedColumnsInOrder) {
    ExecDB2("create table PEOPLE (NAME varchar(50), ID integer)");
    TSessionOutcome outcome;
    std::string log =
        Run("one.uld",
            "[Load]\r\nSourceTable=Table1\r\nColumns=1|5\r\nDestSchema=TESTER\r\nDestTable=PEOPLE\r\n"
            "LoadType=1\r\nDestFields=NAME;;;|ID;;;\r\n",
            outcome);
    // Columns 1 and 5 go, in that order, to the DestFields NAME and ID.
    EXPECT_EQ(outcome.Succeeded, 1) << log;
    EXPECT_EQ(Scalar("select NAME from PEOPLE where ID = 333333333"), "abcdefg");
    EXPECT_EQ(Scalar("select count(*) from PEOPLE"), "2");
}

TEST_F(SessionRunTest, AQueryWithReorderedColumnsWritesEachValueToItsField) {
    // Every column selected, but in another order: the reader must still deliver them in that order.
    ExecDB2("create table PEOPLE (BIG integer, NAME varchar(50))");
    TSessionOutcome outcome;
    std::string log =
        Run("q.ulq",
            "[Load]\r\nSql=select A, E{<br>}from Table1;\r\nColumns=2|1\r\nDestSchema=TESTER\r\n"
            "DestTable=PEOPLE\r\nLoadType=0\r\nDestFields=BIG;;;|NAME;;;\r\n",
            outcome);
    EXPECT_EQ(outcome.Succeeded, 1) << log;
    // The number that went to BIG in the first test lands in BIG here too, so the second selected
    // column fills the first field.
    EXPECT_EQ(Scalar("select NAME from PEOPLE where BIG = 333333333"), "abcdefg");
}
