// Translation of DB2 SQL into the engine's SQLite text, without running it: CPU time of long expressions
// (sums, products, quotients, nested parentheses) by length, to show it grows linearly.
//   db2embed_translate_bench [KILOBYTES]
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../BenchClock.h"
#include "UDb2Error.h"
#include "UDb2Sql.h"

namespace {

std::string Chain(const char* term, const char* op, size_t bytes) {
    std::string sql = "VALUES ";
    sql += term;
    while (sql.size() < bytes) (sql += op) += term;
    return sql;
}

// CPU seconds of the best of three translations.
double Translate(TDb2Translator& translator, const std::string& sql) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        TStopwatch watch;
        try {
            translator.Translate(sql);
        } catch (const TDb2Error&) {
        }
        best = std::min(best, watch.Elapsed().Cpu);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    size_t kilobytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 600;
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    TDb2Catalog catalog(db);
    catalog.Bootstrap();
    TDb2Translator translator(catalog, "BENCH", "BENCH");
    std::printf("%-10s %10s %12s\n", "shape", "bytes", "cpu ms");
    const struct {
        const char* Name;
        const char* Term;
        const char* Op;
    } shapes[] = {
        {"sum", "1", " + "}, {"decimals", "0.5", " + "}, {"product", "2", " * "}, {"quotient", "2", " / "}};
    for (const auto& shape : shapes) {
        for (size_t size : {kilobytes * 256, kilobytes * 512, kilobytes * 1024}) {
            std::string sql = Chain(shape.Term, shape.Op, size);
            std::printf("%-10s %10zu %12.1f\n", shape.Name, sql.size(), Translate(translator, sql) * 1000);
        }
    }
    sqlite3_close(db);
    return 0;
}
