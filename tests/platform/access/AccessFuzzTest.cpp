#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <random>

#include "DalTestSupport.h"
#include "platform/dal/UUniMetaData.h"

namespace {

// Rows of every table of the file; a table that fails is left out (only an EUniError may fail it).
std::map<std::string, long> ReadEverything(const std::string& path) {
    std::map<std::string, long> rows;
    TUniConnection c;
    c.ProviderName = "Access";
    c.Database = path;
    try {
        c.Connect();
        TUniMetaData tables(&c);
        tables.MetaDataKind = "Tables";
        tables.Open();
        for (; !tables.Eof(); tables.Next()) {
            std::string table = tables.FieldByName("TABLE_NAME").AsString();
            try {
                TUniQuery q(&c);
                q.SetSQL("select * from [" + table + "]");
                q.Open();
                long n = 0;
                for (; !q.Eof(); q.Next())
                    if (++n > 100000) throw std::runtime_error("endless table " + table);
                rows[table] = n;
                TUniMetaData columns(&c);
                columns.MetaDataKind = "IndexColumns";
                columns.Restrictions["TABLE_NAME"] = table;
                columns.Open();
            } catch (const EUniError&) {
            }
        }
    } catch (const EUniError&) {
    }
    return rows;
}

// Reads the mutant in a child process with a time limit, so that a crash or a hang names the
// mutant instead of ending the test run. When the file was cut short, a table read whole must
// have every row of the original: a cut must never pass for a shorter table.
void ReadMutant(const std::string& path, const std::map<std::string, long>* original) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        alarm(20);
        int status = 0;
        try {
            for (const auto& [table, rows] : ReadEverything(path))
                if (original && original->count(table) && original->at(table) != rows) status = 4;
        } catch (...) {
            status = 5;
        }
        _exit(status);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status)
                                      << (WTERMSIG(status) == SIGALRM ? " (no answer within 20 s)" : "");
    EXPECT_NE(WEXITSTATUS(status), 4) << "a cut file gave part of a table with success";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "an error other than EUniError";
}

}  // namespace

// Copies of real files cut at page boundaries and inside pages, and with bits flipped (a fixed seed).
TEST(AccessFuzz, DamagedCopiesFailCleanly) {
    RegisterAccessProvider();
    TTempDir dir;
    std::mt19937 random(20261213);
    for (const char* fixture :
         {"V1997/test.mdb", "V2000/numeric.mdb", "access-made/V2000/indexTestV2000.mdb", "V2007/test.accdb",
          "V2010/test.accdb", "V2016/longtext.accdb", "access-made/V2010/complexDataTestV2010.accdb",
          "access-made/V2010/calcFieldTestV2010.accdb", "access-made/V2019/extDateTestV2019.accdb"}) {
        const std::string original = ReadFileText(FixturePath(std::string("access/") + fixture));
        const std::string path = dir.File("copy.mdb");
        WriteFileText(path, original);
        const std::map<std::string, long> rows = ReadEverything(path);
        ASSERT_FALSE(rows.empty()) << fixture;
        const size_t page = std::string(fixture).starts_with("V1997") ? 2048 : 4096;
        const size_t pages = original.size() / page;
        for (size_t cut : {size_t{100}, page, 3 * page, pages / 2 * page, (pages - 1) * page,
                           pages * 3 / 4 * page, original.size() / 2 + 7, original.size() - 1}) {
            SCOPED_TRACE(std::string(fixture) + " cut at " + std::to_string(cut));
            WriteFileText(path, original.substr(0, cut));
            ReadMutant(path, &rows);
        }
        for (int round = 0; round < 40; ++round) {
            std::string damaged = original;
            int flips = 1 + static_cast<int>(random() % 8);
            // Half the rounds flip bits in the first pages, where the catalog and table definitions live.
            size_t span = round % 2 ? damaged.size() : std::min<size_t>(damaged.size(), 16 * page);
            for (int f = 0; f < flips; ++f)
                damaged[random() % span] ^= static_cast<char>(1 << (random() % 8));
            SCOPED_TRACE(std::string(fixture) + " round " + std::to_string(round));
            WriteFileText(path, damaged);
            ReadMutant(path, nullptr);
        }
    }
}
