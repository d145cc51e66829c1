// Writes into copies of files Access made: every table, index and relationship the file had
// must read as before, through libmdb and mdb-reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "JetReaders.h"
#include "JetTestTables.h"
#include "platform/access/jet/UJetDatabase.h"
#include "platform/os/UErrors.h"
#include "support/TestSupport.h"

namespace {

using T = TJetType;

struct TSnapshot {
    std::vector<std::string> Tables;
    std::map<std::string, std::vector<std::vector<std::string>>> Rows;  // by libmdb
    TMdbReaderDump Dump;                                                // by mdb-reader
};

TSnapshot Snapshot(const std::string& file) {
    TSnapshot s;
    s.Tables = MdbTables(file);
    for (const std::string& t : s.Tables) s.Rows[t] = MdbExport(file, t);
    if (NodeAvailable()) s.Dump = MdbReaderDump(file);
    return s;
}

std::vector<std::string> IndexSummary(const TJetTableDef& def) {
    std::vector<std::string> out;
    for (const TJetIndexDef& i : def.Indexes) {
        std::string s = i.Name + ":";
        for (const TJetIndexColumn& c : i.Columns) s += " " + c.Name + (c.Ascending ? "" : " desc");
        out.push_back(s);
    }
    return out;
}

// A fixture and the Long column of one of its tables that gets a new index.
struct TAccessMadeCase {
    const char* Fixture;
    const char* Table;
    const char* Column;
};

void PrintTo(const TAccessMadeCase& c, std::ostream* out) { *out << c.Fixture; }

class JetAccessMadeFile : public ::testing::TestWithParam<TAccessMadeCase> {
  protected:
    static constexpr int ExtraTables = 40;
    void SetUp() override {
        File = Dir.File(std::filesystem::path(GetParam().Fixture).filename().string());
        std::filesystem::copy_file(FixturePath(std::string("access/") + GetParam().Fixture), File);
        std::filesystem::permissions(File, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
    }
    TTempDir Dir;
    std::string File;
};

}  // namespace

// New tables (more pages for the catalogue's usage map), rows written, changed and deleted in
// one of them, and an index on an existing table (beside its relationship indexes) leave every
// other table as it was.
TEST_P(JetAccessMadeFile, NewTableAndIndexKeepEverythingElse) {
    const TSnapshot before = Snapshot(File);
    ASSERT_FALSE(before.Tables.empty());
    const std::string indexed = GetParam().Table, column = GetParam().Column;
    std::vector<std::string> indexesBefore;
    {
        auto db = TJetDatabase::Open(File);
        // Enough tables that the catalogue takes new pages (past page 512 in the larger files).
        for (int k = 0; k < ExtraTables; ++k)
            db->CreateTable(
                {"Extra table with a long name " + std::to_string(k), {JetColumn("Id", T::Long)}, {}});
        db->CreateTable({"Added",
                         {JetColumn("Id", T::Long), JetColumn("Name", T::Text, 50)},
                         {JetIndex("ById", "Id", true)}});
        db->BeginTransaction();
        for (std::int64_t i = 0; i < 300; ++i)
            db->Insert("Added", {"Id", "Name"}, {i, "name " + std::to_string(i)});
        db->Commit();
        EXPECT_EQ(db->Update("Added",
                             [](TJetRow& row) {
                                 return std::get<std::int64_t>(row[0]) < 100 && (row[1] = "changed", true);
                             }),
                  100u);
        EXPECT_EQ(
            db->Delete("Added", [](const TJetRow& row) { return std::get<std::int64_t>(row[0]) >= 200; }),
            100u);
        indexesBefore = IndexSummary(db->Describe(indexed));
        TJetIndexDef added = JetIndex("AddedIndex", column);
        added.Columns[0].Ascending = false;
        db->CreateIndex(indexed, added);
        std::vector<std::string> expected = indexesBefore;
        expected.push_back("AddedIndex: " + column + " desc");
        EXPECT_EQ(IndexSummary(db->Describe(indexed)), expected);
    }
    const TSnapshot after = Snapshot(File);
    std::vector<std::string> tables = before.Tables;
    tables.push_back("Added");
    for (int k = 0; k < ExtraTables; ++k)
        tables.push_back("Extra table with a long name " + std::to_string(k));
    std::vector<std::string> afterTables = after.Tables;
    std::sort(tables.begin(), tables.end());
    std::sort(afterTables.begin(), afterTables.end());
    EXPECT_EQ(afterTables, tables);
    for (const std::string& t : before.Tables) EXPECT_EQ(after.Rows.at(t), before.Rows.at(t)) << t;
    EXPECT_EQ(after.Rows.at("Added").size(), 200u);

    // libmdb walks the new index in descending order of its column.
    std::vector<std::string> order = IndexOrder(File, indexed, "AddedIndex", column);
    std::vector<long long> numbers;
    for (const std::string& v : order) numbers.push_back(std::stoll(v));
    EXPECT_EQ(numbers.size(), before.Rows.at(indexed).size());
    EXPECT_TRUE(std::is_sorted(numbers.rbegin(), numbers.rend())) << "not descending";

    if (NodeAvailable()) {
        for (const auto& [name, table] : before.Dump.Tables) {
            ASSERT_TRUE(after.Dump.Tables.count(name)) << name;
            EXPECT_EQ(after.Dump.Tables.at(name).Rows, table.Rows) << name;
        }
        EXPECT_EQ(after.Dump.Tables.at("Added").Rows.size(), 200u);
    }
}

// Table2 of the index tests is the far side of two relationships of Table1.
INSTANTIATE_TEST_SUITE_P(
    Files, JetAccessMadeFile,
    ::testing::Values(TAccessMadeCase{"access-made/V2000/testV2000.mdb", "Table1", "E"},
                      TAccessMadeCase{"access-made/V2000/indexTestV2000.mdb", "Table2", "id"},
                      TAccessMadeCase{"V2007/test.accdb", "Table1", "E"}),
    [](const auto& info) { return std::filesystem::path(info.param.Fixture).stem().string(); });

// Table1 refers to Table2 and Table3 (by otherfk1 and otherfk2) through enforced relationships. Statements that could
// leave a row pointing nowhere are refused and change nothing; the others run.
TEST(JetAccessMadeRelationships, StatementsThatCouldBreakOneAreRefused) {
    TTempDir dir;
    const std::string file = dir.File("index.mdb");
    std::filesystem::copy_file(FixturePath("access/access-made/V2000/indexTestV2000.mdb"), file);
    std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    const TSnapshot before = Snapshot(file);
    auto db = TJetDatabase::Open(file);
    auto all = [](const TJetRow&) { return true; };
    struct TCase {
        const char* What;
        std::function<void()> Run;
    };
    const TCase refused[] = {
        {"drop Table2", [&] { db->DropTable("Table2"); }},
        {"drop Table1", [&] { db->DropTable("Table1"); }},
        {"delete from Table2", [&] { db->Delete("Table2", all); }},
        {"insert a foreign key", [&] { db->Insert("Table1", {"id", "otherfk1", "otherfk2"}, {std::int64_t{1000}, std::int64_t{1}, TJetValue{}}); }},
        {"change a referenced key", [&] { db->Update("Table2", [](TJetRow& r) { return r[0] = std::int64_t{77}, true; }); }},
        {"change a foreign key", [&] { db->Update("Table1", [](TJetRow& r) { return r[1] = std::int64_t{77}, true; }); }},
    };
    for (const TCase& c : refused) {
        std::string error = ErrorOf(c.Run);
        EXPECT_NE(error.find("takes part in an enforced relationship"), std::string::npos) << c.What << ": " << error;
    }
    db.reset();
    EXPECT_EQ(Snapshot(file).Rows, before.Rows);

    db = TJetDatabase::Open(file);
    // Access gives number columns the default 0: the foreign keys are set to NULL.
    db->Insert("Table1", {"id", "otherfk1", "otherfk2"}, {std::int64_t{1000}, TJetValue{}, TJetValue{}});
    EXPECT_EQ(db->Delete("Table1", all), before.Rows.at("Table1").size() + 1);
    db.reset();
    EXPECT_TRUE(MdbExport(file, "Table1").empty());
    EXPECT_EQ(MdbExport(file, "Table2"), before.Rows.at("Table2"));
}
