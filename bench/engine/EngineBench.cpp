// A whole Table To Table run of `marrowgate` (an Access table of 8 columns into the embedded DB2
// engine) against, in the same run: mdb-export of the same table piped into sqlite3's CSV import in
// one transaction; reading the table through the data access layer; bare prepared inserts of the
// same rows through the engine's CLI API. Peak RSS at every row count shows whether memory stays flat.
//   engine_bench [rows...]   (default 100000 1000000)
// ENGINE_BENCH_OTHER=<path of another marrowgate> times that build too, for before/after figures.
// ENGINE_BENCH_KEEP=1 keeps the bench's folder.
// ENGINE_BENCH_ARRAY_SIZE=<n> sets the session's ArraySize (1: row by row; default: the session's);
// a list ("1000,1") times each size in every round, interleaved, and prints each one's fastest and median.
#include <dlfcn.h>
#include <sql.h>
#include <sqlext.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../BenchChild.h"
#include "../BenchDB2.h"
#include "platform/access/UAccessUniProvider.h"
#include "platform/access/jet/UJetDatabase.h"
#include "platform/dal/UUniConnection.h"
#include "platform/dal/UUniQuery.h"
#include "platform/db2cli/UDB2UniProvider.h"
#include "platform/db2embed/Db2Embed.h"

namespace fs = std::filesystem;

namespace {

void WriteAccessTable(const std::string& file, long rows) {
    TJetTableDef def;
    def.Name = "Bench";
    def.Columns = {JetColumn("Id", TJetType::Long),      JetColumn("Name", TJetType::Text, 50),
                   JetColumn("Qty", TJetType::Long),     JetColumn("Price", TJetType::Currency),
                   JetColumn("Ratio", TJetType::Double), JetColumn("Stamp", TJetType::DateTime),
                   JetColumn("Flag", TJetType::Boolean), JetColumn("Note", TJetType::Text, 100)};
    auto db = TJetDatabase::Create(file, TJetFormat::Jet4);
    db->CreateTable(def);
    const std::vector<std::string> columns = {"Id", "Name", "Qty", "Price", "Ratio", "Stamp", "Flag", "Note"};
    for (long i = 0; i < rows; i += 10000) {
        db->BeginTransaction();
        for (long k = i; k < std::min(rows, i + 10000); ++k)
            db->Insert("Bench", columns,
                       {std::int64_t{k}, std::string("Customer ") + std::to_string(k), std::int64_t{k % 1000},
                        (k % 100000) / 100.0, k * 0.001, 36526.0 + static_cast<double>(k % 3650) + 0.5,
                        k % 2 == 0, std::string("note ") + std::to_string(k)});
        db->Commit();
    }
}

std::string Scalar(TUniConnection& c, const std::string& sql) {
    TUniQuery q(&c);
    q.SetSQL(sql);
    q.Open();
    return q.Fields(0).AsString();
}

void Exec(TUniConnection& c, const std::string& sql) {
    TUniQuery q(&c);
    q.SetSQL(sql);
    q.Execute();
}

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// CPU seconds of this process so far.
double ProcessCpu() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}

// Every field of every row through the data access layer, as text.
double ReadThroughDal(const std::string& mdb, long& rows) {
    auto start = std::chrono::steady_clock::now();
    TUniConnection c;
    c.ProviderName = "Access";
    c.Database = mdb;
    c.Connect();
    TUniQuery q(&c);
    q.UniDirectional = true;
    q.SetSQL("select * from [Bench]");
    q.Open();
    size_t bytes = 0;
    for (rows = 0; !q.Eof(); q.Next(), ++rows)
        for (int i = 0; i < q.FieldCount(); ++i) bytes += q.Fields(i).AsString().size();
    return bytes > 0 ? Since(start) : -1;
}

#define CLI_CHECK(call)                                                \
    do {                                                               \
        if (!SQL_SUCCEEDED(call)) {                                    \
            std::fprintf(stderr, "engine_bench: failed: %s\n", #call); \
            std::exit(1);                                              \
        }                                                              \
    } while (0)

// The bench table's rows as bare prepared inserts through the engine's CLI API, typed values bound
// once, a commit every 1,000 rows as the product does.
double InsertThroughCli(const fs::path& dir, long rows) {
    const fs::path lib = fs::canonical("/proc/self/exe").parent_path() / "libdb2embed.so";
    void* handle = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "%s\n", dlerror());
        std::exit(1);
    }
