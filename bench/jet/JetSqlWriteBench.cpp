// Writes a table of 8 mixed columns through the Access provider (a prepared INSERT with
// parameters, a commit every `batch` rows) and times mdb-export reading it back.
// Usage: jet_sql_bench [rows] [rows per transaction] [file]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "JetBenchSupport.h"
#include "platform/access/UAccessUniProvider.h"
#include "platform/dal/UUniConnection.h"
#include "platform/dal/UUniQuery.h"

int main(int argc, char** argv) {
    const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    const long batch = argc > 2 ? std::atol(argv[2]) : 1000;
    const std::string file =
        argc > 3 ? argv[3] : (std::filesystem::temp_directory_path() / "jet_sql_bench.mdb").string();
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
        q.SetSQL(
            "create table [Bench] ([Id] counter primary key, [Name] text(50), [Qty] long, [Price] currency,"
            " [Ratio] double, [Stamp] datetime, [Flag] yesno, [Note] memo)");
        q.Execute();
        q.SetSQL(
            "insert into [Bench] ([Name], [Qty], [Price], [Ratio], [Stamp], [Flag], [Note])"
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
                stamp.SetAsDateTime({2000 + static_cast<int>(k % 20), 1 + static_cast<int>(k % 12),
                                     1 + static_cast<int>(k % 28), 12, 0, 0});
                flag.SetAsInteger(k % 2 == 0);
                note.SetAsString("note " + std::to_string(k));
                q.Execute();
            }
            c.Commit();
        }
    }
    PrintWriteFigures("through the provider", rows, batch, Seconds(start), file);
    return ExportAndCheck(file, rows);
}
