// The DB2 writer (statement builder, row-by-row strategy, DB2 provider) against bare CLI calls that
// run the writer's own statement with the row's texts turned into the same bound types (integers,
// double, decimal text, texts): what the writer adds per row, for Append (INSERT) and for Upsert
// (MERGE, every row matching).
//   writer_bench [rows] [rounds]   (default 200000 rows, 3 rounds)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#include "../BenchClock.h"
#include "db/UDBObjectFactory.h"
#include "platform/dal/UUniQuery.h"
#include "platform/db2cli/UDB2CliApi.h"
#include "platform/db2cli/UDB2CliDriver.h"
#include "platform/db2cli/UDB2UniProvider.h"
#include "read/UTableStruct.h"
#include "write/USqlCreator.h"
#include "write/UUniDBWriter.h"
#include "write/WriteTestClasses.h"

namespace {

const char* const CreateSql =
    "create table BENCH (ID integer not null primary key, BIG bigint, NAME varchar(40), AMOUNT "
    "decimal(12,2), "
    "RATIO double, DAY date, STAMP timestamp, CODE char(10))";
const std::vector<std::string> Columns = {"ID", "BIG", "NAME", "AMOUNT", "RATIO", "DAY", "STAMP", "CODE"};

// One source row as the row loop hands it over: every value a text.
std::vector<std::string> MakeRow(long i) {
    char text[8][48];
    std::snprintf(text[0], 48, "%ld", i);
    std::snprintf(text[1], 48, "%lld", 1000000000000LL + i);
    std::snprintf(text[2], 48, "customer name %ld", i);
    std::snprintf(text[3], 48, "%ld.%02ld", i % 100000, i % 100);
    std::snprintf(text[4], 48, "%.6f", i / 7.0);
    std::snprintf(text[5], 48, "20%02ld-%02ld-%02ld", i % 100, i % 12 + 1, i % 28 + 1);
    std::snprintf(text[6], 48, "2024-%02ld-%02ld 10:%02ld:%02ld", i % 12 + 1, i % 28 + 1, i % 60,
                  (i / 60) % 60);
    std::snprintf(text[7], 48, "C%ld", i % 100000);
    return std::vector<std::string>(text, text + 8);
}

void Check(SQLRETURN rc, const char* what) {
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) {
        std::fprintf(stderr, "%s failed (%d)\n", what, rc);
        std::exit(1);
    }
}

// The destination BENCH of a database, its structure with detected date formats, and its writer.
class TDestination {
  public:
    explicit TDestination(const std::string& database) : FFactory("DB2") {
        TUniConnection& c = FFactory.GetConnection();
        c.Database = database;
        c.Username = "bench";
        c.Password = "bench";
        c.SpecificOptions["CreateDatabase"] = "True";
        c.Connect();
        c.SpecificOptions.erase("CreateDatabase");
        TUniQuery create(&c);
        create.SetSQL(CreateSql);
        create.Execute();
        FConvert.SetConnection(&c);
        FStruct.SetFactory(&FFactory);
        FStruct.TableName = "BENCH";
        FStruct.FillStruct();
        FStruct.SetFieldNames(Columns);
        FStruct.DateFormats.SetValue("DAY", "auto detect");
        FStruct.DateFormats.SetValue("STAMP", "auto detect");
        FWriter = FConvert.CreateWriter();
        FWriter->SetTableStruct(&FStruct);
        TSampleRows sample;
        for (long i = 0; i < 10; ++i) sample.push_back(MakeRow(i));
        FWriter->ReadSourceSample(sample);
    }

    TUniDBWriter& Writer(const std::string& loadType) {
        FStruct.LoadType = loadType;
        FStruct.UpdateKey = "ID";
        return *FWriter;
    }

    // The writer's statement for the load type with "?" markers.
    std::string Statement(const std::string& loadType) {
        Writer(loadType);
        TSqlCreator creator;
        creator.SetTableStruct(&FStruct);
        std::vector<std::string> names;
        return ReplaceParamMarkers(creator.BuildStatement(), names);
    }

  private:
    TDBObjectFactory FFactory;
    TDBConvertObjectFactory FConvert;
    TDBTableStruct FStruct;
    std::unique_ptr<TUniDBWriter> FWriter;
};

TTimes WriterRun(TUniDBWriter& writer, long rows) {
    TStopwatch watch;
    writer.BeforeWork();
    for (long i = 0; i < rows; ++i) {
        const std::vector<std::string> row = MakeRow(i);
        writer.BeginRecord();
        for (size_t c = 0; c < row.size(); ++c) writer.SetValue(static_cast<int>(c), row[c]);
        writer.Write();
    }
    writer.AfterWork();
    if (writer.CommittedRows() != rows) throw EError("the writer lost rows");
    return watch.Elapsed();
}