#define FN(name) auto name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name))
    FN(SQLAllocHandle);
    FN(SQLDriverConnect);
    FN(SQLExecDirect);
    FN(SQLPrepare);
    FN(SQLBindParameter);
    FN(SQLExecute);
    FN(SQLEndTran);
    FN(SQLSetConnectAttr);
    FN(SQLDisconnect);
    FN(SQLFreeHandle);
#undef FN
    const fs::path db = dir / "cli.db";
    fs::remove(db);
    SQLHENV env;
    SQLHDBC dbc;
    SQLHSTMT st;
    CLI_CHECK(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env));
    CLI_CHECK(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc));
    std::string cs = "DATABASE=" + db.string() + ";UID=bench;PWD=bench";
    CLI_CHECK(SQLSetConnectAttr(dbc, SQL_ATTR_CREATE_DATABASE, reinterpret_cast<SQLPOINTER>(SQL_TRUE), 0));
    CLI_CHECK(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(cs.data()), SQL_NTS, nullptr, 0,
                               nullptr, SQL_DRIVER_NOPROMPT));
    CLI_CHECK(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st));
    std::string create =
        "create table BENCH (ID integer not null primary key, NAME varchar(50), QTY integer, "
        "PRICE decimal(19,4), RATIO double, STAMP timestamp, FLAG smallint, NOTE varchar(100))";
    CLI_CHECK(SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(create.data()), SQL_NTS));
    CLI_CHECK(
        SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0));
    std::string insert = "insert into BENCH values (?, ?, ?, ?, ?, ?, ?, ?)";
    CLI_CHECK(SQLPrepare(st, reinterpret_cast<SQLCHAR*>(insert.data()), SQL_NTS));
    SQLINTEGER id = 0, qty = 0;
    SQLSMALLINT flag = 0;
    double ratio = 0;
    char name[51], price[24], stamp[27], note[101];
    SQLLEN nts = SQL_NTS;
    CLI_CHECK(SQLBindParameter(st, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &id, 0, nullptr));
    CLI_CHECK(
        SQLBindParameter(st, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 50, 0, name, sizeof name, &nts));
    CLI_CHECK(SQLBindParameter(st, 3, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &qty, 0, nullptr));
    CLI_CHECK(
        SQLBindParameter(st, 4, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 19, 4, price, sizeof price, &nts));
    CLI_CHECK(SQLBindParameter(st, 5, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &ratio, 0, nullptr));
    CLI_CHECK(SQLBindParameter(st, 6, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_TYPE_TIMESTAMP, 26, 6, stamp,
                               sizeof stamp, &nts));
    CLI_CHECK(SQLBindParameter(st, 7, SQL_PARAM_INPUT, SQL_C_SSHORT, SQL_SMALLINT, 0, 0, &flag, 0, nullptr));
    CLI_CHECK(
        SQLBindParameter(st, 8, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 100, 0, note, sizeof note, &nts));
    auto start = std::chrono::steady_clock::now();
    for (long k = 0; k < rows; ++k) {
        id = static_cast<SQLINTEGER>(k);
        std::snprintf(name, sizeof name, "Customer %ld", k);
        qty = static_cast<SQLINTEGER>(k % 1000);
        std::snprintf(price, sizeof price, "%ld.%02ld", (k % 100000) / 100, (k % 100000) % 100);
        ratio = k * 0.001;
        std::snprintf(stamp, sizeof stamp, "20%02ld-%02ld-%02ld 12:00:00", k % 10, k % 12 + 1, k % 28 + 1);
        flag = k % 2 == 0 ? 1 : 0;
        std::snprintf(note, sizeof note, "note %ld", k);
        CLI_CHECK(SQLExecute(st));
        if ((k + 1) % 1000 == 0) CLI_CHECK(SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT));
    }
    CLI_CHECK(SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT));
    double seconds = Since(start);
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    fs::remove(db);
    return seconds;
}

