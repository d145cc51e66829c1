// A whole Access database into the embedded DB2 engine over the simulated network link
// (libmg_cli_link.so, a wait on every round trip): a Tables To Tables run of `marrowgate` with
// each "Parallel" count given, in the same run, with wall and CPU time, peak RSS and rows loaded.
//   parallel_bench [tables] [rows per table] [microseconds per round trip] [parallel...]
//   (default 20 50000 1000 1 4)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../BenchChild.h"
#include "../BenchDB2.h"
#include "../BenchFolder.h"
#include "platform/access/jet/UJetDatabase.h"
#include "platform/dal/UUniConnection.h"
#include "platform/dal/UUniQuery.h"
#include "platform/db2cli/UDB2UniProvider.h"

namespace fs = std::filesystem;

namespace {

std::string TableName(int n) {
    return "T" + std::to_string(n + 1);
}

// `tables` tables of six columns, `rows` rows each.
void WriteAccessFile(const std::string& file, int tables, long rows) {
    auto db = TJetDatabase::Create(file, TJetFormat::Jet4);
    const std::vector<std::string> columns = {"Id", "Name", "Qty", "Price", "Stamp", "Note"};
    for (int t = 0; t < tables; ++t) {
        TJetTableDef def;
        def.Name = TableName(t);
        def.Columns = {JetColumn("Id", TJetType::Long),        JetColumn("Name", TJetType::Text, 50),
                       JetColumn("Qty", TJetType::Long),       JetColumn("Price", TJetType::Currency),
                       JetColumn("Stamp", TJetType::DateTime), JetColumn("Note", TJetType::Text, 100)};
        db->CreateTable(def);
        db->BeginTransaction();
        for (long k = 0; k < rows; ++k)
            db->Insert(def.Name, columns,
                       {std::int64_t{k}, std::string("Customer ") + std::to_string(k), std::int64_t{k % 1000},
                        (k % 100000) / 100.0, 36526.0 + static_cast<double>(k % 3650) + 0.5,
                        std::string("note ") + std::to_string(k)});
        db->Commit();
    }
}

// Rows in the bench user's tables; drops them when asked, for the next run.
long LoadedRows(int tables, bool drop) {
    auto c = ConnectBenchDB2();
    long rows = 0;
    for (int t = 0; t < tables; ++t) {
        TUniQuery q(c.get());
        try {
            q.SetSQL("select count(*) from \"" + TableName(t) + "\"");
            q.Open();
            rows += std::atol(q.Fields(0).AsString().c_str());
            q.Close();
            if (!drop) continue;
            q.SetSQL("drop table \"" + TableName(t) + "\"");
            q.Execute();
        } catch (const std::exception&) {
            // a table the run did not create
        }
    }
    return rows;
}

std::string Session(int tables, int parallel) {
    std::string names, maps;
    for (int t = 0; t < tables; ++t) {
        names += (t ? "," : "") + TableName(t);
        maps += (t ? "|-1;" : "-1;") + TableName(t) + ";To Be Created";
    }
    return "[Load]\r\nConvertType=TableSetToTableSet\r\nSourceType=TableSet\r\nDestType=TableSet\r\n"
           "SelectedItems=" +
           names + "\r\nTableMaps=" + maps +
           "\r\nLoadType=Append\r\nErrorsToAllow=0\r\n"
           "Parallel=" +
           std::to_string(parallel) + "\r\n";
}

}  // namespace

int main(int argc, char** argv) {
    const int tables = argc > 1 ? std::atoi(argv[1]) : 20;
    const long rows = argc > 2 ? std::atol(argv[2]) : 50000;
    const std::string delay = argc > 3 ? argv[3] : "1000";
    std::vector<int> counts;
    for (int i = 4; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {1, 4};

    const fs::path dir = fs::temp_directory_path() / ("parallel_bench." + std::to_string(getpid()));
    fs::create_directories(dir);
    // A private engine home, documents and settings folders for the run.
    setenv("DB2EMBED_HOME", (dir / "db2").c_str(), 1);
    setenv("MARROWGATE_PASSWORD", BenchPassword, 1);
    setenv("HOME", dir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    RegisterDB2DalProvider();
    ConnectBenchDB2(true);  // the database, owned by the bench user, made without the link

    const std::string mdb = (dir / "bench.mdb").string();
    WriteAccessFile(mdb, tables, rows);
    // Only the runs cross the link; the bench's own checks do not.
    setenv("MARROWGATE_DB2_CLI", (BinaryFolder() + "/libmg_cli_link.so").c_str(), 1);
    setenv("MG_CLI_LINK_US", delay.c_str(), 1);
    std::printf("%d tables of %ld rows, %s us per round trip\n", tables, rows, delay.c_str());
    bool ok = true;
    for (int parallel : counts) {
        const std::string session = (dir / ("p" + std::to_string(parallel) + ".ula")).string();
        std::ofstream(session, std::ios::binary) << Session(tables, parallel);
        const std::string log = session + ".log";
        TRun run = RunChild({BinaryFolder() + "/marrowgate", "session=" + session, "logfile=" + log,
                             "access_database=" + mdb, "db2_server=BENCH", "db2_username=bench"});
        unsetenv("MARROWGATE_DB2_CLI");
        const long loaded = LoadedRows(tables, true);
        setenv("MARROWGATE_DB2_CLI", (BinaryFolder() + "/libmg_cli_link.so").c_str(), 1);
        std::printf(
            "Parallel=%d: %.1f s wall, %.1f s CPU, peak RSS %.1f MB, exit %d, %ld of %ld rows loaded\n",
            parallel, run.Wall, run.Cpu, run.RssMB, run.Status, loaded, tables * rows);
        ok = ok && run.Status == 0 && loaded == tables * rows;
    }
    if (std::getenv("PARALLEL_BENCH_KEEP"))
        std::printf("kept: %s\n", dir.c_str());
    else
        fs::remove_all(dir);
    return ok ? 0 : 1;
}
