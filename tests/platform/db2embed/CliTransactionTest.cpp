// Savepoints and isolation levels through the CLI API: open cursors, other connections, and the ways a
// unit of work ends.
#include <functional>

#include "Db2Client.h"
#include "support/TestSupport.h"

namespace {

SQLCHAR* Text(const char* s) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s));
}

SQLPOINTER Number(SQLULEN n) {
    return reinterpret_cast<SQLPOINTER>(n);
}

using TRows = std::vector<std::string>;

class CliTransactionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("DB2EMBED_HOME", Home.Path().c_str(), 1);
        ASSERT_EQ(SQL_SUCCESS, A.Create("UNITS", "alice", "pw1")) << A.LastDiag().Message;
        ASSERT_EQ(SQL_SUCCESS, B.Connect("UNITS", "alice", "pw1")) << B.LastDiag().Message;
        A.Ok("CREATE TABLE src (n INT)");
        A.Ok("CREATE TABLE dst (n INT)");
        A.Ok("INSERT INTO src VALUES (1), (2), (3)");
    }
    void TearDown() override { unsetenv("DB2EMBED_HOME"); }
    const TDb2Api& Api() const { return TDb2Api::Get(); }
    void Manual(TDb2Client& db) {
        ASSERT_EQ(SQL_SUCCESS,
                  Api().SQLSetConnectAttr(db.Dbc(), SQL_ATTR_AUTOCOMMIT, Number(SQL_AUTOCOMMIT_OFF), 0));
    }
    std::string Fetch(SQLHSTMT st) {
        char value[32] = {};
        SQLLEN ind = 0;
        if (Api().SQLFetch(st) != SQL_SUCCESS) return "end";
        Api().SQLGetData(st, 1, SQL_C_CHAR, value, sizeof value, &ind);
        return value;
    }
    TTempDir Home;
    TDb2Client A, B;
};

// ON ROLLBACK RETAIN CURSORS: cursors opened before and after the savepoint go on from where they were.
TEST_F(CliTransactionTest, OpenCursorsStayOpenThroughRollbackToSavepoint) {
    Manual(A);
    SQLHSTMT before = A.NewStmt(), after = A.NewStmt();
    ASSERT_EQ(SQL_SUCCESS, Api().SQLExecDirect(before, Text("SELECT n FROM src ORDER BY n"), SQL_NTS));
    EXPECT_EQ("1", Fetch(before));
    A.Ok("SAVEPOINT sp ON ROLLBACK RETAIN CURSORS");
    ASSERT_EQ(SQL_SUCCESS, Api().SQLExecDirect(after, Text("SELECT n FROM src ORDER BY n DESC"), SQL_NTS));
    EXPECT_EQ("3", Fetch(after));
    A.Ok("INSERT INTO dst VALUES (10)");
    A.Ok("ROLLBACK TO SAVEPOINT sp");
    EXPECT_EQ("2", Fetch(before));
    EXPECT_EQ("2", Fetch(after));
    EXPECT_EQ("3", Fetch(before));
    EXPECT_EQ("1", Fetch(after));
    EXPECT_EQ("end", Fetch(before));
    EXPECT_EQ(TRows{"0"}, A.Rows("SELECT COUNT(*) FROM dst"));
}

// Another connection sees none of the unit of work until it commits, whatever isolation it asks for: the
// engine cannot read uncommitted rows. What the savepoints kept is what it sees then.
TEST_F(CliTransactionTest, OtherConnectionsSeeOnlyWhatTheSavepointsKeptOnceCommitted) {
    Manual(A);
    ASSERT_EQ(SQL_SUCCESS,
              Api().SQLSetConnectAttr(B.Dbc(), SQL_ATTR_TXN_ISOLATION, Number(SQL_TXN_READ_UNCOMMITTED), 0));
    A.Ok("INSERT INTO dst VALUES (1)");
    A.Ok("SAVEPOINT one ON ROLLBACK RETAIN CURSORS");
    A.Ok("INSERT INTO dst VALUES (2)");
    A.Ok("SAVEPOINT two ON ROLLBACK RETAIN CURSORS");
    A.Ok("INSERT INTO dst VALUES (3)");
    EXPECT_EQ(TRows{"0"}, B.Rows("SELECT COUNT(*) FROM dst WITH UR"));
    A.Ok("ROLLBACK TO SAVEPOINT two");
    A.Ok("RELEASE SAVEPOINT one");
    EXPECT_EQ(TRows{"0"}, B.Rows("SELECT COUNT(*) FROM dst"));
    A.Ok("COMMIT");
    EXPECT_EQ((TRows{"1", "2"}), B.Rows("SELECT n FROM dst ORDER BY n WITH UR"));
}

