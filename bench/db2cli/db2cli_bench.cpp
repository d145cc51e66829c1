// Prepared inserts through the DB2 provider against the same inserts made with the bare CLI
// functions as the engine's own benchmark makes them: what the data access layer and the provider
// add per row.
//   db2cli_bench [rows] [rounds]   (default 1000000 rows, 3 rounds; the library is chosen as the
//   program chooses it)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "../BenchClock.h"
#include "platform/dal/UUniConnection.h"
#include "platform/dal/UUniQuery.h"
#include "platform/db2cli/UDB2CliApi.h"
#include "platform/db2cli/UDB2CliDriver.h"
#include "platform/db2cli/UDB2UniProvider.h"

namespace {

// The workload of the engine's own CLI benchmark (bench/db2embed): eight mixed columns, so that the
// figures of the two compare.
const char* const CreateSql =
    "create table BENCH (ID integer not null, BIG bigint, NAME varchar(40), AMOUNT decimal(12,2), RATIO "
    "double, "
    "DAY date, STAMP timestamp, CODE char(10))";
constexpr long CommitRows = 1000;

// One row as the writer hands values over: numbers, and texts for everything else.
struct TBenchRow {
    SQLINTEGER Id;
    SQLBIGINT Big;
    double Ratio;
    char Name[41], Amount[16], Day[11], Stamp[27], Code[11];
};

void MakeRow(TBenchRow& r, long i) {
    r.Id = static_cast<SQLINTEGER>(i);
    r.Big = 1000000000000LL + i;
    r.Ratio = i / 7.0;
    std::snprintf(r.Name, sizeof r.Name, "customer name %ld", i);
    std::snprintf(r.Amount, sizeof r.Amount, "%ld.%02ld", i % 100000, i % 100);
    std::snprintf(r.Day, sizeof r.Day, "20%02ld-%02ld-%02ld", i % 100, i % 12 + 1, i % 28 + 1);
    std::snprintf(r.Stamp, sizeof r.Stamp, "2024-%02ld-%02ld 10:%02ld:%02ld.%06ld", i % 12 + 1, i % 28 + 1,
                  i % 60, (i / 60) % 60, i % 1000000);
    std::snprintf(r.Code, sizeof r.Code, "C%ld", i % 100000);
}

void Check(SQLRETURN rc, const char* what) {
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) {
        std::fprintf(stderr, "%s failed (%d)\n", what, rc);
        std::exit(1);
    }
}

TTimes ProviderRun(const std::string& database, long rows) {
    TUniConnection connection;
    connection.ProviderName = "DB2";
    connection.Database = database;
    connection.Username = "bench";
    connection.Password = "bench";
    connection.SpecificOptions["CreateDatabase"] = "True";
    connection.Connect();
    TUniQuery create(&connection);
    create.SetSQL(CreateSql);
    create.Execute();

    TStopwatch watch;
    TUniQuery insert(&connection);
    insert.SetSQL("insert into BENCH values (:id, :big, :name, :amount, :ratio, :day, :stamp, :code)");
    insert.Prepare();
    TUniParam& id = insert.ParamByName("id");
    TUniParam& big = insert.ParamByName("big");
    TUniParam& name = insert.ParamByName("name");
    TUniParam& amount = insert.ParamByName("amount");
    TUniParam& ratio = insert.ParamByName("ratio");
    TUniParam& day = insert.ParamByName("day");
    TUniParam& stamp = insert.ParamByName("stamp");
    TUniParam& code = insert.ParamByName("code");
    id.DataType = TFieldType::ftInteger;
    day.DataType = TFieldType::ftDate;
    stamp.DataType = TFieldType::ftDateTime;
    TBenchRow r{};
    connection.StartTransaction();
    for (long i = 0; i < rows; ++i) {
        MakeRow(r, i);
        id.SetAsInteger(r.Id);
        big.SetAsInteger(r.Big);
        name.SetAsString(r.Name);
        amount.SetAsDecimal(r.Amount);
        ratio.SetAsFloat(r.Ratio);
        day.SetAsString(r.Day);
        stamp.SetAsString(r.Stamp);
        code.SetAsString(r.Code);
        insert.Execute();
        if ((i + 1) % CommitRows == 0) {
            connection.Commit();
            connection.StartTransaction();
        }
    }
    connection.Commit();
    TTimes times = watch.Elapsed();
    TUniQuery count(&connection);
    count.SetSQL("select count(*) from BENCH");
    count.Open();
    if (count.Fields(0).AsLargeInt() != rows) throw EError("the provider run lost rows");
    return times;
}

