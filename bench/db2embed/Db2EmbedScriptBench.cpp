// A script of N single-row INSERTs (8 mixed columns) run by `db2embed +c -f` against the same rows in
// SQLite's syntax run by `sqlite3` (one transaction, the engine's journal settings): CPU time of each
// child process and the ratio.
//   db2embed_script_bench [ROWS] [FOLDER]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "../BenchFolder.h"

namespace {

std::string Row(long i) {
    char buf[256];
    std::snprintf(
        buf, sizeof buf,
        "INSERT INTO bench VALUES (%ld, %lld, 'customer name %ld', %ld.%02ld, %.15g, '20%02ld-%02ld-%02ld', "
        "'2024-%02ld-%02ld 10:%02ld:%02ld.%06ld', 'C%ld');\n",
        i, 1000000000000LL + i, i, i % 100000, i % 100, i / 7.0, i % 100, i % 12 + 1, i % 28 + 1, i % 12 + 1,
        i % 28 + 1, i % 60, (i / 60) % 60, i % 1000000, i % 100000);
    return buf;
}

void WriteScripts(const std::string& dir, long rows) {
    std::ofstream db2(dir + "/db2.sql"), lite(dir + "/lite.sql");
    db2 << "CREATE TABLE bench (id INTEGER NOT NULL, big BIGINT, name VARCHAR(40), amount DECIMAL(12,2), "
           "ratio DOUBLE, day DATE, stamp TIMESTAMP, code CHAR(10));\n";
    lite << "PRAGMA journal_mode = WAL;\nPRAGMA synchronous = NORMAL;\n"
            "CREATE TABLE bench (id INT NOT NULL, big INT, name TEXT, amount NUMERIC, ratio REAL, day TEXT, "
            "stamp TEXT, code TEXT);\nBEGIN;\n";
    for (long i = 0; i < rows; ++i) {
        std::string row = Row(i);
        db2 << row;
        lite << row;
    }
    lite << "COMMIT;\n";
}

struct TRun {
    double Cpu, Wall;
};

// CPU seconds (user + system) of the children that ended during the command.
double ChildCpu() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

TRun Run(const std::string& command) {
    double cpu = ChildCpu();
    auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
    return {ChildCpu() - cpu,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

}  // namespace

int main(int argc, char** argv) {
    long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    std::string folder = argc > 2 ? argv[2] : "/tmp";
    std::string dir = folder + "/db2embed-script-XXXXXX";
    if (!mkdtemp(dir.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    std::string bin = BinaryFolder();
    WriteScripts(dir, rows);
    TRun lite = Run("sqlite3 '" + dir + "/lite.db' < '" + dir + "/lite.sql' > /dev/null");
    // The database is made before the timed run, which then only fills it.
    std::string db2embed = "MARROWGATE_PASSWORD=bench '" + bin + "/db2embed' ";
    if (std::system((db2embed + "create database '" + dir + "/db2.db' > /dev/null").c_str()) != 0) return 1;
    TRun db2 = Run(db2embed + "+c -f '" + dir + "/db2.sql' '" + dir + "/db2.db' > /dev/null");
    std::printf("rows: %ld\n", rows);
    std::printf("sqlite3:        %6.2f s CPU (%6.2f s wall)\n", lite.Cpu, lite.Wall);
    std::printf("db2embed -f:    %6.2f s CPU (%6.2f s wall)\n", db2.Cpu, db2.Wall);
    std::printf("ratio (db2embed / sqlite3): %.2f CPU, %.2f wall\n", db2.Cpu / lite.Cpu,
                db2.Wall / lite.Wall);
    std::string cleanup = "rm -rf '" + dir + "'";
    return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
