// Whole-table UPDATE and DELETE with the Jet writer on a table built first (in a child process,
// so that the figures are those of the statements): time, peak memory and file growth.
// Usage: jet_mass_bench [rows] [file]
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "JetBenchSupport.h"
#include "platform/access/jet/UJetDatabase.h"

namespace {

void Build(const std::string& file, long rows) {
    auto db = TJetDatabase::Create(file, TJetFormat::Jet4);
    TJetIndexDef key;
    key.Name = "PrimaryKey";
    key.Primary = true;
    key.Columns = {{"Id", true}};
    db->CreateTable({"Bench",
                     {JetColumn("Id", TJetType::Long), JetColumn("Name", TJetType::Text, 50),
                      JetColumn("Qty", TJetType::Long), JetColumn("Price", TJetType::Currency)},
                     {key}});
    for (long i = 0; i < rows; i += 10000) {
        db->BeginTransaction();
        for (long k = i; k < std::min(rows, i + 10000); ++k)
            db->Insert("Bench", {"Id", "Name", "Qty", "Price"},
                       {std::int64_t{k}, "Customer " + std::to_string(k), std::int64_t{k % 1000},
                        (k % 100000) / 100.0});
        db->Commit();
    }
}

long PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

template <typename F>
void Measure(const char* what, const std::string& file, F&& statement) {
    auto size = std::filesystem::file_size(file);
    auto start = std::chrono::steady_clock::now();
    std::size_t count;
    {
        auto db = TJetDatabase::Open(file);
        count = statement(*db);
    }
    std::printf("%s: %zu rows in %.2f s, peak RSS %ld MB, file %.1f MB -> %.1f MB\n", what, count,
                Seconds(start), PeakMegabytes(), static_cast<double>(size) / 1e6,
                static_cast<double>(std::filesystem::file_size(file)) / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
    const long rows = argc > 1 ? std::atol(argv[1]) : 500000;
    const std::string file =
        argc > 2 ? argv[2] : (std::filesystem::temp_directory_path() / "jet_mass_bench.mdb").string();
    std::filesystem::remove(file);
    pid_t child = fork();
    if (child == 0) {
        Build(file, rows);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
    std::printf("built %ld rows, file %.1f MB, peak RSS before the statements %ld MB\n", rows,
                static_cast<double>(std::filesystem::file_size(file)) / 1e6, PeakMegabytes());
    Measure("UPDATE of every row, same length", file, [](TJetDatabase& db) {
        return db.Update("Bench", [](TJetRow& r) { return r[2] = std::get<std::int64_t>(r[2]) + 1, true; });
    });
    Measure("UPDATE of every row, shorter text", file, [](TJetDatabase& db) {
        return db.Update(
            "Bench", [](TJetRow& r) { return r[1] = std::to_string(std::get<std::int64_t>(r[0])), true; });
    });
    Measure("UPDATE of every primary key", file, [](TJetDatabase& db) {
        return db.Update("Bench",
                         [](TJetRow& r) { return r[0] = std::get<std::int64_t>(r[0]) + 10000000, true; });
    });
    Measure("DELETE of every other row", file, [](TJetDatabase& db) {
        return db.Delete("Bench", [](const TJetRow& r) { return std::get<std::int64_t>(r[0]) % 2 == 0; });
    });
    return ExportAndCheck(file, rows / 2);
}
