#pragma once
// A private embedded database per test, made in set-up and reached through the DB2 provider and the real CLI
// library beside the test binary.
#include <cstdlib>
#include <memory>
#include <string>

#include "EmbeddedDatabase.h"
#include "TestSupport.h"
#include "platform/dal/UUniConnection.h"
#include "platform/dal/UUniQuery.h"
#include "platform/db2cli/UDB2UniProvider.h"

// Braces and ";" make the host-name path quote the password in its connection string.
inline const char* const TestPassword = "Pw;1{x";

class DB2ProviderTest : public TTempHomeTest {
  protected:
    void SetUp() override {
        TTempHomeTest::SetUp();
        ::setenv("DB2EMBED_HOME", Home.File("db2").c_str(), 1);
        ::unsetenv("MARROWGATE_DB2_CLI");
        RegisterDB2DalProvider();
        CreateEmbeddedDatabase("TESTDB", "alice", TestPassword);
    }
    void TearDown() override {
        ::unsetenv("DB2EMBED_HOME");
        TTempHomeTest::TearDown();
    }

    // A connection to the test database by alias (empty host) or by host name.
    std::unique_ptr<TUniConnection> Connect(const std::string& host = "",
                                            const std::string& password = TestPassword,
                                            const std::string& useUnicode = "False") {
        auto connection = std::make_unique<TUniConnection>();
        connection->ProviderName = "DB2";
        connection->Database = "TESTDB";
        connection->Server = host;
        connection->Port = host.empty() ? 0 : 50000;
        connection->Username = "alice";
        connection->Password = password;
        connection->SpecificOptions["UseUnicode"] = useUnicode;
        connection->Connect();
        return connection;
    }

    // Runs a statement that returns no rows; gives the rows it changed.
    static int64_t Exec(TUniConnection& connection, const std::string& sql) {
        TUniQuery query(&connection);
        query.SetSQL(sql);
        query.Execute();
        return query.RowsAffected();
    }

    // The first column of the first row of a query, as text.
    static std::string Scalar(TUniConnection& connection, const std::string& sql) {
        TUniQuery query(&connection);
        query.SetSQL(sql);
        query.Open();
        return query.Eof() ? "<no row>" : query.Fields(0).AsString();
    }
};
