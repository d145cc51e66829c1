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

// indexTestV2000.mdb: Table1 refers to Table2 by otherfk1 (cascade delete, no cascade update) and
// to Table3 by otherfk2 (cascade update, no cascade delete).
//   Table1 (id, otherfk1, otherfk2): 0,0,10  1,1,11  2,1,11  3,2,13
//   Table2 ids 0 1 2; Table3 ids 10 11 12 13
namespace {

using TRelatedRows = std::map<std::string, std::vector<std::string>>;

// id:otherfk1:otherfk2 of Table1 and the ids of Table2 and Table3.
TRelatedRows RelatedRows(const std::vector<std::vector<std::string>>& t1, const std::vector<std::vector<std::string>>& t2,
                         const std::vector<std::vector<std::string>>& t3) {
    TRelatedRows out = {{"Table1", {}}, {"Table2", {}}, {"Table3", {}}};
    for (const auto& r : t1) out["Table1"].push_back(r.at(0) + ":" + r.at(1) + ":" + r.at(2));
    for (const auto& r : t2) out["Table2"].push_back(r.at(0));
    for (const auto& r : t3) out["Table3"].push_back(r.at(0));
    for (auto& [table, rows] : out) std::sort(rows.begin(), rows.end());
    return out;
}

TRelatedRows RelatedRowsByLibmdb(const std::string& file) {
    return RelatedRows(MdbExport(file, "Table1"), MdbExport(file, "Table2"), MdbExport(file, "Table3"));
}

TRelatedRows RelatedRowsByMdbReader(const std::string& file) {
    TMdbReaderDump d = MdbReaderDump(file);
    return RelatedRows(d.Tables.at("Table1").Rows, d.Tables.at("Table2").Rows, d.Tables.at("Table3").Rows);
}

std::int64_t Id(const TJetRow& r) { return std::get<std::int64_t>(r[0]); }

struct TRelationshipCase {
    const char* What;
    std::function<void(TJetDatabase&)> Run;
    const char* Error;  // empty: runs
    TRelatedRows Expected;  // after the statement; the fixture's rows when it fails
};

const TRelatedRows FixtureRows = {{"Table1", {"0:0:10", "1:1:11", "2:1:11", "3:2:13"}},
                                  {"Table2", {"0", "1", "2"}},
                                  {"Table3", {"10", "11", "12", "13"}}};

TRelatedRows With(std::vector<std::string> t1, std::vector<std::string> t2, std::vector<std::string> t3) {
    return {{"Table1", t1}, {"Table2", t2}, {"Table3", t3}};
}

const char* const RelatedRecords = "The record cannot be deleted or changed because table 'Table1' includes related records.";

}  // namespace