// Bare CLI calls: the same statement, the same bound types, the same commits.
class TBareCli {
  public:
    explicit TBareCli(const std::string& database) : FApi(TDB2CliLibrary::Load(DB2CliLibraryPath())->Api()) {
        Check(FApi.SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &FEnv), "env");
        Check(FApi.SQLSetEnvAttr(FEnv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
              "version");
        Check(FApi.SQLAllocHandle(SQL_HANDLE_DBC, FEnv, &FDbc), "dbc");
        Check(FApi.SQLSetConnectAttr(FDbc, DB2CliDriver::CreateDatabaseAttribute,
                                     reinterpret_cast<SQLPOINTER>(SQL_TRUE), 0),
              "create");
        Check(FApi.SQLConnect(FDbc, Text(database), SQL_NTS, Text("bench"), SQL_NTS, Text("bench"), SQL_NTS),
              "connect");
        Check(FApi.SQLAllocHandle(SQL_HANDLE_STMT, FDbc, &FStmt), "stmt");
        Check(FApi.SQLExecDirect(FStmt, Text(CreateSql), SQL_NTS), "create");
        Check(FApi.SQLSetConnectAttr(FDbc, SQL_ATTR_AUTOCOMMIT,
                                     reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
              "autocommit");
    }
    ~TBareCli() {
        FApi.SQLFreeHandle(SQL_HANDLE_STMT, FStmt);
        FApi.SQLDisconnect(FDbc);
        FApi.SQLFreeHandle(SQL_HANDLE_DBC, FDbc);
        FApi.SQLFreeHandle(SQL_HANDLE_ENV, FEnv);
    }

    TTimes Run(const std::string& statement, long rows) {
        TStopwatch watch;
        Check(FApi.SQLPrepare(FStmt, Text(statement), SQL_NTS), "prepare");
        // Numbers bound typed, as the writer binds them; texts as characters.
        SQLBIGINT id = 0, big = 0;
        double ratio = 0;
        char texts[8][48] = {};
        SQLLEN nts = SQL_NTS;
        auto bind = [&](SQLUSMALLINT n, SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN size,
                        SQLSMALLINT digits, void* data, SQLLEN* indicator) {
            Check(FApi.SQLBindParameter(FStmt, n, SQL_PARAM_INPUT, cType, sqlType, size, digits, data, 48,
                                        indicator),
                  "bind");
        };
        bind(1, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &id, nullptr);
        bind(2, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &big, nullptr);
        bind(3, SQL_C_CHAR, SQL_VARCHAR, 40, 0, texts[2], &nts);
        bind(4, SQL_C_CHAR, SQL_DECIMAL, 12, 2, texts[3], &nts);
        bind(5, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &ratio, nullptr);
        for (SQLUSMALLINT n = 6; n <= 8; ++n) bind(n, SQL_C_CHAR, SQL_VARCHAR, 40, 0, texts[n - 1], &nts);
        for (long i = 0; i < rows; ++i) {
            const std::vector<std::string> row = MakeRow(i);
            id = std::strtoll(row[0].c_str(), nullptr, 10);
            big = std::strtoll(row[1].c_str(), nullptr, 10);
            ratio = std::strtod(row[4].c_str(), nullptr);
            for (size_t c : {2, 3, 5, 6, 7}) std::snprintf(texts[c], 48, "%s", row[c].c_str());
            Check(FApi.SQLExecute(FStmt), "execute");
            if ((i + 1) % 1000 == 0) Check(FApi.SQLEndTran(SQL_HANDLE_DBC, FDbc, SQL_COMMIT), "commit");
        }
        Check(FApi.SQLEndTran(SQL_HANDLE_DBC, FDbc, SQL_COMMIT), "commit");
        Check(FApi.SQLFreeStmt(FStmt, SQL_RESET_PARAMS), "reset");
        return watch.Elapsed();
    }

  private:
    static SQLCHAR* Text(const std::string& s) {
        return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s.c_str()));
    }
    const TDB2CliApi& FApi;
    SQLHANDLE FEnv = nullptr, FDbc = nullptr, FStmt = nullptr;
};

void Print(const char* load, const TTimes& cli, const TTimes& writer, long rows) {
    std::printf(
        "%-7s bare CLI %7.2f s wall %7.2f s cpu %9.0f rows/s | writer %7.2f s wall %7.2f s cpu %9.0f rows/s"
        " | writer / bare: wall %.3f, cpu %.3f\n",
        load, cli.Wall, cli.Cpu, rows / cli.Wall, writer.Wall, writer.Cpu, rows / writer.Wall,
        writer.Wall / cli.Wall, writer.Cpu / cli.Cpu);
}

}  // namespace

int main(int argc, char** argv) {
    const long rows = argc > 1 ? std::atol(argv[1]) : 200000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("writer_bench." + std::to_string(::getpid()))).string();
    // The engine frees its page cache at every commit; without this glibc gives the heap top back to
    // the kernel and takes it again a thousand rows later, a cost that swamps both sides unevenly.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 64 << 20);
    RegisterDB2DalProvider();
    RegisterWriteTestClasses();
    try {
        std::printf("%ld rows of 8 columns as texts, commit every 1000 rows, best of %d rounds\n", rows,
                    rounds);
        TTimes cliAppend{1e300, 1e300}, cliUpsert = cliAppend, writerAppend = cliAppend,
                                        writerUpsert = cliAppend;
        for (int round = 0; round < rounds; ++round) {
            // The machine is shared: alternate the two, each on a fresh database.
            std::filesystem::create_directories(folder);
            {
                TDestination destination(folder + "/WRITERDB");
                TBareCli cli(folder + "/CLIDB");
                cliAppend.KeepBest(cli.Run(destination.Statement("Append"), rows));
                writerAppend.KeepBest(WriterRun(destination.Writer("Append"), rows));
                cliUpsert.KeepBest(cli.Run(destination.Statement("Upsert"), rows));
                writerUpsert.KeepBest(WriterRun(destination.Writer("Upsert"), rows));
            }
            std::filesystem::remove_all(folder);
        }
        Print("Append", cliAppend, writerAppend, rows);
        Print("Upsert", cliUpsert, writerUpsert, rows);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        std::filesystem::remove_all(folder);
        return 1;
    }
    return 0;
}
