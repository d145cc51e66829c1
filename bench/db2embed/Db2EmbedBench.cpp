// Prepared INSERT of N rows of 8 mixed columns, committing every 1,000 rows: through the CLI API of
// libdb2embed.so (loaded with dlopen, as the product does) against the same inserts on SQLite directly;
// then reading them back, and N upserts (MERGE) on a DECIMAL key.
//   db2embed_bench [ROWS] [FOLDER]
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../BenchCli.h"
#include "../BenchClock.h"

namespace {

const int CommitEvery = 1000;

struct TRow {
    SQLINTEGER Id;
    SQLBIGINT Big;
    char Name[41];
    char Amount[16];
    double Ratio;
    char Day[11];
    char Stamp[27];
    char Code[11];
};

void Fill(TRow& r, long i) {
    r.Id = static_cast<SQLINTEGER>(i);
    r.Big = 1000000000000LL + i;
    std::snprintf(r.Name, sizeof r.Name, "customer name %ld", i);
    std::snprintf(r.Amount, sizeof r.Amount, "%ld.%02ld", i % 100000, i % 100);
    r.Ratio = i / 7.0;
    std::snprintf(r.Day, sizeof r.Day, "20%02ld-%02ld-%02ld", i % 100, i % 12 + 1, i % 28 + 1);
    std::snprintf(r.Stamp, sizeof r.Stamp, "2024-%02ld-%02ld 10:%02ld:%02ld.%06ld", i % 12 + 1, i % 28 + 1,
                  i % 60, (i / 60) % 60, i % 1000000);
    std::snprintf(r.Code, sizeof r.Code, "C%ld", i % 100000);
}

const char* CreateSql =
    "CREATE TABLE bench (id INTEGER NOT NULL, big BIGINT, name VARCHAR(40), amount DECIMAL(12,2), "
    "ratio DOUBLE, day DATE, stamp TIMESTAMP, code CHAR(10))";

long ResidentKb() {
    FILE* f = std::fopen("/proc/self/status", "r");
    char line[256];
    long kb = 0;
    while (f && std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::atol(line + 6);
    if (f) std::fclose(f);
    return kb;
}

double RunCli(const std::string& folder, long rows) {
    const TBenchCli& cli = BenchCli();
    TBenchCliConnection connection(folder + "/cli.db");
    SQLHSTMT st = connection.Statement();
    connection.Exec(CreateSql);
    CLI_CHECK(cli.SQLPrepare(
        st,
        reinterpret_cast<SQLCHAR*>(const_cast<char*>("INSERT INTO bench VALUES (?, ?, ?, ?, ?, ?, ?, ?)")),
        SQL_NTS));
    TRow r{};
    SQLLEN nts = SQL_NTS;
    CLI_CHECK(
        cli.SQLBindParameter(st, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &r.Id, 0, nullptr));
    CLI_CHECK(
        cli.SQLBindParameter(st, 2, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &r.Big, 0, nullptr));
    CLI_CHECK(cli.SQLBindParameter(st, 3, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 40, 0, r.Name,
                                   sizeof r.Name, &nts));
    CLI_CHECK(cli.SQLBindParameter(st, 4, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 12, 2, r.Amount,
                                   sizeof r.Amount, &nts));
    CLI_CHECK(
        cli.SQLBindParameter(st, 5, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &r.Ratio, 0, nullptr));
    CLI_CHECK(cli.SQLBindParameter(st, 6, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_TYPE_DATE, 10, 0, r.Day,
                                   sizeof r.Day, &nts));
    CLI_CHECK(cli.SQLBindParameter(st, 7, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_TYPE_TIMESTAMP, 26, 6, r.Stamp,
                                   sizeof r.Stamp, &nts));
    CLI_CHECK(cli.SQLBindParameter(st, 8, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_CHAR, 10, 0, r.Code, sizeof r.Code,
                                   &nts));
    TStopwatch insertWatch;
    for (long i = 0; i < rows; ++i) {
        Fill(r, i);
        CLI_CHECK(cli.SQLExecute(st));
        if ((i + 1) % CommitEvery == 0) connection.Commit();
    }
    connection.Commit();
    double seconds = insertWatch.Elapsed().Wall;

    // Reading everything back: the resident size must not grow with the rows fetched.
    CLI_CHECK(cli.SQLFreeStmt(st, SQL_RESET_PARAMS));
    TStopwatch fetchWatch;
    CLI_CHECK(
        cli.SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(const_cast<char*>("SELECT * FROM bench")), SQL_NTS));
    long fetched = 0, rssLow = 0, rssHigh = 0;
    char value[256];
    SQLLEN ind;
    while (cli.SQLFetch(st) == SQL_SUCCESS) {
        for (SQLUSMALLINT c = 1; c <= 8; ++c)
            CLI_CHECK(cli.SQLGetData(st, c, SQL_C_CHAR, value, sizeof value, &ind));
        if (++fetched % 100000 == 0) {
            long rss = ResidentKb();
            rssLow = rssLow ? std::min(rssLow, rss) : rss;
            rssHigh = std::max(rssHigh, rss);
        }
    }
    double fetchSeconds = fetchWatch.Elapsed().Wall;
    std::printf("db2embed fetch:    %10.0f rows/s (%ld rows, resident %ld..%ld kB while fetching)\n",
                fetched / fetchSeconds, fetched, rssLow, rssHigh);

    // The product's upsert on a DECIMAL key: each row is found (or not) through the key's index.
    CLI_CHECK(cli.SQLFreeStmt(st, SQL_CLOSE));
    connection.Exec("CREATE TABLE upsert (k DECIMAL(15,2) NOT NULL PRIMARY KEY, name VARCHAR(40))");
    CLI_CHECK(cli.SQLPrepare(
        st,
        reinterpret_cast<SQLCHAR*>(const_cast<char*>(
            "MERGE INTO upsert AS tab USING (VALUES (?, ?)) AS merge (k, name) ON tab.k = merge.k "
            "WHEN MATCHED THEN UPDATE SET tab.name = merge.name "
            "WHEN NOT MATCHED THEN INSERT (k, name) VALUES (merge.k, merge.name)")),
        SQL_NTS));
    CLI_CHECK(cli.SQLBindParameter(st, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 15, 2, r.Amount,
                                   sizeof r.Amount, &nts));
    CLI_CHECK(cli.SQLBindParameter(st, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 40, 0, r.Name,
                                   sizeof r.Name, &nts));
    TStopwatch mergeWatch;
    for (long i = 0; i < rows; ++i) {
        // Every key twice: an insert, then an update of the same key.
        long key = i / 2;
        std::snprintf(r.Amount, sizeof r.Amount, "%ld.%02ld", (key / 100) % 100000000, key % 100);
        std::snprintf(r.Name, sizeof r.Name, "customer name %ld", i);
        CLI_CHECK(cli.SQLExecute(st));
        if ((i + 1) % CommitEvery == 0) connection.Commit();
    }
    connection.Commit();
    double mergeSeconds = mergeWatch.Elapsed().Wall;
    std::printf("db2embed MERGE:    %10.0f rows/s (%ld rows on a DECIMAL key, half inserts, half updates)\n",
                rows / mergeSeconds, rows);
    return seconds;
}

void Exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", error);
        std::exit(1);
    }
}

