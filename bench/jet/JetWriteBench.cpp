// Writes a table of 8 mixed columns with the Jet writer and times mdb-export reading it back.
// Usage: jet_bench [rows] [rows per transaction] [file]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "JetBenchSupport.h"
#include "platform/access/jet/UJetDatabase.h"

int main(int argc, char** argv) {
    const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    const long batch = argc > 2 ? std::atol(argv[2]) : 10000;
    const std::string file =
        argc > 3 ? argv[3] : (std::filesystem::temp_directory_path() / "jet_bench.mdb").string();
    std::filesystem::remove(file);

    TJetTableDef def;
    def.Name = "Bench";
    def.Columns = {JetColumn("Id", TJetType::Long),      JetColumn("Name", TJetType::Text, 50),
                   JetColumn("Qty", TJetType::Long),     JetColumn("Price", TJetType::Currency),
                   JetColumn("Ratio", TJetType::Double), JetColumn("Stamp", TJetType::DateTime),
                   JetColumn("Flag", TJetType::Boolean), JetColumn("Note", TJetType::Memo)};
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
                           {std::string("Customer ") + std::to_string(k), std::int64_t{k % 1000},
                            (k % 100000) / 100.0, k * 0.001, 36526.0 + static_cast<double>(k % 3650) + 0.5,
                            k % 2 == 0, std::string("note ") + std::to_string(k)});
            db->Commit();
        }
    }
    PrintWriteFigures("with the Jet writer", rows, batch, Seconds(start), file);
    return ExportAndCheck(file, rows);
}
