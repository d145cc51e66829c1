#include "DB2ProviderTestSupport.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/dal/UUniScript.h"

namespace {

TEST_F(DB2ProviderTest, ConnectsByAliasAndByHostNameToTheSameDatabase) {
    auto byAlias = Connect();
    EXPECT_FALSE(byAlias->ServerVersion().empty());
    Exec(*byAlias, "create table T (X integer)");
    Exec(*byAlias, "insert into T values (7)");

    auto byHost = Connect("localhost");
    EXPECT_EQ(Scalar(*byHost, "select X from T"), "7");
}

TEST_F(DB2ProviderTest, WrongPasswordFailsWithTheDriverMessageButNotThePassword) {
    Connect();
    try {
        Connect("", "Wr0ngSecret");
        FAIL() << "connected with a wrong password";
    } catch (const EUniError& e) {
        std::string message = e.what();
        EXPECT_NE(message.find("SQL30082N"), std::string::npos) << message;
        EXPECT_NE(message.find("SQLSTATE=" + e.SqlState), std::string::npos) << message;
        EXPECT_FALSE(e.SqlState.empty());
        EXPECT_EQ(message.find("Wr0ngSecret"), std::string::npos) << message;
    }
    // The host-name path builds a connection string with the password in it.
    std::string message = ErrorOf([&] { Connect("localhost", "Wr0ngSecret"); });
    EXPECT_NE(message.find("SQL30082N"), std::string::npos) << message;
    EXPECT_EQ(message.find("Wr0ngSecret"), std::string::npos) << message;
}

// A mistyped name fails by either path; only the "CreateDatabase" option makes a database.
TEST_F(DB2ProviderTest, MissingDatabaseFailsUnlessTheConnectionCreatesIt) {
    for (const std::string host : {"", "localhost"}) {
        TUniConnection connection;
        connection.ProviderName = "DB2";
        connection.Database = "TESTBD";
        connection.Server = host;
        connection.Username = "alice";
        connection.Password = TestPassword;
        std::string message = ErrorOf([&] { connection.Connect(); });
        EXPECT_NE(
            message.find("SQL1013N  The database alias name or database name \"TESTBD\" could not be found."),
            std::string::npos)
            << message;
        EXPECT_FALSE(std::filesystem::exists(Home.File("db2/TESTBD.db2e")));

        connection.SpecificOptions["CreateDatabase"] = "True";
        connection.Connect();
        Exec(connection, "create table T (X integer)");
        connection.Disconnect();
        // A second create finds it there.
        EXPECT_NE(ErrorOf([&] { connection.Connect(); }).find("SQL1005N"), std::string::npos);
        std::filesystem::remove(Home.File("db2/TESTBD.db2e"));
    }
}

// The "LockTimeout" option sets the connection's lock timeout as it connects; anything but a number of
// seconds from -1 to 32767 fails the connect.
TEST_F(DB2ProviderTest, LockTimeoutOptionSetsTheConnectionsLockTimeout) {
    TUniConnection connection;
    connection.AssignSettings(*Connect());
    connection.Connect();
    EXPECT_EQ(Scalar(connection, "values current lock timeout"), "30");
    connection.Disconnect();
    for (const std::string value : {"-1", "0", "600"}) {
        connection.SpecificOptions["LockTimeout"] = value;
        connection.Connect();
        EXPECT_EQ(Scalar(connection, "values current lock timeout"), value);
        connection.Disconnect();
    }
    for (const std::string value : {"-2", "32768", "forever"}) {
        connection.SpecificOptions["LockTimeout"] = value;
        EXPECT_NE(ErrorOf([&] { connection.Connect(); }).find("LockTimeout " + value + " is not a number"),
                  std::string::npos);
        EXPECT_FALSE(connection.Connected());
    }
}

TEST_F(DB2ProviderTest, MissingLibraryFailsNamingThePathTried) {
    ::setenv("MARROWGATE_DB2_CLI", "/nonexistent/clidriver/lib/libdb2.so", 1);
    std::string message = ErrorOf([&] { Connect(); });
    ::unsetenv("MARROWGATE_DB2_CLI");
    EXPECT_NE(message.find("/nonexistent/clidriver/lib/libdb2.so"), std::string::npos) << message;
}

TEST_F(DB2ProviderTest, StatementErrorsCarryTheSqlState) {
    auto connection = Connect();
    std::string message = ErrorOf([&] { Scalar(*connection, "select * from NO_SUCH_TABLE"); });
    EXPECT_NE(message.find("SQLSTATE=42704"), std::string::npos) << message;
}

// A statement that would run for minutes, cancelled from another thread: it fails with the
// engine's interrupt message and the connection runs the next statement. A cancel that comes
// before the statement runs stops nothing, so it is repeated until the statement has ended.
TEST_F(DB2ProviderTest, CancelFromAnotherThreadStopsTheRunningStatement) {
    auto connection = Connect();
    EXPECT_TRUE(connection->Cancel()) << "nothing runs: nothing to stop, but the provider can";
    std::atomic<bool> ended = false;
    std::string message;
    std::thread runner([&] {
        message = ErrorOf([&] {
            Scalar(*connection,
                   "with N (I) as (select 1 from sysibm.sysdummy1 union all select I + 1 from N "
                   "where I < 2000000000) select count(*) from N");
        });
        ended = true;
    });
    while (!ended) {
        connection->Cancel();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    runner.join();
    EXPECT_NE(message.find("SQL0952N"), std::string::npos) << message;
    EXPECT_NE(message.find("SQLSTATE=57014"), std::string::npos) << message;
    EXPECT_EQ(Scalar(*connection, "select count(*) from sysibm.sysdummy1"), "1");
}

TEST_F(DB2ProviderTest, TransactionsCommitAndRollBack) {
    auto connection = Connect();
    Exec(*connection, "create table T (X integer)");

    connection->StartTransaction();
    EXPECT_TRUE(connection->InTransaction());
    Exec(*connection, "insert into T values (1)");
    connection->Rollback();
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(Scalar(*connection, "select count(*) from T"), "0");

    connection->StartTransaction();
    Exec(*connection, "insert into T values (2)");
    connection->Commit();
    Exec(*connection, "insert into T values (3)");  // autocommit again after the transaction
    auto other = Connect();
    EXPECT_EQ(Scalar(*other, "select sum(X) from T"), "5");

    // An open transaction is rolled back when the connection closes.
    connection->StartTransaction();
    Exec(*connection, "insert into T values (100)");
    connection->Disconnect();
    EXPECT_EQ(Scalar(*other, "select sum(X) from T"), "5");
}

TEST_F(DB2ProviderTest, PreparedQueryOutlivingItsConnectionFailsCleanly) {
    auto connection = Connect();
    Exec(*connection, "create table T (X integer)");
    TUniQuery insert(connection.get());
    insert.SetSQL("insert into T values (:x)");
    insert.Prepare();
    connection->Disconnect();
    insert.ParamByName("x").SetAsInteger(1);
    EXPECT_THROW(insert.Execute(), EUniError);
}

TEST_F(DB2ProviderTest, ScriptReportsTheFailingStatementAndGoesOnWhenAsked) {
    auto connection = Connect();
    TUniScript script(connection.get());
    script.SQL =
        "create table S (X integer);\n"
        "insert into S values (1);\n"
        "insert into NO_SUCH_TABLE values ('a;b');\n"
        "insert into S values (2);";
    std::vector<std::string> failed;
    script.OnError = [&](const EError& error, const std::string& statement, TErrorAction& action) {
        failed.push_back(statement + " | " + error.what());
        action = TErrorAction::eaContinue;
    };
    script.Execute();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].rfind("insert into NO_SUCH_TABLE values ('a;b') | ", 0), 0u) << failed[0];
    EXPECT_NE(failed[0].find("SQLSTATE=42704"), std::string::npos) << failed[0];
    EXPECT_EQ(Scalar(*connection, "select sum(X) from S"), "3");

    // Left at its default, the error ends the script.
    script.SQL = "insert into S values (10); insert into NO_SUCH_TABLE values (1); insert into S values (20)";
    script.OnError = nullptr;
    EXPECT_THROW(script.Execute(), EUniError);
    EXPECT_EQ(Scalar(*connection, "select sum(X) from S"), "13");
}

}  // namespace
