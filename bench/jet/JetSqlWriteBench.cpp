// Writes a table of 8 mixed columns through the Access provider (a prepared INSERT with
// parameters, a commit every `batch` rows) and times mdb-export reading it back.
// Usage: jet_sql_bench [rows] [rows per transaction] [file]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/access/UAccessUniProvider.h"
#include "platform/dal/UUniConnection.h"
#include "platform/dal/UUniQuery.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

}  // namespace

int main(int argc, char** argv) {
    const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    const long batch = argc > 2 ? std::atol(argv[2]) : 1000;
    const std::string file = argc > 3 ? argv[3] : (std::filesystem::temp_directory_path() / "jet_sql_bench.mdb").string();
    std::filesystem::remove(file);

    RegisterAccessProvider();
    auto start = std::chrono::steady_clock::now();
    {
        TUniConnection c;
        c.ProviderName = "Access";
        c.Database = file;
        c.SpecificOptions["CreateIfMissing"] = "True";
        c.Connect();
        TUniQuery q(&c);
        q.SetSQL("create table [Bench] ([Id] counter primary key, [Name] text(50), [Qty] long, [Price] currency,"
                 " [Ratio] double, [Stamp] datetime, [Flag] yesno, [Note] memo)");
        q.Execute();
        q.SetSQL("insert into [Bench] ([Name], [Qty], [Price], [Ratio], [Stamp], [Flag], [Note])"
                 " values (:name, :qty, :price, :ratio, :stamp, :flag, :note)");
        q.Prepare();
        TUniParam& name = q.ParamByName("name");
        TUniParam& qty = q.ParamByName("qty");
        TUniParam& price = q.ParamByName("price");
        TUniParam& ratio = q.ParamByName("ratio");
        TUniParam& stamp = q.ParamByName("stamp");
        TUniParam& flag = q.ParamByName("flag");
        TUniParam& note = q.ParamByName("note");
        flag.DataType = TFieldType::ftBoolean;
        for (long i = 0; i < rows; i += batch) {
            c.StartTransaction();
            for (long k = i; k < std::min(rows, i + batch); ++k) {
                name.SetAsString("Customer " + std::to_string(k));
                qty.SetAsInteger(k % 1000);
                price.SetAsDecimal(std::to_string(k % 100000 / 100) + "." + std::to_string(k % 100));
                ratio.SetAsFloat(static_cast<double>(k) * 0.001);
                stamp.SetAsDateTime({2000 + static_cast<int>(k % 20), 1 + static_cast<int>(k % 12), 1 + static_cast<int>(k % 28), 12, 0, 0});
                flag.SetAsInteger(k % 2 == 0);
                note.SetAsString("note " + std::to_string(k));
                q.Execute();
            }
            c.Commit();
        }
    }
    double writeSeconds = Seconds(start);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("wrote %ld rows through the provider in %.2f s: %.0f rows/s, %ld rows per transaction, file %.1f MB, "
                "peak RSS %.1f MB\n",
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
