// Readers made by the convert factory, and the DB2 reader against the embedded engine.
#include <filesystem>

#include "EmbeddedDatabase.h"
#include "ReadTestSupport.h"
#include "base/USettings.h"
#include "db/UDBObjectFactory.h"
#include "platform/dal/UUniQuery.h"
#include "platform/os/UFolders.h"
#include "read/UDB2Reader.h"
#include "read/UPartRowDataReader.h"

namespace {

class DB2ReaderTest : public ReadTest {
  protected:
    void SetUp() override {
        ReadTest::SetUp();
        FDB2.ProviderName = "DB2";
        FDB2.Database = "READTEST";
        FDB2.Username = "reader";
        FDB2.Password = "secret";
        CreateEmbeddedDatabase(FDB2.Database, FDB2.Username, FDB2.Password);
        FDB2.Connect();
        Exec(
            "create table T (ID integer, D decimal(31,10), B bigint, X double, S varchar(10), TS timestamp,"
            " DA date, TI time, VB varchar(4) for bit data)");
        Exec(
            "insert into T values (1, 123456789012345678901.0123456789, 9007199254740993, 0.1, 'ab  ',"
            " '2014-05-06 10:20:30.050000', '2014-05-06', '10:20:30', x'0AFF')");
        Exec("insert into T (ID) values (2)");
    }
    void TearDown() override {
        FDB2.Disconnect();
        ReadTest::TearDown();
    }
    void Exec(const std::string& sql) {
        TUniQuery q(&FDB2);
        q.SetSQL(sql);
        q.Execute();
    }
    TUniConnection FDB2;
};

}  // namespace

TEST_F(DB2ReaderTest, FactoryMakesTheReaderOfTheKind) {
    TUniConnection access;
    OpenNumberedTable(access, 1);
    EXPECT_EQ(TableReader(access, "Numbers")->ClassName(), "TUniDBReader");
    auto reader = TableReader(FDB2, "T");
    EXPECT_EQ(reader->ClassName(), "TDB2Reader");
    EXPECT_NE(dynamic_cast<TDB2Reader*>(reader.get()), nullptr);
}

// The fetch block comes from config.ini: DBRead/ReadBuffer, or Unload/ReadBuffer when the first
// says 50; values outside 1..65535 give 50.
TEST_F(DB2ReaderTest, FetchBlockFromTheReadBufferSetting) {
    struct Case {
        const char* ini;
        int rows;
    } cases[] = {
        {"[DBRead]\nReadBuffer=200\n[Unload]\nReadBuffer=500\n", 200},
        {"[DBRead]\nReadBuffer=50\n[Unload]\nReadBuffer=500\n", 500},
        {"[Unload]\nReadBuffer=65535\n", 65535},
        {"[DBRead]\nReadBuffer=0\n", 50},
        {"[DBRead]\nReadBuffer=-3\n", 50},
        {"[DBRead]\nReadBuffer=70000\n", 50},
        {"", 50},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.ini);
        WriteFileText(ConfigIniFileName(), k.ini);
        LoadConfigValues();
        EXPECT_EQ(TableReader(FDB2, "T")->FetchRows(), k.rows);
    }
    std::filesystem::remove(ConfigIniFileName());
    LoadConfigValues();
}

TEST_F(DB2ReaderTest, ValueTextsOfDB2Columns) {
    auto reader = TableReader(FDB2, "T");
    auto rows = ReadLikeRowLoop(*reader);
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                        {"1", "123456789012345678901.0123456789", "9007199254740993", "0.1", "ab  ",
                         "2014-05-06 10:20:30", "2014-05-06", "10:20:30", "0AFF"},
                        {"2", "", "", "", "", "", "", "", ""}}));
    EXPECT_EQ(reader->TotalRows(), 2);
    EXPECT_EQ(reader->Desc(), "From Table: T");
}

TEST_F(DB2ReaderTest, PreviewFetchesTheFirstRows) {
    for (int i = 3; i <= 30; ++i) Exec("insert into T (ID) values (" + std::to_string(i) + ")");
    auto reader = TableReader(FDB2, "T");
    reader->OpenFirst(10);
    EXPECT_EQ(reader->Sql, "select * from \"T\" fetch first 10 rows only");
    EXPECT_EQ(reader->TotalRows(), 10);
    EXPECT_EQ(reader->FieldCount(), 9);
}

// A statement the server cannot count (an isolation clause cannot stand in a sub-select): the
// DB2 counter answers 0, the plain reader -1 with its log line; both deliver every row, and so
// does a row window over them.
TEST_F(DB2ReaderTest, UncountableStatementStillDeliversItsRows) {
    const std::string sql = "select ID from T with ur";
    auto db2 = QueryReader(FDB2, sql);
    TUniDBReader plain;
    plain.SetConnection(&FDB2);
    plain.SourceKind = "Query";
    plain.Sql = sql;
    struct Case {
        TUniDBReader* reader;
        int total;
    } cases[] = {{db2.get(), 0}, {&plain, -1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.reader->ClassName());
        TLogCapture log;
        EXPECT_EQ(ReadLikeRowLoop(*k.reader), (std::vector<std::vector<std::string>>{{"1"}, {"2"}}));
        EXPECT_EQ(k.reader->TotalRows(), k.total);
        bool logged = log.Text().find("[debug]\tcount query error: select count(1) from (" + sql +
                                      ") a\r\n") != std::string::npos;
        EXPECT_EQ(logged, k.total == -1) << log.Text();
        k.reader->Close();
        TPartRowDataReader range(*k.reader, 1, 2);
        EXPECT_EQ(ReadLikeRowLoop(range), (std::vector<std::vector<std::string>>{{"2"}}));
        range.Close();
    }
}

// Several statements may stand in a query source; the last result is read.
TEST_F(DB2ReaderTest, ScriptOfSeveralStatements) {
    auto reader = QueryReader(FDB2, "update T set S = 'x' where ID = 2;\nselect ID, S from T order by ID");
    EXPECT_EQ(ReadLikeRowLoop(*reader), (std::vector<std::vector<std::string>>{{"1", "ab  "}, {"2", "x"}}));
}
