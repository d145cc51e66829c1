// A whole Table To Table run of `marrowgate` (an Access table of 8 columns into the embedded DB2
// engine) against mdb-export of the same table piped into sqlite3's CSV import in one transaction,
// both timed in the same run; peak RSS of each at every row count shows whether memory stays flat.
//   engine_bench [rows...]   (default 100000 1000000)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/access/jet/UJetDatabase.h"
#include "platform/dal/UUniConnection.h"
#include "platform/dal/UUniQuery.h"
#include "platform/db2cli/UDB2UniProvider.h"

namespace fs = std::filesystem;

namespace {

const char* const Password = "bench-pw";

struct TRun {
    double Wall = 0, Cpu = 0, RssMB = 0;
    int Status = -1;
};

// Runs a program and waits for it; its descendants' CPU and peak RSS count too.
TRun RunChild(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    TRun run;
    run.Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.Cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
              usage.ru_stime.tv_usec / 1e6;
    run.RssMB = usage.ru_maxrss / 1024.0;
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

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

std::unique_ptr<TUniConnection> ConnectDB2() {
    auto c = std::make_unique<TUniConnection>();
    c->ProviderName = "DB2";
    c->Database = "BENCH";
    c->Username = "bench";
    c->Password = Password;
    c->Connect();
    return c;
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

void WriteText(const std::string& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// One row count: marrowgate, then the baseline; false when a run failed or lost rows.
bool BenchRows(const fs::path& dir, const std::string& marrowgate, long rows) {
    std::string mdb = (dir / "bench.mdb").string();
    fs::remove(mdb);
    WriteAccessTable(mdb, rows);
    {
        auto c = ConnectDB2();
        try {
            Exec(*c, "drop table BENCH");
        } catch (const std::exception&) {
            // first round: no table yet
        }
        Exec(*c,
             "create table BENCH (ID integer not null primary key, NAME varchar(50), QTY integer, "
             "PRICE decimal(19,4), RATIO double, STAMP timestamp, FLAG smallint, NOTE varchar(100))");
    }
    std::string session = (dir / "bench.uld").string();
    WriteText(
        session,
        "[Load]\r\nConvertType=TableToTable\r\nSourceType=Table\r\nDestType=Table\r\nSourceTable=Bench\r\n"
        "DestTable=BENCH\r\nLoadType=0\r\nErrorsToAllow=0\r\n");
    std::string log = (dir / "bench.log").string();
    fs::remove(log);
    TRun ours = RunChild({marrowgate, "session=" + session, "logfile=" + log, "access_database=" + mdb,
                          "db2_server=BENCH", "db2_username=bench", "db2_port=50000", std::string("db2_password=") + Password});
    long loaded = std::atol(Scalar(*ConnectDB2(), "select count(*) from BENCH").c_str());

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
    setenv("HOME", dir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    RegisterDB2DalProvider();
    ConnectDB2();  // creates the database, owned by the bench user

    std::string marrowgate = (fs::canonical("/proc/self/exe").parent_path() / "marrowgate").string();
    bool ok = true;
    for (long rows : counts) ok = BenchRows(dir, marrowgate, rows) && ok;
    fs::remove_all(dir);
    return ok ? 0 : 1;
}
