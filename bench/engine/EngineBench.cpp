// A whole Table To Table run of `marrowgate` (an Access table of 8 columns into the embedded DB2
// engine) against, in the same run: mdb-export of the same table piped into sqlite3's CSV import in
// one transaction; reading the table through the data access layer; bare prepared inserts of the
// same rows through the engine's CLI API. Peak RSS at every row count shows whether memory stays flat.
//   engine_bench [rows...]   (default 100000 1000000)
// ENGINE_BENCH_OTHER=<path of another marrowgate> times that build too, for before/after figures.
// ENGINE_BENCH_KEEP=1 keeps the bench's folder.
// ENGINE_BENCH_ARRAY_SIZE=<n> sets the session's ArraySize (1: row by row; default: the session's);
// a list ("1000,1") times each size in every round, interleaved, and prints each one's fastest and median.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../BenchChild.h"
#include "../BenchCli.h"
#include "../BenchClock.h"
#include "../BenchDB2.h"
#include "platform/access/UAccessUniProvider.h"
#include "platform/access/jet/UJetDatabase.h"
#include "platform/dal/UUniConnection.h"
#include "platform/dal/UUniQuery.h"
#include "platform/db2cli/UDB2UniProvider.h"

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

// Every field of every row through the data access layer, as text; the rows read, -1 when no text came.
long ReadThroughDal(const std::string& mdb) {
    TUniConnection c;
    c.ProviderName = "Access";
    c.Database = mdb;
    c.Connect();
    TUniQuery q(&c);
    q.UniDirectional = true;
    q.SetSQL("select * from [Bench]");
    q.Open();
    size_t bytes = 0;
    long rows = 0;
    for (; !q.Eof(); q.Next(), ++rows)
        for (int i = 0; i < q.FieldCount(); ++i) bytes += q.Fields(i).AsString().size();
    return bytes > 0 ? rows : -1;
}

// The bench table's rows as bare prepared inserts through the engine's CLI API, typed values bound
// once, a commit every 1,000 rows as the product does.
TTimes InsertRows(const TBenchCliConnection& connection, long rows) {
    const TBenchCli& cli = BenchCli();
    SQLHSTMT st = connection.Statement();
    connection.Exec(
        "create table BENCH (ID integer not null primary key, NAME varchar(50), QTY integer, "
        "PRICE decimal(19,4), RATIO double, STAMP timestamp, FLAG smallint, NOTE varchar(100))");
    std::string insert = "insert into BENCH values (?, ?, ?, ?, ?, ?, ?, ?)";
    CLI_CHECK(cli.SQLPrepare(st, reinterpret_cast<SQLCHAR*>(insert.data()), SQL_NTS));
    SQLINTEGER id = 0, qty = 0;
    SQLSMALLINT flag = 0;
    double ratio = 0;
    char name[51], price[24], stamp[27], note[101];
    SQLLEN nts = SQL_NTS;
    CLI_CHECK(cli.SQLBindParameter(st, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &id, 0, nullptr));
    CLI_CHECK(cli.SQLBindParameter(st, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 50, 0, name, sizeof name,
                                   &nts));
    CLI_CHECK(cli.SQLBindParameter(st, 3, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &qty, 0, nullptr));
    CLI_CHECK(cli.SQLBindParameter(st, 4, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 19, 4, price,
                                   sizeof price, &nts));
    CLI_CHECK(
        cli.SQLBindParameter(st, 5, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &ratio, 0, nullptr));
    CLI_CHECK(cli.SQLBindParameter(st, 6, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_TYPE_TIMESTAMP, 26, 6, stamp,
                                   sizeof stamp, &nts));
    CLI_CHECK(
        cli.SQLBindParameter(st, 7, SQL_PARAM_INPUT, SQL_C_SSHORT, SQL_SMALLINT, 0, 0, &flag, 0, nullptr));
    CLI_CHECK(cli.SQLBindParameter(st, 8, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 100, 0, note, sizeof note,
                                   &nts));
    TStopwatch watch;
    for (long k = 0; k < rows; ++k) {
        id = static_cast<SQLINTEGER>(k);
        std::snprintf(name, sizeof name, "Customer %ld", k);
        qty = static_cast<SQLINTEGER>(k % 1000);
        std::snprintf(price, sizeof price, "%ld.%02ld", (k % 100000) / 100, (k % 100000) % 100);
        ratio = k * 0.001;
        std::snprintf(stamp, sizeof stamp, "20%02ld-%02ld-%02ld 12:00:00", k % 10, k % 12 + 1, k % 28 + 1);
        flag = k % 2 == 0 ? 1 : 0;
        std::snprintf(note, sizeof note, "note %ld", k);
        CLI_CHECK(cli.SQLExecute(st));
        if ((k + 1) % 1000 == 0) connection.Commit();
    }
    connection.Commit();
    return watch.Elapsed();
}

// The same rows into a new database of their own, removed afterwards.
TTimes InsertThroughCli(const fs::path& dir, long rows) {
    const fs::path db = dir / "cli.db";
    fs::remove(db);
    const TTimes times = InsertRows(TBenchCliConnection(db.string()), rows);
    fs::remove(db);
    return times;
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
    long loaded = 0, otherLoaded = 0, read = -1;
    const char* other = std::getenv("ENGINE_BENCH_OTHER");
    // A shared machine's noise only ever adds time: the fastest of several interleaved rounds is the
    // steadiest figure of each.
    const char* repeat = std::getenv("ENGINE_BENCH_REPEAT");
    const int rounds = std::max(1, repeat ? std::atoi(repeat) : 1);
    TRun before, ours;
    std::vector<std::vector<TRun>> bySize(sizes.size());
    TTimes reading{1e300, 1e300}, inserting = reading;
    const auto faster = [](TRun& best, const TRun& run) {
        if (best.Wall == 0 || run.Wall < best.Wall) best = run;
    };
    for (int round = 0; round < rounds; ++round) {
        if (other) faster(before, runMarrowgate(other, sessions.front(), otherLoaded));
        for (size_t i = sizes.size(); i-- > 0;)
            bySize[i].push_back(runMarrowgate(marrowgate, sessions[i], loaded));
        faster(ours, bySize.front().back());
        TStopwatch readWatch;
        read = ReadThroughDal(mdb);
        reading.KeepBest(readWatch.Elapsed());
        inserting.KeepBest(InsertThroughCli(dir, rows));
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
    const double slower = std::max(reading.Wall, inserting.Wall);
    std::printf(
        "%8ld rows: read through the data access layer %.2f s wall, %.2f s CPU (%ld rows); bare CLI inserts "
        "%.2f s wall, %.2f s CPU; marrowgate / slower of both %.2f wall\n",
        rows, reading.Wall, reading.Cpu, read, inserting.Wall, inserting.Cpu, ours.Wall / slower);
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
