// Keyed loads through the CLI API of libdb2embed.so, as the product sends them: N rows appended with a
// prepared INSERT, the same N rows as MERGE upserts into a table already holding every other key (half
// inserts, half updates), and N keyed UPDATEs. Run once with a DECIMAL key and once with a VARCHAR key.
//   db2embed_upsert_bench [ROWS] [FOLDER] [decimal|varchar] [append|upsert|update|all]
// Under callgrind, --collect-atstart=no --toggle-collect='*Timed*' counts the timed loops only.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../BenchCli.h"
#include "../BenchClock.h"

namespace {

const int CommitEvery = 1000;

struct TRow {
    char Key[32];
    char Name[41];
    char Amount[32];
    char Day[16];
    double Ratio;
};

void Fill(TRow& r, long key, long version, bool decimalKey) {
    if (decimalKey)
        std::snprintf(r.Key, sizeof r.Key, "%ld.%02ld", key / 100, key % 100);
    else
        std::snprintf(r.Key, sizeof r.Key, "K%09ld", key);
    std::snprintf(r.Name, sizeof r.Name, "customer name %ld/%ld", key, version);
    std::snprintf(r.Amount, sizeof r.Amount, "%ld.%02ld", key % 100000, version % 100);
    std::snprintf(r.Day, sizeof r.Day, "20%02ld-%02ld-%02ld", key % 100, key % 12 + 1, key % 28 + 1);
    r.Ratio = key / 7.0;
}

// The rows of one kind of key through the connection's statement.
class TLoad {
  public:
    TLoad(const TBenchCliConnection& connection, bool decimalKey)
        : FCli(BenchCli()), FConnection(connection), FSt(connection.Statement()), FDecimalKey(decimalKey) {}
    // Binds the row's columns in the order given ("kname..." letters: k key, n name, a amount, d day, r
    // ratio).
    void Prepare(const std::string& sql, const char* order) {
        CLI_CHECK(FCli.SQLPrepare(FSt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS));
        for (SQLUSMALLINT i = 1; *order; ++order, ++i) {
            switch (*order) {
                case 'k':
                    CLI_CHECK(FCli.SQLBindParameter(
                        FSt, i, SQL_PARAM_INPUT, SQL_C_CHAR, FDecimalKey ? SQL_DECIMAL : SQL_VARCHAR,
                        FDecimalKey ? 15 : 20, FDecimalKey ? 2 : 0, FRow.Key, sizeof FRow.Key, &FNts));
                    break;
                case 'n':
                    CLI_CHECK(FCli.SQLBindParameter(FSt, i, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 40, 0,
                                                    FRow.Name, sizeof FRow.Name, &FNts));
                    break;
                case 'a':
                    CLI_CHECK(FCli.SQLBindParameter(FSt, i, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 12, 2,
                                                    FRow.Amount, sizeof FRow.Amount, &FNts));
                    break;
                case 'd':
                    CLI_CHECK(FCli.SQLBindParameter(FSt, i, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_TYPE_DATE, 10, 0,
                                                    FRow.Day, sizeof FRow.Day, &FNts));
                    break;
                default:
                    CLI_CHECK(FCli.SQLBindParameter(FSt, i, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0,
                                                    &FRow.Ratio, 0, nullptr));
            }
        }
    }
    // Keys first, first + step, ... below end.
    void Run(long first, long end, long step, long version) {
        for (long key = first, n = 1; key < end; key += step, ++n) {
            Fill(FRow, key, version, FDecimalKey);
            CLI_CHECK(FCli.SQLExecute(FSt));
            if (n % CommitEvery == 0) FConnection.Commit();
        }
        FConnection.Commit();
    }

