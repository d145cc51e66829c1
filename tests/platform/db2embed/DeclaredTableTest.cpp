// Declared temporary tables belong to the connection that declared them, and their rows to its units of work.
#include "Db2Client.h"
#include "support/TestSupport.h"

namespace {

class DeclaredTableTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("DB2EMBED_HOME", Home.Path().c_str(), 1);
        TDb2Client creator;
        ASSERT_EQ(SQL_SUCCESS, creator.Create("TEMPS", "alice", "pw1")) << creator.LastDiag().Message;
        ASSERT_EQ(SQL_SUCCESS, A.Connect("TEMPS", "alice", "pw1")) << A.LastDiag().Message;
        ASSERT_EQ(SQL_SUCCESS, B.Connect("TEMPS", "alice", "pw1")) << B.LastDiag().Message;
    }
    void TearDown() override { unsetenv("DB2EMBED_HOME"); }
    void ManualCommit(TDb2Client& db) {
        ASSERT_EQ(SQL_SUCCESS,
                  db.Api().SQLSetConnectAttr(db.Dbc(), SQL_ATTR_AUTOCOMMIT,
                                             reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0));
    }
    SQLRETURN EndTran(TDb2Client& db, SQLSMALLINT completion) {
        return db.Api().SQLEndTran(SQL_HANDLE_DBC, db.Dbc(), completion);
    }
    TTempDir Home;
    TDb2Client A, B;
};

TEST_F(DeclaredTableTest, EachConnectionSeesOnlyItsOwnAndLosesItAtDisconnect) {
    A.Ok("DECLARE GLOBAL TEMPORARY TABLE session.t (v VARCHAR(5)) ON COMMIT PRESERVE ROWS");
    EXPECT_EQ("42704", B.ErrorState("SELECT * FROM session.t"));
    // The other connection declares its own table of that name, with other columns and rows.
    B.Ok("DECLARE GLOBAL TEMPORARY TABLE session.t (n INT, m INT) ON COMMIT PRESERVE ROWS");
    A.Ok("INSERT INTO session.t VALUES ('a')");
    B.Ok("INSERT INTO session.t VALUES (1, 2), (3, 4)");
    EXPECT_EQ(std::vector<std::string>{"a"}, A.Rows("SELECT * FROM session.t"));
    EXPECT_EQ((std::vector<std::string>{"1|2", "3|4"}), B.Rows("SELECT * FROM session.t ORDER BY n"));

    ASSERT_EQ(SQL_SUCCESS, A.Api().SQLDisconnect(A.Dbc()));
    ASSERT_EQ(SQL_SUCCESS, A.Connect("TEMPS", "alice", "pw1")) << A.LastDiag().Message;
    EXPECT_EQ("42704", A.ErrorState("SELECT * FROM session.t"));
    A.Ok("DECLARE GLOBAL TEMPORARY TABLE session.t (v VARCHAR(5))");
    EXPECT_EQ((std::vector<std::string>{"2"}), B.Rows("SELECT count(*) FROM session.t"));
}

TEST_F(DeclaredTableTest, CommitAndRollbackTreatTheRowsAsDeclared) {
    ManualCommit(A);
    A.Ok("DECLARE GLOBAL TEMPORARY TABLE session.onCommitDelete (a INT)");
    A.Ok("DECLARE GLOBAL TEMPORARY TABLE session.preserved (a INT) ON COMMIT PRESERVE ROWS");
    A.Ok("DECLARE GLOBAL TEMPORARY TABLE session.unlogged (a INT) ON COMMIT PRESERVE ROWS NOT LOGGED");
    ASSERT_EQ(SQL_SUCCESS, EndTran(A, SQL_COMMIT));
    for (const char* table : {"ONCOMMITDELETE", "PRESERVED", "UNLOGGED"})
        A.Ok(std::string("INSERT INTO session.") + table + " VALUES (1)");
    // Within the unit of work every row is there; the commit empties the ON COMMIT DELETE ROWS table only.
    EXPECT_EQ(std::vector<std::string>{"1"}, A.Rows("SELECT count(*) FROM session.onCommitDelete"));
    ASSERT_EQ(SQL_SUCCESS, EndTran(A, SQL_COMMIT));
    EXPECT_EQ(std::vector<std::string>{"0"}, A.Rows("SELECT count(*) FROM session.onCommitDelete"));
    EXPECT_EQ(std::vector<std::string>{"1"}, A.Rows("SELECT count(*) FROM session.preserved"));
    EXPECT_EQ(std::vector<std::string>{"1"}, A.Rows("SELECT count(*) FROM session.unlogged"));

    // A rollback undoes the unit of work's changes, and empties a NOT LOGGED table (ON ROLLBACK DELETE ROWS).
    A.Ok("INSERT INTO session.preserved VALUES (2)");
    A.Ok("INSERT INTO session.unlogged VALUES (2)");
    ASSERT_EQ(SQL_SUCCESS, EndTran(A, SQL_ROLLBACK));
    EXPECT_EQ(std::vector<std::string>{"1"}, A.Rows("SELECT count(*) FROM session.preserved"));
    EXPECT_EQ(std::vector<std::string>{"0"}, A.Rows("SELECT count(*) FROM session.unlogged"));

    // A table declared in a unit of work that is rolled back is gone.
    A.Ok("DECLARE GLOBAL TEMPORARY TABLE session.late (a INT)");
    A.Ok("ROLLBACK");
    EXPECT_EQ("42704", A.ErrorState("SELECT * FROM session.late"));
}

}  // namespace
