// Reads a table of mixed columns through the database reader (every field as the text the row
// loop gets) and through marrowgate-sql (the same table as CSV to /dev/null), with the reader's
// resident memory along the way.
// Usage: read_bench [rows] [file]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "db/UDBObjectFactory.h"
#include "platform/access/UAccessUniProvider.h"
#include "platform/access/jet/UJetDatabase.h"
#include "platform/dal/UUniConnection.h"
#include "read/ReadTestClasses.h"
#include "read/UUniDBReader.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double ResidentMB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

void WriteTable(const std::string& file, long rows) {
    TJetTableDef def;
    def.Name = "Bench";
    def.Columns = {JetColumn("Id", TJetType::Long),         JetColumn("Customer", TJetType::Text, 40),
                   JetColumn("Amount", TJetType::Currency), JetColumn("Rate", TJetType::Double),
                   JetColumn("Booked", TJetType::DateTime), JetColumn("Paid", TJetType::Boolean)};
    auto db = TJetDatabase::Create(file, TJetFormat::Jet4);
    db->CreateTable(def);
    const std::vector<std::string> columns = {"Id", "Customer", "Amount", "Rate", "Booked", "Paid"};
    const long batch = 10000;
    for (long i = 0; i < rows; i += batch) {
        db->BeginTransaction();
        for (long k = i; k < std::min(rows, i + batch); ++k)
            db->Insert("Bench", columns,
                       {std::int64_t{k}, "Customer " + std::to_string(k % 5000), (k % 100000) / 100.0,
                        k / 7.0, 40000.0 + static_cast<double>(k % 4000) + 0.25, k % 3 == 0});
        db->Commit();
    }
}

// Every row the way the row loop reads it; returns the rows read.
long ReadThroughReader(const std::string& file, long rows) {
    TUniConnection connection;
    connection.ProviderName = "Access";
    connection.Database = file;
    connection.Connect();
    TDBConvertObjectFactory factory;
    factory.SetConnection(&connection);
    auto reader = factory.CreateReader();
    reader->SourceKind = "Table";
    reader->TableName = "Bench";
    reader->Sql = "select * from [Bench]";
    auto start = Clock::now();
    reader->Open();
    double opened = Seconds(start);
    reader->GotoIndex(1);
    long read = 0;
    size_t bytes = 0;
    for (; reader->HasNext(); reader->Next()) {
        for (int i = 0; i < reader->FieldCount(); ++i) bytes += reader->FilteredValue(i).size();
        if (++read % (rows / 4 > 0 ? rows / 4 : 1) == 0)
            std::printf("  row %ld: resident %.1f MB\n", read, ResidentMB());
    }
    double seconds = Seconds(start);
    std::printf(
        "reader: %ld rows (counted %d) in %.2f s (open and count %.2f s): %.0f rows/s, %zu text bytes\n",
        read, reader->TotalRows(), seconds, opened, static_cast<double>(read) / seconds, bytes);
    return read;
}

void ReadThroughSqlTool(const std::string& file, long rows) {
    std::string tool = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "marrowgate-sql";
    std::string command =
        "'" + tool + "' --provider Access --database '" + file + "' 'select * from [Bench]' | wc -l";
    auto start = Clock::now();
    std::FILE* p = popen(command.c_str(), "r");
    long lines = -1;
    if (p && std::fscanf(p, "%ld", &lines) != 1) lines = -1;
    if (p) pclose(p);
    double seconds = Seconds(start);
    std::printf("marrowgate-sql: %ld rows as CSV in %.2f s: %.0f rows/s\n", lines - 1, seconds,
                static_cast<double>(rows) / seconds);
}

}  // namespace

int main(int argc, char** argv) {
    const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    const std::string file =
        argc > 2 ? argv[2] : (std::filesystem::temp_directory_path() / "read_bench.mdb").string();
    RegisterAccessProvider();
    RegisterReadTestClasses();
    if (!std::filesystem::exists(file)) {
        auto start = Clock::now();
        WriteTable(file, rows);
        std::printf("wrote %ld rows in %.2f s\n", rows, Seconds(start));
    }
    std::printf("resident before reading: %.1f MB\n", ResidentMB());
    long read = ReadThroughReader(file, rows);
    ReadThroughSqlTool(file, rows);
    return read == rows ? 0 : 1;
}
