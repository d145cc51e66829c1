// Every table of every Access-made fixture read by the Jet reader, value by value, as the
// independent reader mdb-reader reads it (see ExpectReadsAsMdbReader); files it refuses are read
// whole and counted against mdb-export.
#include <gtest/gtest.h>

#include "AccessReaders.h"
#include "JetReadSupport.h"
#include "TestSupport.h"
#include "platform/access/jet/UJetReader.h"
#include "platform/os/UErrors.h"
#include "platform/os/UTextUtil.h"

namespace {

// Every row of every table, as many as mdb-export counts.
void ExpectRowCounts(TJetReader& reader, const std::string& file) {
    for (const std::string& name : reader.TableNames()) {
        auto rows = reader.OpenTable(name);
        std::vector<TJetField> row;
        size_t count = 0;
        while (rows->Next(row)) ++count;
        EXPECT_EQ(count, MdbExport(file, name).size()) << name;
    }
}

}  // namespace

TEST(JetReadFixtures, EveryTableReadsAsTheIndependentReaderReadsIt) {
    SKIP_WITHOUT_MDB_READER();
    for (const std::string& relative : AccessFixtureFiles()) {
        SCOPED_TRACE(relative);
        const std::string file = FixturePath("access/" + relative), password = FixturePassword(relative);
        auto reader = TJetReader::Open(file, password);
        TMdbReaderDump dump;
        try {
            dump = MdbReaderDump(file, password);
        } catch (const std::runtime_error&) {
            // mdb-reader refuses column kinds it does not know.
            ExpectRowCounts(*reader, file);
            continue;
        }
        ExpectReadsAsMdbReader(*reader, dump);
    }
}