TEST(JetAccessMadeRelationships, AreEnforcedAsAccessDoes) {
    const TJetValue null;
    const TRelationshipCase cases[] = {
        {"restrict delete", [](TJetDatabase& db) { db.Delete("Table3", [](const TJetRow& r) { return Id(r) == 11; }); },
         RelatedRecords, FixtureRows},
        {"delete of an unreferenced row", [](TJetDatabase& db) { db.Delete("Table3", [](const TJetRow& r) { return Id(r) == 12; }); },
         "", With({"0:0:10", "1:1:11", "2:1:11", "3:2:13"}, {"0", "1", "2"}, {"10", "11", "13"})},
        {"cascade delete", [](TJetDatabase& db) { EXPECT_EQ(db.Delete("Table2", [](const TJetRow& r) { return Id(r) == 1; }), 1u); },
         "", With({"0:0:10", "3:2:13"}, {"0", "2"}, {"10", "11", "12", "13"})},
        {"cascade delete of every parent", [](TJetDatabase& db) { db.Delete("Table2", [](const TJetRow&) { return true; }); },
         "", With({}, {}, {"10", "11", "12", "13"})},
        {"restrict update", [](TJetDatabase& db) { db.Update("Table2", [](TJetRow& r) { return Id(r) == 2 && (r[0] = std::int64_t{7}, true); }); },
         RelatedRecords, FixtureRows},
        {"cascade update", [](TJetDatabase& db) { EXPECT_EQ(db.Update("Table3", [](TJetRow& r) { return Id(r) == 11 && (r[0] = std::int64_t{21}, true); }), 1u); },
         "", With({"0:0:10", "1:1:21", "2:1:21", "3:2:13"}, {"0", "1", "2"}, {"10", "12", "13", "21"})},
        {"cascade update of every parent", [](TJetDatabase& db) { db.Update("Table3", [](TJetRow& r) { return r[0] = Id(r) + 100, true; }); },
         "", With({"0:0:110", "1:1:111", "2:1:111", "3:2:113"}, {"0", "1", "2"}, {"110", "111", "112", "113"})},
        {"insert without a parent", [null](TJetDatabase& db) { db.Insert("Table1", {"id", "otherfk1", "otherfk2"}, {std::int64_t{9}, std::int64_t{5}, null}); },
         "You cannot add or change a record because a related record is required in table 'Table2'.", FixtureRows},
        {"insert with parents", [](TJetDatabase& db) { db.Insert("Table1", {"id", "otherfk1", "otherfk2"}, {std::int64_t{9}, std::int64_t{2}, std::int64_t{12}}); },
         "", With({"0:0:10", "1:1:11", "2:1:11", "3:2:13", "9:2:12"}, {"0", "1", "2"}, {"10", "11", "12", "13"})},
        {"insert with NULL foreign keys", [null](TJetDatabase& db) { db.Insert("Table1", {"id", "otherfk1", "otherfk2"}, {std::int64_t{9}, null, null}); },
         "", With({"0:0:10", "1:1:11", "2:1:11", "3:2:13", "9:NULL:NULL"}, {"0", "1", "2"}, {"10", "11", "12", "13"})},
        {"foreign key changed to a missing parent", [](TJetDatabase& db) { db.Update("Table1", [](TJetRow& r) { return Id(r) == 0 && (r[2] = std::int64_t{99}, true); }); },
         "You cannot add or change a record because a related record is required in table 'Table3'.", FixtureRows},
        {"foreign key changed to another parent", [](TJetDatabase& db) { db.Update("Table1", [](TJetRow& r) { return Id(r) == 0 && (r[1] = std::int64_t{2}, true); }); },
         "", With({"0:2:10", "1:1:11", "2:1:11", "3:2:13"}, {"0", "1", "2"}, {"10", "11", "12", "13"})},
        {"default 0 of a foreign key", [](TJetDatabase& db) { db.Insert("Table1", {"id", "otherfk1"}, {std::int64_t{9}, std::int64_t{2}}); },
         "You cannot add or change a record because a related record is required in table 'Table3'.", FixtureRows},
        {"parent and child in one transaction", [](TJetDatabase& db) {
             db.BeginTransaction();
             db.Insert("Table2", {"id"}, {std::int64_t{5}});
             db.Insert("Table1", {"id", "otherfk1", "otherfk2"}, {std::int64_t{9}, std::int64_t{5}, TJetValue{}});
             db.Delete("Table1", [](const TJetRow& r) { return Id(r) == 3; });
             db.Delete("Table3", [](const TJetRow& r) { return Id(r) == 13; });
             db.Commit();
         },
         "", With({"0:0:10", "1:1:11", "2:1:11", "9:5:NULL"}, {"0", "1", "2", "5"}, {"10", "11", "12"})},
        {"drop of a related table", [](TJetDatabase& db) { db.DropTable("Table3"); },
         "Cannot drop table 'Table3': it takes part in one or more relationships", FixtureRows},
    };
    for (const TRelationshipCase& c : cases) {
        SCOPED_TRACE(c.What);
        TTempDir dir;
        const std::string file = dir.File("index.mdb");
        std::filesystem::copy_file(FixturePath("access/access-made/V2000/indexTestV2000.mdb"), file);
        std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
        {
            auto db = TJetDatabase::Open(file);
            EXPECT_EQ(ErrorOf([&] { c.Run(*db); }), *c.Error ? c.Error : "(no error)");
        }
        EXPECT_EQ(RelatedRowsByLibmdb(file), c.Expected);
        if (NodeAvailable()) {
            EXPECT_EQ(RelatedRowsByMdbReader(file), c.Expected);
        }
    }
}

