/*
 * Gives each session test a live Access source and DB2 destination, built in SetUp in a fixed
 * order. The providers and session classes are registered before either factory is made, and the
 * DB2 database is created before the connection opens. TearDown clears AppObjects before it
 * destroys the factories, so no published pointer outlives the object it points to. The helpers
 * run DB2 statements, read a table's column list and load session text through the fixture's
 * Factory.
 */
#pragma once
// A copy of a real Access file as the source and a private embedded DB2 database as the
// destination, published the way the application object publishes them.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "EmbeddedDatabase.h"
#include "SessionTestStart.h"
#include "TestSupport.h"
#include "base/UAppObjects.h"
#include "db/UDBObjectFactory.h"
#include "platform/access/UAccessUniProvider.h"
#include "platform/dal/UUniConnection.h"
#include "platform/dal/UUniQuery.h"
#include "platform/db2cli/UDB2UniProvider.h"
#include "session/UConvertSession.h"
#include "session/UConvertSessionObjectFactory.h"

class SessionDBTest : public TTempHomeTest {
  protected:
    void SetUp() override {
        // The base SetUp comes first because Home must exist before any Home.File path is used.
        TTempHomeTest::SetUp();
        ::setenv("DB2EMBED_HOME", Home.File("db2").c_str(), 1);
        ::unsetenv("MARROWGATE_DB2_CLI");
        RegisterAccessProvider();
        RegisterDB2DalProvider();
        StartSessionTests();

        AccessFile = Home.File("test.mdb");
        // The fixture is copied so that tests which write to the source leave the original file
        // untouched.
        std::filesystem::copy_file(FixturePath("access/V2000/test.mdb"), AccessFile);
        Source = std::make_unique<TDBObjectFactory>("Access");
        Source->GetConnection().Database = AccessFile;
        Source->GetConnection().Connect();
        Dest = std::make_unique<TDBObjectFactory>("DB2");
        TUniConnection& db2 = Dest->GetConnection();
        db2.Database = "TESTDB";
        db2.Username = "tester";
        db2.Password = "secret";
        CreateEmbeddedDatabase(db2.Database, db2.Username, db2.Password);
        db2.Connect();
        SourceConvert.SetConnection(&Source->GetConnection());
        // Both convert factories share the connections owned by Source and Dest, so they must not
        // be used after TearDown resets those.
        DestConvert.SetConnection(&db2);
        TAppObjects& published = AppObjects();
        published.SourceFactory = Source.get();
        published.SourceConvertFactory = &SourceConvert;
        published.DestFactory = Dest.get();
        published.DestConvertFactory = &DestConvert;
    }

    void TearDown() override {
        // Reset first, so the published pointers go away before the objects they point to.
        AppObjects() = TAppObjects{};
        Dest.reset();
        Source.reset();
        ::unsetenv("DB2EMBED_HOME");
        TTempHomeTest::TearDown();
    }

    void ExecDB2(const std::string& sql) {
        TUniQuery query(&Dest->GetConnection());
        query.SetSQL(sql);
        query.Execute();
    }

    // The column names of a DB2 table in catalog order, joined with ",".
    std::string DB2Columns(const std::string& table) {
        TUniQuery query(&Dest->GetConnection());
        // The table name is matched exactly as the catalog stores it.
        query.SetSQL("select COLNAME from syscat.COLUMNS where TABNAME = '" + table + "' order by COLNO");
        query.Open();
        std::string names;
        // The separator goes only between names, so a table with no columns gives "".
        for (; !query.Eof(); query.Next()) names += (names.empty() ? "" : ",") + query.Fields(0).AsString();
        return names;
    }

    // Writes the text as a session file in the temporary home and loads it.
    std::unique_ptr<TConvertSession> LoadText(const std::string& name, const std::string& text) {
        std::string file = Home.File(name);
        WriteFileText(file, text);
        // The text is written to a real file first because the factory loads sessions from file
        // names.
        return Factory.LoadSession(file);
    }

    std::string AccessFile;
    std::unique_ptr<TDBObjectFactory> Source;
    std::unique_ptr<TDBObjectFactory> Dest;
    TDBConvertObjectFactory SourceConvert;
    TDBConvertObjectFactory DestConvert;
    TDBToDBSessionObjectFactory Factory;
};