double RunSqlite(const std::string& folder, long rows) {
    sqlite3* db;
    sqlite3_open((folder + "/raw.db").c_str(), &db);
    // The engine's own settings, so that the comparison is of the code paths, not the durability.
    Exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL");
    Exec(db,
         "CREATE TABLE bench (id INT NOT NULL, big INT, name TEXT, amount, ratio REAL, day TEXT, stamp TEXT, "
         "code TEXT)");
    sqlite3_stmt* st;
    sqlite3_prepare_v2(db, "INSERT INTO bench VALUES (?, ?, ?, ?, ?, ?, ?, ?)", -1, &st, nullptr);
    TRow r{};
    TStopwatch watch;
    Exec(db, "BEGIN");
    for (long i = 0; i < rows; ++i) {
        Fill(r, i);
        sqlite3_bind_int(st, 1, r.Id);
        sqlite3_bind_int64(st, 2, r.Big);
        sqlite3_bind_text(st, 3, r.Name, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, r.Amount, -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 5, r.Ratio);
        sqlite3_bind_text(st, 6, r.Day, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 7, r.Stamp, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 8, r.Code, -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) != SQLITE_DONE) {
            std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
            std::exit(1);
        }
        sqlite3_reset(st);
        if ((i + 1) % CommitEvery == 0) Exec(db, "COMMIT; BEGIN");
    }
    Exec(db, "COMMIT");
    double seconds = watch.Elapsed().Wall;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    std::string folder = argc > 2 ? argv[2] : "/tmp";
    char tmpl[] = "/db2embed-bench-XXXXXX";
    std::string dir = folder + tmpl;
    if (!mkdtemp(dir.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    double raw = RunSqlite(dir, rows);
    double cli = RunCli(dir, rows);
    std::printf("rows: %ld, commit every %d\n", rows, CommitEvery);
    std::printf("SQLite C API:      %10.0f rows/s (%.2f s)\n", rows / raw, raw);
    std::printf("db2embed CLI API:  %10.0f rows/s (%.2f s)\n", rows / cli, cli);
    std::printf("ratio (raw / CLI): %.2f\n", cli / raw);
    std::string cleanup = "rm -rf '" + dir + "'";
    return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
