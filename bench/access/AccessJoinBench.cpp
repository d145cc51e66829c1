// Joins on an Access file against SQLite on the same data: a 300,000-row table joined to a
// 1,000-row one, the large table joined to itself on its key, and a join on bounds.
//   access_join_bench [ROWS]
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/access/UAccessUniProvider.h"
#include "platform/access/jet/UJetDatabase.h"
#include "platform/dal/UUniConnection.h"
#include "platform/dal/UUniQuery.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

const char* const Queries[] = {
    "select count(*), sum(s.Id) from Big b inner join Small s on b.Ref = s.Id",
    "select count(*), sum(b.Ref) from Big a inner join Big b on a.Id = b.Id",
    // bounds: ten rows of the large table per row of the small one
    "select count(*), sum(b.Id) from Small s inner join Big b on b.Id >= s.Id * 300 and b.Id < s.Id * 300 + "
    "10",
};

std::string Name(long k) {
    return "Name " + std::to_string(k % 5000);
}

void WriteAccess(const std::string& file, long rows) {
    auto db = TJetDatabase::Create(file, TJetFormat::Jet4);
    TJetTableDef big, small;
    big.Name = "Big";
    big.Columns = {JetColumn("Id", TJetType::Long), JetColumn("Ref", TJetType::Long),
                   JetColumn("Name", TJetType::Text, 40)};
    small.Name = "Small";
    small.Columns = {JetColumn("Id", TJetType::Long), JetColumn("Label", TJetType::Text, 40)};
    db->CreateTable(big);
    db->CreateTable(small);
    db->BeginTransaction();
    for (long k = 0; k < rows; ++k)
        db->Insert("Big", {"Id", "Ref", "Name"}, {std::int64_t{k}, std::int64_t{k % 1000}, Name(k)});
    for (long k = 0; k < 1000; ++k) db->Insert("Small", {"Id", "Label"}, {std::int64_t{k}, Name(k)});
    db->Commit();
}

void Exec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", err);
        std::exit(1);
    }
}

sqlite3* LoadSqlite(long rows) {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    Exec(
        db,
        "create table Big (Id integer, Ref integer, Name text); create table Small (Id integer, Label text)");
    Exec(db, "begin");
    sqlite3_stmt* big;
    sqlite3_prepare_v2(db, "insert into Big values (?, ?, ?)", -1, &big, nullptr);
    for (long k = 0; k < rows; ++k) {
        std::string name = Name(k);
        sqlite3_bind_int64(big, 1, k);
        sqlite3_bind_int64(big, 2, k % 1000);
        sqlite3_bind_text(big, 3, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(big);
        sqlite3_reset(big);
    }
    sqlite3_finalize(big);
    for (long k = 0; k < 1000; ++k)
        Exec(db, "insert into Small values (" + std::to_string(k) + ", '" + Name(k) + "')");
    Exec(db, "commit");
    return db;
}

std::string RunSqlite(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    std::string out;
    if (sqlite3_step(stmt) == SQLITE_ROW)
        out = std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) + "|" +
              reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
    sqlite3_finalize(stmt);
    return out;
}

std::string RunAccess(TUniConnection& c, const char* sql) {
    TUniQuery q(&c);
    q.SetSQL(sql);
    q.Open();
    return q.Fields(0).AsString() + "|" + q.Fields(1).AsString();
}

}  // namespace

int main(int argc, char** argv) {
    long rows = argc > 1 ? std::atol(argv[1]) : 300000;
    std::string dir =
        std::filesystem::temp_directory_path() / ("access_join_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string file = dir + "/join.mdb";
    auto start = Clock::now();
    WriteAccess(file, rows);
    std::printf("wrote %ld + 1000 rows in %.2f s\n", rows, Seconds(start));
    sqlite3* lite = LoadSqlite(rows);
    RegisterAccessProvider();
    TUniConnection access;
    access.ProviderName = "Access";
    access.Database = file;
    access.Connect();
    for (const char* sql : Queries) {
        start = Clock::now();
        std::string a = RunAccess(access, sql);
        double accessSeconds = Seconds(start);
        start = Clock::now();
        std::string s = RunSqlite(lite, sql);
        double sqliteSeconds = Seconds(start);
        std::printf("%s\n  Access %.3f s (%s), SQLite table %.3f s (%s): %.1fx\n", sql, accessSeconds,
                    a.c_str(), sqliteSeconds, s.c_str(), accessSeconds / sqliteSeconds);
    }
    sqlite3_close(lite);
    std::filesystem::remove_all(dir);
}
