// Prepared inserts through the DB2 provider against the same inserts made with the bare CLI
// functions, both on the embedded engine: what the data access layer and the provider add per row.
//   db2cli_bench [rows] [rounds]   (default 1000000 rows, 3 rounds; the library is chosen as the
//   program chooses it)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <time.h>
#include <unistd.h>

#include "platform/dal/UUniConnection.h"
#include "platform/dal/UUniQuery.h"
#include "platform/db2cli/UDB2CliApi.h"
#include "platform/db2cli/UDB2UniProvider.h"

namespace {

const char* const CreateSql = "create table B (ID integer not null, NAME varchar(40), AMOUNT double, CREATED timestamp)";
constexpr long CommitRows = 1000;

// Wall time and the process's CPU time; CPU time is what other work on a shared machine disturbs least.
struct TTimes {
    double Wall = 0, Cpu = 0;
};

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

class TStopwatch {
public:
    TTimes Elapsed() const {
        return {std::chrono::duration<double>(std::chrono::steady_clock::now() - FWall).count(), CpuSeconds() - FCpu};
    }

private:
    std::chrono::steady_clock::time_point FWall = std::chrono::steady_clock::now();
    double FCpu = CpuSeconds();
};

std::string NameOf(long i) { return "name " + std::to_string(i % 100000); }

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
    connection.Connect();
    TUniQuery create(&connection);
    create.SetSQL(CreateSql);
    create.Execute();

    TStopwatch watch;
    TUniQuery insert(&connection);
    insert.SetSQL("insert into B values (:id, :name, :amount, :created)");
    insert.Prepare();
    TUniParam& id = insert.ParamByName("id");
    TUniParam& name = insert.ParamByName("name");
    TUniParam& amount = insert.ParamByName("amount");
    TUniParam& created = insert.ParamByName("created");
    id.DataType = TFieldType::ftInteger;
    created.DataType = TFieldType::ftDateTime;
    connection.StartTransaction();
    for (long i = 0; i < rows; ++i) {
        id.SetAsInteger(i);
        name.SetAsString(NameOf(i));
        amount.SetAsFloat(i * 0.25);
        created.SetAsString("2026-01-02 03:04:05");
        insert.Execute();
        if ((i + 1) % CommitRows == 0) {
            connection.Commit();
            connection.StartTransaction();
        }
    }
    connection.Commit();
    return watch.Elapsed();
}

TTimes CliRun(const std::string& database, long rows) {
    const TDB2CliApi& api = TDB2CliLibrary::Load(DB2CliLibraryPath())->Api();
    SQLHANDLE env, dbc, stmt;
    Check(api.SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env), "env");
    Check(api.SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0), "version");
    Check(api.SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), "dbc");
    auto text = [](const std::string& s) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s.c_str())); };
    Check(api.SQLConnect(dbc, text(database), SQL_NTS, text("bench"), SQL_NTS, text("bench"), SQL_NTS), "connect");
    Check(api.SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt), "stmt");
    Check(api.SQLExecDirect(stmt, text(CreateSql), SQL_NTS), "create");

    TStopwatch watch;
    Check(api.SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0), "autocommit");
    Check(api.SQLPrepare(stmt, text("insert into B values (?, ?, ?, ?)"), SQL_NTS), "prepare");
    SQLBIGINT id = 0;
    char name[41] = {};
    double amount = 0;
    char created[] = "2026-01-02 03:04:05";
    SQLLEN idInd = 0, nameInd = 0, amountInd = 0, createdInd = sizeof(created) - 1;
    Check(api.SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &id, 0, &idInd), "bind");
    Check(api.SQLBindParameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 40, 0, name, 41, &nameInd), "bind");
    Check(api.SQLBindParameter(stmt, 3, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &amount, 0, &amountInd), "bind");
    Check(api.SQLBindParameter(stmt, 4, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 19, 0, created, 20, &createdInd), "bind");
    for (long i = 0; i < rows; ++i) {
        id = i;
        std::string n = NameOf(i);
        nameInd = static_cast<SQLLEN>(n.copy(name, 40));
        amount = i * 0.25;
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
    std::string folder = (std::filesystem::temp_directory_path() / ("db2cli_bench." + std::to_string(::getpid()))).string();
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
            std::printf("round %d: bare CLI %.2f s (cpu %.2f s), DB2 provider %.2f s (cpu %.2f s)\n", round + 1, c.Wall,
                        c.Cpu, p.Wall, p.Cpu);
            cli = {std::min(cli.Wall, c.Wall), std::min(cli.Cpu, c.Cpu)};
            provider = {std::min(provider.Wall, p.Wall), std::min(provider.Cpu, p.Cpu)};
        }
        std::printf("bare CLI      %6.2f s wall %6.2f s cpu  %9.0f rows/s\n", cli.Wall, cli.Cpu, rows / cli.Wall);
        std::printf("DB2 provider  %6.2f s wall %6.2f s cpu  %9.0f rows/s\n", provider.Wall, provider.Cpu,
                    rows / provider.Wall);
        std::printf("provider / bare CLI: wall %.3f, cpu %.3f\n", provider.Wall / cli.Wall, provider.Cpu / cli.Cpu);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        std::filesystem::remove_all(folder);
        return 1;
    }
    return 0;
}
