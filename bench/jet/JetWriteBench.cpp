// Writes a table of 8 mixed columns with the Jet writer and times mdb-export reading it back.
// Usage: jet_bench [rows] [rows per transaction] [file]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/access/jet/UJetDatabase.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

}  // namespace

int main(int argc, char** argv) {
    const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    const long batch = argc > 2 ? std::atol(argv[2]) : 10000;
    const std::string file = argc > 3 ? argv[3] : (std::filesystem::temp_directory_path() / "jet_bench.mdb").string();
    std::filesystem::remove(file);

    TJetTableDef def;
    def.Name = "Bench";
    def.Columns = {JetColumn("Id", TJetType::Long),       JetColumn("Name", TJetType::Text, 50),
                   JetColumn("Qty", TJetType::Long),      JetColumn("Price", TJetType::Currency),
                   JetColumn("Ratio", TJetType::Double),  JetColumn("Stamp", TJetType::DateTime),
                   JetColumn("Flag", TJetType::Boolean),  JetColumn("Note", TJetType::Memo)};
    def.Columns[0].AutoIncrement = true;
    TJetIndexDef key;
    key.Name = "PrimaryKey";
    key.Primary = true;
    key.Columns = {{"Id", true}};
    def.Indexes = {key};

    auto start = std::chrono::steady_clock::now();
    {
        auto db = TJetDatabase::Create(file, TJetFormat::Jet4);
        db->CreateTable(def);
        const std::vector<std::string> columns = {"Name", "Qty", "Price", "Ratio", "Stamp", "Flag", "Note"};
        for (long i = 0; i < rows; i += batch) {
            db->BeginTransaction();
            for (long k = i; k < std::min(rows, i + batch); ++k)
                db->Insert("Bench", columns,
                           {std::string("Customer ") + std::to_string(k), std::int64_t{k % 1000}, (k % 100000) / 100.0,
                            k * 0.001, 36526.0 + static_cast<double>(k % 3650) + 0.5, k % 2 == 0,
                            std::string("note ") + std::to_string(k)});
            db->Commit();
        }
    }
    double writeSeconds = Seconds(start);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("wrote %ld rows in %.2f s: %.0f rows/s, %ld rows per transaction, file %.1f MB, peak RSS %.1f MB\n",
                rows, writeSeconds, rows / writeSeconds, batch,
                static_cast<double>(std::filesystem::file_size(file)) / 1e6, usage.ru_maxrss / 1024.0);

    start = std::chrono::steady_clock::now();
    std::string command = "mdb-export '" + file + "' Bench | wc -l";
    std::FILE* p = popen(command.c_str(), "r");
    long lines = 0;
    if (p && std::fscanf(p, "%ld", &lines) != 1) lines = -1;
    if (p) pclose(p);
    std::printf("mdb-export read %ld rows back in %.2f s\n", lines - 1, Seconds(start));
    std::filesystem::remove(file);
    return lines - 1 == rows ? 0 : 1;
}