  private:
    const TBenchCli& FCli;
    const TBenchCliConnection& FConnection;
    SQLHSTMT FSt;
    bool FDecimalKey;
    TRow FRow{};
    SQLLEN FNts = SQL_NTS;
};

const char* InsertSql(const char* table) {
    static std::string sql;
    sql = std::string("INSERT INTO ") + table + " (k, name, amount, day, ratio) VALUES (?, ?, ?, ?, ?)";
    return sql.c_str();
}

// The statement of the DB2 helper, as it reaches the engine.
const char* MergeSql =
    "MERGE INTO up AS tab\r\nUSING (VALUES\r\n\t(?,?,?,?,?)\r\n) AS merge "
    "(\"K\",\"NAME\",\"AMOUNT\",\"DAY\",\"RATIO\")\r\n"
    "ON tab.\"K\" = merge.\"K\"\r\nWHEN MATCHED THEN\r\n\tUPDATE SET "
    "tab.\"K\"=merge.\"K\",tab.\"NAME\"=merge.\"NAME\","
    "tab.\"AMOUNT\"=merge.\"AMOUNT\",tab.\"DAY\"=merge.\"DAY\",tab.\"RATIO\"=merge.\"RATIO\"\r\n"
    "WHEN NOT MATCHED THEN\r\n\tINSERT (\"K\",\"NAME\",\"AMOUNT\",\"DAY\",\"RATIO\")\r\n"
    "\tVALUES (merge.\"K\",merge.\"NAME\",merge.\"AMOUNT\",merge.\"DAY\",merge.\"RATIO\")";

const char* UpdateSql = "update app set \"NAME\"=?,\"AMOUNT\"=?,\"DAY\"=?,\"RATIO\"=?\r\nwhere \"K\"=? ";

TTimes Measured(TLoad& load, long rows, long version) {
    TStopwatch watch;
    load.Run(0, rows, 1, version);
    return watch.Elapsed();
}

[[gnu::noinline]] TTimes TimedAppend(TLoad& load, long rows) {
    load.Prepare(InsertSql("app"), "knadr");
    return Measured(load, rows, 0);
}

[[gnu::noinline]] TTimes TimedUpsert(TLoad& load, long rows) {
    load.Prepare(MergeSql, "knadr");
    return Measured(load, rows, 1);
}

[[gnu::noinline]] TTimes TimedUpdate(TLoad& load, long rows) {
    load.Prepare(UpdateSql, "nadrk");
    return Measured(load, rows, 2);
}

void Report(const char* what, long rows, const TTimes& t) {
    std::printf("%-18s %10.0f rows/s (%.2f s CPU, %.2f s wall)\n", what, rows / t.Cpu, t.Cpu, t.Wall);
}

void ReportRatio(const char* what, const TTimes& t, const TTimes& append) {
    std::printf("ratio %s / append: %.2f CPU, %.2f wall\n", what, t.Cpu / append.Cpu, t.Wall / append.Wall);
}

}  // namespace

int main(int argc, char** argv) {
    long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    std::string folder = argc > 2 ? argv[2] : "/tmp";
    bool decimalKey = argc <= 3 || std::strcmp(argv[3], "varchar") != 0;
    std::string phase = argc > 4 ? argv[4] : "all";
    std::string dir = folder + "/db2embed-upsert-XXXXXX";
    if (!mkdtemp(dir.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    TBenchCliConnection connection(dir + "/up.db");
    std::string key = decimalKey ? "DECIMAL(15,2)" : "VARCHAR(20)";
    std::string columns = " (k " + key +
                          " NOT NULL PRIMARY KEY, name VARCHAR(40), amount DECIMAL(12,2), day DATE, "
                          "ratio DOUBLE)";
    connection.Exec("CREATE TABLE app" + columns);
    connection.Exec("CREATE TABLE up" + columns);
    TLoad load(connection, decimalKey);
    std::printf("rows: %ld, %s key, commit every %d\n", rows, decimalKey ? "DECIMAL" : "VARCHAR",
                CommitEvery);
    TTimes append;
    if (phase == "all" || phase == "append" || phase == "update") append = TimedAppend(load, rows);
    if (append.Cpu > 0) Report("INSERT append:", rows, append);
    if (phase == "all" || phase == "upsert") {
        // Every other key is there already: the upsert below updates half the rows and inserts the rest.
        load.Prepare(InsertSql("up"), "knadr");
        load.Run(0, rows, 2, 0);
        TTimes upsert = TimedUpsert(load, rows);
        Report("MERGE upsert:", rows, upsert);
        if (append.Cpu > 0) ReportRatio("upsert", upsert, append);
    }
    if (phase == "all" || phase == "update") {
        TTimes update = TimedUpdate(load, rows);
        Report("keyed UPDATE:", rows, update);
        ReportRatio("update", update, append);
    }
    std::string cleanup = "rm -rf '" + dir + "'";
    return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