// "1000,1" as {"1000", "1"}; none for no text.
std::vector<std::string> SplitList(const char* text) {
    std::vector<std::string> items;
    std::string item;
    for (const char* c = text ? text : ""; *c; ++c) {
        if (*c != ',') {
            item += *c;
            continue;
        }
        items.push_back(item);
        item.clear();
    }
    if (!item.empty()) items.push_back(item);
    return items;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The fastest and the median of one array size's rounds, wall and CPU.
void PrintSpread(long rows, const std::string& size, const std::vector<TRun>& runs) {
    std::vector<double> walls, cpus;
    for (const TRun& run : runs) walls.push_back(run.Wall), cpus.push_back(run.Cpu);
    std::printf(
        "%8ld rows: marrowgate ArraySize=%s over %zu rounds: wall min %.2f s, median %.2f s; CPU min "
        "%.2f s, median %.2f s\n",
        rows, size.empty() ? "default" : size.c_str(), runs.size(),
        *std::min_element(walls.begin(), walls.end()), Median(walls),
        *std::min_element(cpus.begin(), cpus.end()), Median(cpus));
}

void WriteText(const std::string& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// One row count: marrowgate, then the baseline; false when a run failed or lost rows.
bool BenchRows(const fs::path& dir, const std::string& marrowgate, long rows) {
    std::string mdb = (dir / "bench.mdb").string();
    fs::remove(mdb);
    WriteAccessTable(mdb, rows);
    {
        auto c = ConnectBenchDB2();
        try {
            Exec(*c, "drop table BENCH");
        } catch (const std::exception&) {
            // first round: no table yet
        }
        Exec(*c,
             "create table BENCH (ID integer not null primary key, NAME varchar(50), QTY integer, "
             "PRICE decimal(19,4), RATIO double, STAMP timestamp, FLAG smallint, NOTE varchar(100))");
    }
    // One session per array size asked for ("" for the session's default).
    std::vector<std::string> sizes = SplitList(std::getenv("ENGINE_BENCH_ARRAY_SIZE"));
    if (sizes.empty()) sizes = {""};
    std::vector<std::string> sessions;
    for (const std::string& size : sizes) {
        sessions.push_back((dir / ("bench" + size + ".uld")).string());
        WriteText(sessions.back(),
                  "[Load]\r\nConvertType=TableToTable\r\nSourceType=Table\r\nDestType=Table\r\n"
                  "SourceTable=Bench\r\nDestTable=BENCH\r\nLoadType=0\r\nErrorsToAllow=0\r\n" +
                      (size.empty() ? std::string() : "ArraySize=" + size + "\r\n"));
    }
    std::string log = (dir / "bench.log").string();
    const auto runMarrowgate = [&](const std::string& program, const std::string& session, long& loaded) {
        fs::remove(log);
        Exec(*ConnectBenchDB2(), "delete from BENCH");
        TRun run = RunChild({program, "session=" + session, "logfile=" + log, "access_database=" + mdb,
                             "db2_server=BENCH", "db2_username=bench", "db2_port=50000"});
        loaded = std::atol(Scalar(*ConnectBenchDB2(), "select count(*) from BENCH").c_str());
        return run;
    };
    long loaded = 0, otherLoaded = 0, read = 0;
    const char* other = std::getenv("ENGINE_BENCH_OTHER");
    // A shared machine's noise only ever adds time: the fastest of several interleaved rounds is the
    // steadiest figure of each.
    const char* repeat = std::getenv("ENGINE_BENCH_REPEAT");
    const int rounds = std::max(1, repeat ? std::atoi(repeat) : 1);
    TRun before, ours;
    std::vector<std::vector<TRun>> bySize(sizes.size());
    double readSeconds = 0, readCpu = 0, insertSeconds = 0, insertCpu = 0;
    const auto faster = [](TRun& best, const TRun& run) {
        if (best.Wall == 0 || run.Wall < best.Wall) best = run;
    };
    for (int round = 0; round < rounds; ++round) {
        if (other) faster(before, runMarrowgate(other, sessions.front(), otherLoaded));
        for (size_t i = sizes.size(); i-- > 0;)
            bySize[i].push_back(runMarrowgate(marrowgate, sessions[i], loaded));
        faster(ours, bySize.front().back());
        double cpu = ProcessCpu();
        const double readWall = ReadThroughDal(mdb, read);
        if (round == 0 || readWall < readSeconds) readSeconds = readWall, readCpu = ProcessCpu() - cpu;
        cpu = ProcessCpu();
        const double insertWall = InsertThroughCli(dir, rows);
        if (round == 0 || insertWall < insertSeconds)
            insertSeconds = insertWall, insertCpu = ProcessCpu() - cpu;
    }
    if (rounds > 1) std::printf("%8ld rows: fastest of %d rounds each\n", rows, rounds);
    if (sizes.size() > 1 || rounds > 1)
        for (size_t i = 0; i < sizes.size(); ++i) PrintSpread(rows, sizes[i], bySize[i]);

    std::string csv = (dir / "bench.csv").string(), sqlite = (dir / "bench.sqlite").string();
    fs::remove(sqlite);
    TRun base = RunChild({"sh", "-c",
                          "mdb-export '" + mdb + "' Bench > '" + csv + "' && sqlite3 '" + sqlite +
                              "' 'BEGIN' '.import --csv " + csv + " Bench' 'COMMIT'"});
    std::printf("%8ld rows: marrowgate %.2f s wall, %.2f s CPU, peak RSS %.1f MB, exit %d, %ld rows loaded\n",
                rows, ours.Wall, ours.Cpu, ours.RssMB, ours.Status, loaded);
    std::printf("%8ld rows: mdb-export + sqlite3 %.2f s wall, %.2f s CPU, peak RSS %.1f MB, exit %d\n", rows,
                base.Wall, base.Cpu, base.RssMB, base.Status);
    std::printf("%8ld rows: ratio %.2f wall, %.2f CPU\n", rows, ours.Wall / base.Wall, ours.Cpu / base.Cpu);
    if (other)
        std::printf("%8ld rows: %s %.2f s wall, %.2f s CPU, peak RSS %.1f MB, exit %d, %ld rows loaded\n",
                    rows, other, before.Wall, before.Cpu, before.RssMB, before.Status, otherLoaded);
    const double slower = std::max(readSeconds, insertSeconds);
    std::printf(
        "%8ld rows: read through the data access layer %.2f s wall, %.2f s CPU (%ld rows); bare CLI inserts "
        "%.2f s wall, %.2f s CPU; marrowgate / slower of both %.2f wall\n",
        rows, readSeconds, readCpu, read, insertSeconds, insertCpu, ours.Wall / slower);
    if (ours.Status != 0)
        std::fputs(std::ifstream(log) ? "see the run log: bench.log\n" : "no run log\n", stdout);
    for (const char* name : {"bench.csv", "bench.sqlite"}) fs::remove(dir / name);
    return ours.Status == 0 && base.Status == 0 && loaded == rows;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<long> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::atol(argv[i]));
    if (counts.empty()) counts = {100000, 1000000};

    fs::path dir = fs::temp_directory_path() / ("engine_bench." + std::to_string(getpid()));
    fs::create_directories(dir);
    // A private engine home, documents and settings folders for the run.
    setenv("DB2EMBED_HOME", (dir / "db2").c_str(), 1);
    setenv("MARROWGATE_PASSWORD", BenchPassword,
           1);  // the runs take it from there, never from their arguments
    setenv("HOME", dir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    RegisterDB2DalProvider();
    RegisterAccessProvider();
    ConnectBenchDB2(true);  // the database, owned by the bench user

    std::string marrowgate = (fs::canonical("/proc/self/exe").parent_path() / "marrowgate").string();
    bool ok = true;
    for (long rows : counts) ok = BenchRows(dir, marrowgate, rows) && ok;
    // ENGINE_BENCH_KEEP=1 leaves the folder (Access file, session, engine home) for a closer look.
    if (std::getenv("ENGINE_BENCH_KEEP"))
        std::printf("kept: %s\n", dir.c_str());
    else
        fs::remove_all(dir);
    return ok ? 0 : 1;
}