// A unit of work that has only read since its savepoint still writes after another connection committed,
// and a rollback to the savepoint undoes its own rows, not the other connection's.
TEST_F(CliTransactionTest, SavepointOfAUnitThatOnlyReadSurvivesAnotherConnectionsCommit) {
    Manual(A);
    EXPECT_EQ(TRows{"3"}, A.Rows("SELECT COUNT(*) FROM src"));
    A.Ok("SAVEPOINT sp ON ROLLBACK RETAIN CURSORS");
    EXPECT_EQ(TRows{"3"}, A.Rows("SELECT COUNT(*) FROM src"));
    B.Ok("INSERT INTO src VALUES (4)");
    A.Ok("INSERT INTO src VALUES (5)");
    EXPECT_EQ(TRows{"5"}, A.Rows("SELECT COUNT(*) FROM src"));
    A.Ok("ROLLBACK TO SAVEPOINT sp");
    A.Ok("COMMIT");
    EXPECT_EQ((TRows{"1", "2", "3", "4"}), B.Rows("SELECT n FROM src ORDER BY n"));
}

// Every way a unit of work ends also ends its savepoints; what was committed stays.
TEST_F(CliTransactionTest, EveryEndOfTheUnitOfWorkEndsItsSavepoints) {
    struct TCase {
        const char* Name;
        std::function<void()> End;
        TRows Kept;
    } cases[] = {
        {"SQLEndTran commit", [&] { Api().SQLEndTran(SQL_HANDLE_DBC, A.Dbc(), SQL_COMMIT); }, {"1"}},
        {"SQLEndTran rollback", [&] { Api().SQLEndTran(SQL_HANDLE_DBC, A.Dbc(), SQL_ROLLBACK); }, {}},
        {"autocommit switched on",
         [&] { Api().SQLSetConnectAttr(A.Dbc(), SQL_ATTR_AUTOCOMMIT, Number(SQL_AUTOCOMMIT_ON), 0); },
         {"1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        A.Ok("DELETE FROM dst");
        Manual(A);
        A.Ok("SAVEPOINT sp UNIQUE ON ROLLBACK RETAIN CURSORS");
        A.Ok("INSERT INTO dst VALUES (1)");
        c.End();
        EXPECT_EQ("3B001", A.ErrorState("ROLLBACK TO SAVEPOINT sp"));
        A.Ok("SAVEPOINT sp UNIQUE ON ROLLBACK RETAIN CURSORS");
        A.Ok("COMMIT");
        EXPECT_EQ(c.Kept, B.Rows("SELECT n FROM dst"));
        Api().SQLSetConnectAttr(A.Dbc(), SQL_ATTR_AUTOCOMMIT, Number(SQL_AUTOCOMMIT_ON), 0);
    }
}

// SQL_ATTR_TXN_ISOLATION takes DB2's four levels (cursor stability by default) and refuses others with
// HY024, keeping the level it had; SQLGetInfo offers all four.
TEST_F(CliTransactionTest, IsolationAttributeTakesTheFourLevels) {
    auto level = [&] {
        SQLUINTEGER value = 0;
        Api().SQLGetConnectAttr(A.Dbc(), SQL_ATTR_TXN_ISOLATION, &value, sizeof value, nullptr);
        return value;
    };
    EXPECT_EQ(static_cast<SQLUINTEGER>(SQL_TXN_READ_COMMITTED), level());
    for (SQLUINTEGER set :
         {SQL_TXN_READ_UNCOMMITTED, SQL_TXN_REPEATABLE_READ, SQL_TXN_SERIALIZABLE, SQL_TXN_READ_COMMITTED}) {
        EXPECT_EQ(SQL_SUCCESS, Api().SQLSetConnectAttr(A.Dbc(), SQL_ATTR_TXN_ISOLATION, Number(set), 0));
        EXPECT_EQ(set, level());
    }
    EXPECT_EQ(SQL_ERROR, Api().SQLSetConnectAttr(A.Dbc(), SQL_ATTR_TXN_ISOLATION, Number(3), 0));
    EXPECT_EQ("HY024", A.Diag(SQL_HANDLE_DBC, A.Dbc()).State);
    EXPECT_EQ(static_cast<SQLUINTEGER>(SQL_TXN_READ_COMMITTED), level());

    SQLUINTEGER offered = 0;
    ASSERT_EQ(SQL_SUCCESS,
              Api().SQLGetInfo(A.Dbc(), SQL_TXN_ISOLATION_OPTION, &offered, sizeof offered, nullptr));
    EXPECT_EQ(static_cast<SQLUINTEGER>(SQL_TXN_READ_UNCOMMITTED | SQL_TXN_READ_COMMITTED |
                                       SQL_TXN_REPEATABLE_READ | SQL_TXN_SERIALIZABLE),
              offered);
}

}  // namespace