TTimes CliRun(const std::string& database, long rows) {
    const TDB2CliApi& api = TDB2CliLibrary::Load(DB2CliLibraryPath())->Api();
    SQLHANDLE env, dbc, stmt;
    Check(api.SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env), "env");
    Check(api.SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
          "version");
    Check(api.SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), "dbc");
    auto text = [](const std::string& s) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s.c_str())); };
    Check(api.SQLSetConnectAttr(dbc, DB2CliDriver::CreateDatabaseAttribute,
                                reinterpret_cast<SQLPOINTER>(SQL_TRUE), 0),
          "create");
    Check(api.SQLConnect(dbc, text(database), SQL_NTS, text("bench"), SQL_NTS, text("bench"), SQL_NTS),
          "connect");
    Check(api.SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt), "stmt");
    Check(api.SQLExecDirect(stmt, text(CreateSql), SQL_NTS), "create");

    TStopwatch watch;
    Check(
        api.SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
        "autocommit");
    Check(api.SQLPrepare(stmt, text("insert into BENCH values (?, ?, ?, ?, ?, ?, ?, ?)"), SQL_NTS),
          "prepare");
    TBenchRow r{};
    SQLLEN nts = SQL_NTS;
    auto bind = [&](SQLUSMALLINT n, SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits,
                    void* data, SQLLEN length, SQLLEN* indicator) {
        Check(api.SQLBindParameter(stmt, n, SQL_PARAM_INPUT, cType, sqlType, size, digits, data, length,
                                   indicator),
              "bind");
    };
    bind(1, SQL_C_SLONG, SQL_INTEGER, 0, 0, &r.Id, 0, nullptr);
    bind(2, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &r.Big, 0, nullptr);
    bind(3, SQL_C_CHAR, SQL_VARCHAR, 40, 0, r.Name, sizeof r.Name, &nts);
    bind(4, SQL_C_CHAR, SQL_DECIMAL, 12, 2, r.Amount, sizeof r.Amount, &nts);
    bind(5, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &r.Ratio, 0, nullptr);
    bind(6, SQL_C_CHAR, SQL_TYPE_DATE, 10, 0, r.Day, sizeof r.Day, &nts);
    bind(7, SQL_C_CHAR, SQL_TYPE_TIMESTAMP, 26, 6, r.Stamp, sizeof r.Stamp, &nts);
    bind(8, SQL_C_CHAR, SQL_CHAR, 10, 0, r.Code, sizeof r.Code, &nts);
    for (long i = 0; i < rows; ++i) {
        MakeRow(r, i);
        Check(api.SQLExecute(stmt), "execute");
        if ((i + 1) % CommitRows == 0) Check(api.SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT), "commit");
    }
    Check(api.SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT), "commit");
    TTimes times = watch.Elapsed();
    api.SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    api.SQLDisconnect(dbc);
    api.SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    api.SQLFreeHandle(SQL_HANDLE_ENV, env);
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    std::string folder =
        (std::filesystem::temp_directory_path() / ("db2cli_bench." + std::to_string(::getpid()))).string();
    RegisterDB2DalProvider();
    try {
        std::printf("library: %s, %ld prepared inserts, commit every %ld rows, best of %d rounds\n",
                    DB2CliLibraryPath().c_str(), rows, CommitRows, rounds);
        // The machine is shared: alternate the two and keep each one's best, on a fresh database each.
        TTimes cli{1e300, 1e300}, provider{1e300, 1e300};
        for (int round = 0; round < rounds; ++round) {
            std::filesystem::create_directories(folder);
            TTimes c = CliRun(folder + "/CLIDB", rows);
            TTimes p = ProviderRun(folder + "/PROVDB", rows);
            std::filesystem::remove_all(folder);
            std::printf("round %d: bare CLI %.2f s (cpu %.2f s), DB2 provider %.2f s (cpu %.2f s)\n",
                        round + 1, c.Wall, c.Cpu, p.Wall, p.Cpu);
            cli = {std::min(cli.Wall, c.Wall), std::min(cli.Cpu, c.Cpu)};
            provider = {std::min(provider.Wall, p.Wall), std::min(provider.Cpu, p.Cpu)};
        }
        std::printf("bare CLI      %6.2f s wall %6.2f s cpu  %9.0f rows/s\n", cli.Wall, cli.Cpu,
                    rows / cli.Wall);
        std::printf("DB2 provider  %6.2f s wall %6.2f s cpu  %9.0f rows/s\n", provider.Wall, provider.Cpu,
                    rows / provider.Wall);
        std::printf("provider / bare CLI: wall %.3f, cpu %.3f\n", provider.Wall / cli.Wall,
                    provider.Cpu / cli.Cpu);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        std::filesystem::remove_all(folder);
        return 1;
    }
    return 0;
}
