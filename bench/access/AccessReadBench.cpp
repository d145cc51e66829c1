// Reading a whole Access table to text: through the data access layer, through libmdb the way
// mdb-export does it (in process), and through the mdb-export program itself.
//   access_read_bench [ITERATIONS [MAX_JOINS]]
// The fixture tables are small, so each one is read many times over one open connection.
#include <glib.h>
#include <mdbtools.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/access/UAccessUniProvider.h"
#include "platform/dal/UUniConnection.h"
#include "platform/dal/UUniQuery.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Every value of every row as text, the way the readers build it; the length keeps it from being
// optimised away.
size_t ReadThroughLayer(TUniConnection& c, const std::string& table) {
    TUniQuery q(&c);
    q.SetSQL("select * from [" + table + "]");
    q.Open();
    size_t bytes = 0;
    for (; !q.Eof(); q.Next())
        for (int i = 0; i < q.FieldCount(); ++i) {
            const TUniField& f = q.Fields(i);
            bytes += f.Value().Kind == TDalValueKind::Bytes ? BytesToHex(f.Value().Data).size()
                                                            : DalValueText(f.Value(), f.DataType()).size();
        }
    return bytes;
}

// What mdb-export does per table: bind every column as text and fetch every row.
size_t ReadThroughLibmdb(MdbHandle* mdb, const std::string& table) {
    MdbTableDef* t = mdb_read_table_by_name(mdb, const_cast<char*>(table.c_str()), MDB_TABLE);
    mdb_read_columns(t);
    mdb_rewind_table(t);
    std::vector<std::string> values(t->num_cols, std::string(MDB_BIND_SIZE, '\0'));
    std::vector<int> lengths(t->num_cols);
    for (unsigned i = 0; i < t->num_cols; ++i)
        mdb_bind_column(t, static_cast<int>(i + 1), values[i].data(), &lengths[i]);
    size_t bytes = 0;
    while (mdb_fetch_row(t))
        for (unsigned i = 0; i < t->num_cols; ++i) bytes += static_cast<size_t>(lengths[i]);
    mdb_free_tabledef(t);
    return bytes;
}

void Bench(const std::string& relative, const std::string& table, int iterations) {
    std::string path = std::string(MG_FIXTURES) + "/access/" + relative;
    std::printf("%s [%s], %d reads\n", relative.c_str(), table.c_str(), iterations);

    auto start = Clock::now();
    TUniConnection c;
    c.ProviderName = "Access";
    c.Database = path;
    c.Connect();
    double connect = Seconds(start);
    start = Clock::now();
    size_t sink = 0;
    for (int i = 0; i < iterations; ++i) sink += ReadThroughLayer(c, table);
    double layer = Seconds(start) / iterations;

    MdbHandle* mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
    mdb_read_catalog(mdb, MDB_TABLE);
    start = Clock::now();
    for (int i = 0; i < iterations; ++i) sink += ReadThroughLibmdb(mdb, table);
    double libmdb = Seconds(start) / iterations;
    mdb_close(mdb);

    int programRuns = std::max(1, iterations / 20);
    std::string cmd = "mdb-export '" + path + "' '" + table + "' >/dev/null";
    start = Clock::now();
    for (int i = 0; i < programRuns; ++i)
        if (std::system(cmd.c_str()) != 0) std::printf("mdb-export failed\n");
    double program = Seconds(start) / programRuns;

    std::printf("  connect (open, catalog)   : %8.3f ms\n", connect * 1e3);
    std::printf("  layer, per table read:          %8.3f ms\n", layer * 1e3);
    std::printf("  libmdb as mdb-export, per read: %8.3f ms   layer/libmdb %.2f\n", libmdb * 1e3,
                layer / libmdb);
    std::printf("  mdb-export program, per run:    %8.3f ms   (connect+layer)/program %.2f\n", program * 1e3,
                (connect + layer) / program);
    std::printf("  (%zu bytes of text)\n", sink);
}

long MaxRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Memory must stay flat whatever the row count: a cross join of a 3-row table with itself gives
// 3^n rows that stream through SQLite and the query's fetch blocks.
void BenchStreaming(int maxJoins) {
    std::string path = std::string(MG_FIXTURES) + "/access/password/V2000_no-password.mdb";
    TUniConnection c;
    c.ProviderName = "Access";
    c.Database = path;
    c.Connect();
    std::printf("streaming: cross joins of a 3-row table\n");
    for (int joins = 6; joins <= maxJoins; joins += 3) {
        std::string sql = "select t0.[ID], t0.[Data]";
        std::string from = " from [Table1] t0";
        for (int j = 1; j < joins; ++j) {
            sql += ", t" + std::to_string(j) + ".[Data]";
            from += ", [Table1] t" + std::to_string(j);
        }
        TUniQuery q(&c);
        q.SetSQL(sql + from);
        auto start = Clock::now();
        q.Open();
        long rows = 0;
        size_t bytes = 0;
        for (; !q.Eof(); q.Next(), ++rows)
            for (int i = 0; i < q.FieldCount(); ++i) bytes += q.Fields(i).AsString().size();
        double s = Seconds(start);
        std::printf("  %9ld rows x %2d fields: %7.3f s, %9.0f rows/s, max RSS %ld KB\n", rows, joins + 1, s,
                    rows / s, MaxRssKb());
    }
}

}  // namespace

int main(int argc, char** argv) {
    RegisterAccessProvider();
    int iterations = argc > 1 ? std::atoi(argv[1]) : 2000;
    Bench("V2000/test.mdb", "Table1", iterations);
    Bench("V2016/longtext.accdb", "Table1", iterations);
    Bench("password/V2000_no-password.mdb", "Table1", iterations);
    BenchStreaming(argc > 2 ? std::atoi(argv[2]) : 12);
    return 0;
}
