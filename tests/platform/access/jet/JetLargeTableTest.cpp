// 100,000 rows with an autonumber key, a unique text index and Memo values, then changes.
#include <gtest/gtest.h>

#include "AccessReaders.h"
#include "JetTestTables.h"
#include "platform/access/jet/UJetDatabase.h"
#include "support/TestSupport.h"

namespace {

using T = TJetType;

// Pads n to seven digits behind "C": 42 gives "C0000042" and 100000 gives "C0100000", so the codes
// sort in the same order as their numbers.
std::string CodeOf(std::int64_t n) {
    std::string digits = std::to_string(n);
    return "C" + std::string(7 - digits.size(), '0') + digits;
}

// Mostly short notes; every 1000th spans several pages.
std::string NoteOf(std::int64_t n) {
    // Every 1000th note is long: for n = 3000 it holds 9000 + 3000 % 7 = 9004 'N's. All other
    // notes are short texts such as "note 12".
    return n % 1000 == 0 ? std::string(9000 + static_cast<std::size_t>(n % 7), 'N')
                         : "note " + std::to_string(n);
}

TEST(JetLargeTable, HundredThousandRowsWithIndexesAndMemos) {
    SKIP_WITHOUT_MDB_READER();
    TTempDir dir;
    const std::string file = dir.File("large.accdb");
    const std::int64_t rows = 100000;
    {
        auto db = TJetDatabase::Create(file, TJetFormat::Ace12);
        TJetTableDef def{"Big",
                         {JetColumn("Id", T::Long), JetColumn("Code", T::Text, 20),
                          JetColumn("Amount", T::Currency), JetColumn("Note", T::Memo)},
                         {JetIndex("PrimaryKey", "Id", true, true), JetIndex("ByCode", "Code", true)}};
        // Id is an autonumber, so the inserts leave it out; the checks below assume ids 1 to
        // 100000 follow insertion order.
        def.Columns[0].AutoIncrement = true;
        db->CreateTable(def);
        // The load runs as 20 transactions of 5000 rows each.
        for (std::int64_t n = 0; n < rows; n += 5000) {
            db->BeginTransaction();
            for (std::int64_t k = n; k < n + 5000; ++k)
                db->Insert("Big", {"Code", "Amount", "Note"},
                           {CodeOf(rows - k), std::to_string(k) + ".25", NoteOf(k)});
            db->Commit();
        }
        // Changes after the load: drop every tenth row, rename some, then add more.
        db->BeginTransaction();
        // The ids divisible by ten: 10,000 of the 100,000 rows.
        EXPECT_EQ(db->Delete("Big", [](const TJetRow& r) { return std::get<std::int64_t>(r[0]) % 10 == 0; }),
                  10000u);
        // Ids ending in 5 are never divisible by ten, so all 10,000 of them survive the delete and
        // get X in place of their leading C.
        EXPECT_EQ(db->Update("Big",
                             [](TJetRow& r) {
                                 std::int64_t id = std::get<std::int64_t>(r[0]);
                                 if (id % 10 != 5) return false;
                                 r[1] = "X" + std::get<std::string>(r[1]).substr(1);
                                 return true;
                             }),
                  10000u);
        // Adds 5,000 rows with Z codes; their autonumber ids come after those of the first load.
        for (std::int64_t k = 0; k < 5000; ++k)
            db->Insert("Big", {"Code", "Amount", "Note"},
                       {"Z" + CodeOf(k).substr(1), std::string("1"), NoteOf(k)});
        db->Commit();
    }
    // 100,000 loaded, minus 10,000 deleted, plus 5,000 added.
    const std::size_t expectedRows = 95000;

    std::vector<std::vector<std::string>> exported = MdbExport(file, "Big");
    ASSERT_EQ(exported.size(), expectedRows);
    for (const auto& row : exported) {
        std::int64_t id = std::stoll(row[0]);
        // Rows from the second insert are skipped; for the others, id - 1 is the k used at insert
        // time.
        if (id > rows) continue;
        std::int64_t k = id - 1;
        ASSERT_EQ(row[1], (id % 10 == 5 ? "X" : "C") + CodeOf(rows - k).substr(1)) << id;
        ASSERT_EQ(row[3], NoteOf(k)) << id;
    }
    std::vector<std::string> ids = IndexOrder(file, "Big", "PrimaryKey", "Id");
    ASSERT_EQ(ids.size(), expectedRows);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end(), [](const std::string& a, const std::string& b) {
        return std::stoll(a) < std::stoll(b);
    }));
    std::vector<std::string> codes = IndexOrder(file, "Big", "ByCode", "Code");
    ASSERT_EQ(codes.size(), expectedRows);
    EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
    // C0000001 belonged to k = 99999, id 100000, which was deleted, so the smallest code is
    // C0000002. X codes sort between C and Z, and the last added row has the largest code.
    EXPECT_EQ(codes.front(), "C0000002");
    EXPECT_EQ(codes.back(), "Z0004999");

    TMdbReaderDump dump = MdbReaderDump(file);
    const TMdbReaderTable& t = dump.Tables.at("Big");
    ASSERT_EQ(t.Rows.size(), expectedRows);
    // Spot-checks the Note of every 997th row against mdb-export, so both readers must return rows
    // in the same order.
    for (std::size_t r = 0; r < t.Rows.size(); r += 997) EXPECT_EQ(t.Rows[r][3], exported[r][3]) << r;
}

}  // namespace