// Attachment and multi-valued columns keep their values in hidden tables the writer does not
// maintain: tables with them are refused by name, and new tables beside them leave every table,
// hidden ones included, as it was.
TEST(JetAccessMadeComplexData, TablesWithComplexColumnsAreRefusedAndTheRestIsWritable) {
    TTempDir dir;
    const std::string file = dir.File("complex.accdb");
    std::filesystem::copy_file(FixturePath("access/access-made/V2007/complexDataTestV2007.accdb"), file);
    std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    const TSnapshot before = Snapshot(file);
    std::vector<std::string> hidden;
    for (const std::string& t : MdbTables(file, true))
        if (t.rfind("f_", 0) == 0) hidden.push_back(t);
    ASSERT_EQ(hidden.size(), 4u);
    std::map<std::string, std::vector<std::vector<std::string>>> hiddenBefore;
    for (const std::string& t : hidden) hiddenBefore[t] = MdbExport(file, t);
    {
        auto db = TJetDatabase::Open(file);
        const std::function<void()> refused[] = {
            [&] { db->Insert("Table1", {"id"}, {std::string("row5")}); },
            [&] { db->Update("Table1", [](TJetRow&) { return true; }); },
            [&] { db->Delete("Table1", [](const TJetRow&) { return true; }); },
            [&] { db->CreateIndex("Table1", JetIndex("ById", "id")); },
            [&] { db->DropTable("Table1"); },
        };
        for (const auto& run : refused)
            EXPECT_EQ(ErrorOf(run), "Cannot write table 'Table1': it has attachment or multi-valued columns, which this "
                                    "writer cannot write");
        db->CreateTable({"Added", {JetColumn("Id", T::Long), JetColumn("Name", T::Text, 50)}, {JetIndex("ById", "Id", true)}});
        for (std::int64_t i = 0; i < 50; ++i) db->Insert("Added", {"Id", "Name"}, {i, "name " + std::to_string(i)});
    }
    const TSnapshot after = Snapshot(file);
    for (const std::string& t : before.Tables) EXPECT_EQ(after.Rows.at(t), before.Rows.at(t)) << t;
    for (const std::string& t : hidden) EXPECT_EQ(MdbExport(file, t), hiddenBefore.at(t)) << t;
    EXPECT_EQ(after.Rows.at("Added").size(), 50u);
    if (NodeAvailable()) {
        for (const auto& [name, table] : before.Dump.Tables) EXPECT_EQ(after.Dump.Tables.at(name).Rows, table.Rows) << name;
        EXPECT_EQ(after.Dump.Tables.at("Added").Rows.size(), 50u);
    }
}

// Files of Access 2010 and later carry format changes the writer does not know: refused whole,
// left as they were.
TEST(JetAccessMadeComplexData, FilesOfLaterAccessVersionsAreRefused) {
    for (const char* fixture : {"V2010/test.accdb", "access-made/V2010/complexDataTestV2010.accdb",
                                "access-made/V2019/extDateTestV2019.accdb", "V2016/bigint.accdb"}) {
        TTempDir dir;
        const std::string file = dir.File("later.accdb");
        std::filesystem::copy_file(FixturePath(std::string("access/") + fixture), file);
        std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
        const auto size = std::filesystem::file_size(file);
        EXPECT_EQ(ErrorOf([&] { TJetDatabase::Open(file); }),
                  "Only Access 2000-2003 (.mdb) and Access 2007 (.accdb) files can be written")
            << fixture;
        EXPECT_EQ(std::filesystem::file_size(file), size);
        EXPECT_FALSE(std::filesystem::exists(file + "-journal"));
    }
}
