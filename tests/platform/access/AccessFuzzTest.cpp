#include <gtest/gtest.h>

#include <random>

#include "platform/dal/DalTestSupport.h"
#include "platform/dal/UUniMetaData.h"

namespace {

// Opens the file and reads every row of every table; a damaged file may fail, but only with an
// EUniError (anything else, a crash or a hang fails the test).
void ReadEverything(const std::string& path) {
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
                for (long n = 0; !q.Eof(); q.Next()) ASSERT_LT(++n, 100000) << "endless table " << table;
                TUniMetaData columns(&c);
                columns.MetaDataKind = "IndexColumns";
                columns.Restrictions["TABLE_NAME"] = table;
                columns.Open();
            } catch (const EUniError&) {
            }
        }
    } catch (const EUniError&) {
    }
}

}  // namespace

// Truncated and bit-flipped copies of real files, a few hundred in all, with a fixed seed.
TEST(AccessFuzz, DamagedCopiesFailCleanly) {
    RegisterAccessProvider();
    TTempDir dir;
    std::mt19937 random(20261213);
    for (const char* fixture : {"V1997/test.mdb", "V2000/numeric.mdb", "V2010/test.accdb", "V2016/longtext.accdb"}) {
        const std::string original = ReadFileText(FixturePath(std::string("access/") + fixture));
        const std::string path = dir.File("copy.mdb");
        for (size_t cut : {size_t{100}, size_t{4096}, size_t{3 * 4096}, original.size() / 2, original.size() - 4096,
                           original.size() - 1}) {
            SCOPED_TRACE(std::string(fixture) + " cut at " + std::to_string(cut));
            WriteFileText(path, original.substr(0, cut));
            ReadEverything(path);
        }
        for (int round = 0; round < 60; ++round) {
            std::string damaged = original;
            int flips = 1 + static_cast<int>(random() % 8);
            // Most flips land in the first pages, where the catalog and table definitions live.
            size_t span = round % 2 ? damaged.size() : std::min<size_t>(damaged.size(), 16 * 4096);
            for (int f = 0; f < flips; ++f) damaged[random() % span] ^= static_cast<char>(1 << (random() % 8));
            SCOPED_TRACE(std::string(fixture) + " round " + std::to_string(round));
            WriteFileText(path, damaged);
            ReadEverything(path);
        }
    }
}
