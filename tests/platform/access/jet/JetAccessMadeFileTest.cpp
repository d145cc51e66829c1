// Writes into copies of files Access made: every table, index and relationship the file had
// must read as before, through libmdb and mdb-reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "AccessReaders.h"
#include "JetTestTables.h"
#include "platform/access/jet/UJetDatabase.h"
#include "platform/os/UErrors.h"
#include "support/TestSupport.h"

namespace {

using T = TJetType;

// What two separate readers make of one file, taken before and after writing so the two can be
// compared table by table.
struct TSnapshot {
    std::vector<std::string> Tables;
    std::map<std::string, std::vector<std::vector<std::string>>> Rows;  // by libmdb
    TMdbReaderDump Dump;                                                // by mdb-reader
    // Empty when mdb-reader read the file.
    std::string DumpError;  // why mdb-reader could not read the file
};

// libmdb's table list decides which tables are exported. A failure of mdb-reader is kept in
// DumpError rather than thrown, since it cannot read some fixtures. ErrorOf gives "(no error)"
// when nothing throws, and that text is turned into an empty string.
TSnapshot Snapshot(const std::string& file, const std::string& password = "") {
    TSnapshot s;
    s.Tables = MdbTables(file);
    for (const std::string& t : s.Tables) s.Rows[t] = MdbExport(file, t);
    s.DumpError = ErrorOf([&] { s.Dump = MdbReaderDump(file, password); });
    if (s.DumpError == "(no error)") s.DumpError.clear();
    return s;
}

// Comparing sorted copies ignores the order a reader returns rows in, which rewriting and
// re-inserting rows can change.
std::vector<std::vector<std::string>> Sorted(std::vector<std::vector<std::string>> rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
}

// One string per index, in the definition's order, e.g. "AddedIndex: Id desc", so index lists can
// be compared as plain strings.
std::vector<std::string> IndexSummary(const TJetTableDef& def) {
    std::vector<std::string> out;
    for (const TJetIndexDef& i : def.Indexes) {
        std::string s = i.Name + ":";
        for (const TJetIndexColumn& c : i.Columns) s += " " + c.Name + (c.Ascending ? "" : " desc");
        out.push_back(s);
    }
    return out;
}

// Every Access file of the fixtures (Access made them all), relative to the fixture folder.
std::vector<std::string> AccessMadeFixtures() {
    const std::filesystem::path root = FixturePath("access");
    std::vector<std::string> files;
    // Recursive walk of the access fixtures; .mdb and .accdb files in a folder named encryption
    // are left out.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        std::string extension = entry.path().extension().string();
        if ((extension == ".mdb" || extension == ".accdb") &&
            entry.path().parent_path().filename() != "encryption")
            files.push_back(std::filesystem::relative(entry.path(), root).string());
    }
    // Sorting keeps the parameter list, and so the test names, in the same order on every run.
    std::sort(files.begin(), files.end());
    return files;
}

// Files in the Access 2000 to 2007 formats are written (later Access versions can save in the
// 2007 one); Access 97 and 2010+ formats are refused whole.
bool Writable(const std::string& fixture) {
    // The decision rests on the fixture's parent folder, plus two exact paths: V2016/bigint.accdb
    // is refused while the other V2016 files are written.
    const std::string folder = std::filesystem::path(fixture).parent_path().filename().string();
    return folder != "V1997" && folder != "V2010" && folder != "V2019" && fixture != "V2016/bigint.accdb" &&
           fixture != "V2016/empty.accdb";
}

// Tables the relationships of the file name as the "one" side (deleting a row there cascades or
// is refused; the relationship test covers that).
std::set<std::string> ParentTables(const std::string& file) {
    std::set<std::string> parents;
    // Column 6 of each MSysRelationships row is collected, except for rows whose column 4 starts
    // with MSys; rfind at position 0 is a prefix test.
    for (const auto& row : MdbExport(file, "MSysRelationships"))
        if (row.at(4).rfind("MSys", 0) != 0) parents.insert(row.at(6));
    return parents;
}

// Only tables with columns the writer does not know are refused, naming them.
const std::map<std::string, std::string> RefusedTables = {
    {"V2016/attachments.accdb:Table1",
     "Cannot write table 'Table1': column 'Attachments' holds attachments, multiple values or a memo's "
     "history, which "
     "this writer cannot write"},
    {"access-made/V2007/complexDataTestV2007.accdb:Table1",
     "Cannot write table 'Table1': columns 'VersionHistory_F5F8918F-0A3F-4DA9-AE71-184EE5012880', "
     "'multi-value-data', "
     "'attach-data' hold attachments, multiple values or a memo's history, which this writer cannot write"},
    {"access-made/V2007/unsupportedFieldsTestV2007.accdb:Test",
     "Cannot write table 'Test': column 'UnknownVar' has type code 70, which this writer cannot write"},
};

// What was written into one existing table.
struct TTableWrites {
    std::string Refusal;      // the writer's message when it refused the table
    // Stays empty when the table has no Long, Short, Byte or Double column.
    std::string IndexColumn;  // the numeric column that got a descending index; empty: none
    // Counted by Scan before any write; compared later with mdb-reader's row count.
    std::size_t Rows = 0;
};

// Rewrites every row as it is, deletes the first row and inserts it again (not in a parent
// table), and adds a descending index on its first numeric column: the rows stay the same.
TTableWrites WriteExistingTable(TJetDatabase& db, const std::string& table, bool parent) {
    TTableWrites writes;
    TJetTableDef def;
    // Describe throws for a table the writer refuses; the message is kept and no write is tried on
    // that table.
    writes.Refusal = ErrorOf([&] { def = db.Describe(table); });
    if (writes.Refusal != "(no error)") return writes;
    writes.Refusal.clear();
    // rows refers to the result's own field, so Scan's callback counts straight into it.
    std::size_t& rows = writes.Rows;
    db.Scan(table, [&](const TJetRow&) { ++rows; });
    // A callback that returns true without changing anything rewrites each row as it was; Update
    // must report exactly the scanned count.
    EXPECT_EQ(db.Update(table, [](TJetRow&) { return true; }), rows);
    // Parent tables are skipped, since deleting their rows cascades or is refused, and empty
    // tables have no row to take.
    if (!parent && rows > 0) {
        std::vector<std::string> columns;
        for (const TJetColumnDef& c : def.Columns) columns.push_back(c.Name);
        std::optional<TJetRow> first;
        // The predicate is true for the first row only: while first is empty the comma expression
        // stores the row and yields true, and every later call yields false. So exactly one row is
        // deleted, then inserted again with every column named.
        EXPECT_EQ(db.Delete(table, [&](const TJetRow& row) { return !first && (first = row, true); }), 1u);
        db.Insert(table, columns, *first);
    }
    // The first numeric column in column order gets the new index.
    for (const TJetColumnDef& c : def.Columns)
        if (c.Type == TJetType::Long || c.Type == TJetType::Short || c.Type == TJetType::Byte ||
            c.Type == TJetType::Double) {
            writes.IndexColumn = c.Name;
            break;
        }
    if (writes.IndexColumn.empty()) return writes;
    // The new index must be listed after every existing index, relationship indexes included.
    std::vector<std::string> expected = IndexSummary(def);
    expected.push_back("AddedIndex: " + writes.IndexColumn + " desc");
    TJetIndexDef added = JetIndex("AddedIndex", writes.IndexColumn);
    // JetIndex gives an ascending column; this one is made descending so the order check below can
    // tell them apart.
    added.Columns[0].Ascending = false;
    db.CreateIndex(table, added);
    EXPECT_EQ(IndexSummary(db.Describe(table)), expected) << table;
    return writes;
}

class JetAccessMadeFile : public ::testing::TestWithParam<std::string> {
  protected:
    static constexpr int ExtraTables = 40;
    void SetUp() override {
        // Fixtures whose path holds "with-password" are encrypted and opened with a password.
        if (GetParam().find("with-password") != std::string::npos) Password = "password";
        File = Dir.File(std::filesystem::path(GetParam()).filename().string());
        std::filesystem::copy_file(FixturePath("access/" + GetParam()), File);
        // Owner write is added so the writer can open the copy whatever mode the fixture file has.
        std::filesystem::permissions(File, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
    }
    // New tables (more pages for the catalogue's usage map), rows written, changed and deleted in one.
    void AddTables(TJetDatabase& db) {
        // Enough tables that the catalogue takes new pages (past page 512 in the larger files).
        for (int k = 0; k < ExtraTables; ++k)
            db.CreateTable(
                {"Extra table with a long name " + std::to_string(k), {JetColumn("Id", T::Long)}, {}});
        db.CreateTable({"Added",
                        {JetColumn("Id", T::Long), JetColumn("Name", T::Text, 50)},
                        {JetIndex("ById", "Id", true)}});
        // 300 rows go in under one transaction. The update then renames ids 0 to 99 and the delete
        // removes ids 200 to 299, leaving 200 rows for the test to count through both readers.
        db.BeginTransaction();
        for (std::int64_t i = 0; i < 300; ++i)
            db.Insert("Added", {"Id", "Name"}, {i, "name " + std::to_string(i)});
        db.Commit();
        EXPECT_EQ(db.Update("Added",
                            [](TJetRow& row) {
                                // Only ids under 100 are changed; the comma expression assigns the
                                // new name and then yields true.
                                return std::get<std::int64_t>(row[0]) < 100 && (row[1] = "changed", true);
                            }),
                  100u);
        EXPECT_EQ(
            db.Delete("Added", [](const TJetRow& row) { return std::get<std::int64_t>(row[0]) >= 200; }),
            100u);
    }
    // The expected sorted table list: the old tables plus Added and the 40 extra ones.
    std::vector<std::string> TablesAfter(std::vector<std::string> tables) const {
        tables.push_back("Added");
        for (int k = 0; k < ExtraTables; ++k)
            tables.push_back("Extra table with a long name " + std::to_string(k));
        std::sort(tables.begin(), tables.end());
        return tables;
    }
    TTempDir Dir;
    std::string File;
    std::string Password;
};

}  // namespace

// Writes into an existing table (every row rewritten, one deleted and inserted again, a new
// index beside its relationship indexes), new tables and rows leave every table with the rows it
// had, read by libmdb and mdb-reader; files of other versions are refused and left as they were.
TEST_P(JetAccessMadeFile, WritesKeepEveryTableReadable) {
    SKIP_WITHOUT_MDB_READER();
    // For formats that cannot be written, Open must throw before touching anything: the bytes stay
    // the same and no -journal file appears beside the copy.
    if (!Writable(GetParam())) {
        const std::string bytes = ReadFileText(File);
        EXPECT_EQ(ErrorOf([&] { TJetDatabase::Open(File, Password); }),
                  "Only Access 2000-2003 (.mdb) and Access 2007 (.accdb) files can be written");
        EXPECT_EQ(ReadFileText(File), bytes);
        EXPECT_FALSE(std::filesystem::exists(File + "-journal"));
        return;
    }
    // Both the snapshot and the parent tables are read from the untouched copy, before the writer
    // opens it.
    const TSnapshot before = Snapshot(File, Password);
    const std::set<std::string> parents = ParentTables(File);
    std::map<std::string, TTableWrites> written;
    {
        // The block ends the database's lifetime before the second snapshot reads the file.
        auto db = TJetDatabase::Open(File, Password);
        AddTables(*db);
        for (const std::string& t : before.Tables)
            written[t] = WriteExistingTable(*db, t, parents.count(t) > 0);
    }
    const TSnapshot after = Snapshot(File, Password);
    std::vector<std::string> afterTables = after.Tables;
    std::sort(afterTables.begin(), afterTables.end());
    EXPECT_EQ(afterTables, TablesAfter(before.Tables));
    for (const std::string& t : before.Tables)
        EXPECT_EQ(Sorted(after.Rows.at(t)), Sorted(before.Rows.at(t))) << t;
    EXPECT_EQ(after.Rows.at("Added").size(), 200u);

    for (const auto& [table, writes] : written) {
        // The key is the fixture path and the table name; any table not listed in RefusedTables
        // must be written with no refusal.
        auto refused = RefusedTables.find(GetParam() + ":" + table);
        EXPECT_EQ(writes.Refusal, refused == RefusedTables.end() ? "" : refused->second);
        if (!writes.Refusal.empty()) continue;
        // The writer sees every row (V2016/longtext.accdb holds a row Access moved to another page).
        if (auto dumped = before.Dump.Tables.find(table); dumped != before.Dump.Tables.end())
            EXPECT_EQ(writes.Rows, dumped->second.Rows.size()) << table;
        if (writes.IndexColumn.empty()) continue;
        // libmdb walks the new index in descending order of its column.
        std::vector<std::string> order;
        std::string unmapped =
            ErrorOf([&] { order = IndexOrder(File, table, "AddedIndex", writes.IndexColumn); });
        // When libmdb cannot map the added index there is no order to check for that table.
        if (unmapped == "libmdb cannot map index AddedIndex") continue;
        std::vector<double> numbers;
        for (const std::string& v : order) {
            ASSERT_NE(v, "<unreadable row>") << table;
            // An empty value is NULL and counts as -1e300, the lowest value, so in a descending
            // walk NULLs must come last.
            numbers.push_back(v.empty() ? -1e300 : std::stod(v));  // NULL
        }
        EXPECT_EQ(numbers.size(), writes.Rows) << table;
        // Reverse iterators turn is_sorted's ascending test into a descending one.
        EXPECT_TRUE(std::is_sorted(numbers.rbegin(), numbers.rend())) << table << " not descending";
    }

    // mdb-reader does not read every column kind of every file (unsupportedFieldsTest).
    if (before.DumpError.empty()) {
        // A file mdb-reader could read before must still read after: every old table with the same
        // rows, and Added with its 200.
        ASSERT_EQ(after.DumpError, "");
        for (const auto& [name, table] : before.Dump.Tables) {
            ASSERT_TRUE(after.Dump.Tables.count(name)) << name;
            EXPECT_EQ(Sorted(after.Dump.Tables.at(name).Rows), Sorted(table.Rows)) << name;
        }
        EXPECT_EQ(after.Dump.Tables.at("Added").Rows.size(), 200u);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, JetAccessMadeFile, ::testing::ValuesIn(AccessMadeFixtures()),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so every
                             // other character becomes '_', e.g. V2000/test.mdb gives
                             // V2000_test_mdb.
                             std::string name = info.param;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// indexTestV2000.mdb: Table1 refers to Table2 by otherfk1 (cascade delete, no cascade update) and
// to Table3 by otherfk2 (cascade update, no cascade delete).
//   Table1 (id, otherfk1, otherfk2): 0,0,10  1,1,11  2,1,11  3,2,13
//   Table2 ids 0 1 2; Table3 ids 10 11 12 13
namespace {

using TRelatedRows = std::map<std::string, std::vector<std::string>>;

// id:otherfk1:otherfk2 of Table1 and the ids of Table2 and Table3.
TRelatedRows RelatedRows(const std::vector<std::vector<std::string>>& t1,
                         const std::vector<std::vector<std::string>>& t2,
                         const std::vector<std::vector<std::string>>& t3) {
    // All three keys exist even when a table ends up empty; each list is sorted so reader order
    // does not matter.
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

// std::get throws if the first column does not hold an int64.
std::int64_t Id(const TJetRow& r) {
    return std::get<std::int64_t>(r[0]);
}

struct TRelationshipCase {
    const char* What;
    std::function<void(TJetDatabase&)> Run;
    const char* Error;      // empty: runs
    // Failing cases expect FixtureRows, since a refused statement must leave every table as it
    // was.
    TRelatedRows Expected;  // after the statement; the fixture's rows when it fails
};

const TRelatedRows FixtureRows = {{"Table1", {"0:0:10", "1:1:11", "2:1:11", "3:2:13"}},
                                  {"Table2", {"0", "1", "2"}},
                                  {"Table3", {"10", "11", "12", "13"}}};

TRelatedRows With(std::vector<std::string> t1, std::vector<std::string> t2, std::vector<std::string> t3) {
    return {{"Table1", t1}, {"Table2", t2}, {"Table3", t3}};
}

const char* const RelatedRecords =
    "The record cannot be deleted or changed because table 'Table1' includes related records.";

}  // namespace

TEST(JetAccessMadeRelationships, AreEnforcedAsAccessDoes) {
    SKIP_WITHOUT_MDB_READER();
    // A default-constructed TJetValue is the NULL value.
    const TJetValue null;
    const TRelationshipCase cases[] = {
        {"restrict delete",
         [](TJetDatabase& db) { db.Delete("Table3", [](const TJetRow& r) { return Id(r) == 11; }); },
         RelatedRecords, FixtureRows},
        {"delete of an unreferenced row",
         [](TJetDatabase& db) { db.Delete("Table3", [](const TJetRow& r) { return Id(r) == 12; }); }, "",
         With({"0:0:10", "1:1:11", "2:1:11", "3:2:13"}, {"0", "1", "2"}, {"10", "11", "13"})},
        {"cascade delete",
         [](TJetDatabase& db) {
             // Table1 rows 1 and 2 refer to Table2 id 1 by otherfk1, which cascades deletes, so
             // they go too; the count covers only the one Table2 row.
             EXPECT_EQ(db.Delete("Table2", [](const TJetRow& r) { return Id(r) == 1; }), 1u);
         },
         "", With({"0:0:10", "3:2:13"}, {"0", "2"}, {"10", "11", "12", "13"})},
        {"cascade delete of every parent",
         [](TJetDatabase& db) { db.Delete("Table2", [](const TJetRow&) { return true; }); }, "",
         With({}, {}, {"10", "11", "12", "13"})},
        {"restrict update",
         [](TJetDatabase& db) {
             // The Table2 relationship does not cascade updates, and Table1 row 3 refers to id 2,
             // so changing it to 7 is refused.
             db.Update("Table2", [](TJetRow& r) { return Id(r) == 2 && (r[0] = std::int64_t{7}, true); });
         },
         RelatedRecords, FixtureRows},
        {"cascade update",
         [](TJetDatabase& db) {
             // otherfk2 cascades updates, so Table1 rows 1 and 2 follow 11 to 21.
             EXPECT_EQ(db.Update("Table3",
                                 [](TJetRow& r) { return Id(r) == 11 && (r[0] = std::int64_t{21}, true); }),
                       1u);
         },
         "", With({"0:0:10", "1:1:21", "2:1:21", "3:2:13"}, {"0", "1", "2"}, {"10", "12", "13", "21"})},
        {"cascade update of every parent",
         [](TJetDatabase& db) { db.Update("Table3", [](TJetRow& r) { return r[0] = Id(r) + 100, true; }); },
         "",
         With({"0:0:110", "1:1:111", "2:1:111", "3:2:113"}, {"0", "1", "2"}, {"110", "111", "112", "113"})},
        {"insert without a parent",
         [null](TJetDatabase& db) {
             // otherfk1 5 has no Table2 row; the NULL otherfk2 needs no parent, so the message
             // names Table2.
             db.Insert("Table1", {"id", "otherfk1", "otherfk2"}, {std::int64_t{9}, std::int64_t{5}, null});
         },
         "You cannot add or change a record because a related record is required in table 'Table2'.",
         FixtureRows},
        {"insert with parents",
         [](TJetDatabase& db) {
             db.Insert("Table1", {"id", "otherfk1", "otherfk2"},
                       {std::int64_t{9}, std::int64_t{2}, std::int64_t{12}});
         },
         "",
         With({"0:0:10", "1:1:11", "2:1:11", "3:2:13", "9:2:12"}, {"0", "1", "2"}, {"10", "11", "12", "13"})},
        {"insert with NULL foreign keys",
         [null](TJetDatabase& db) {
             db.Insert("Table1", {"id", "otherfk1", "otherfk2"}, {std::int64_t{9}, null, null});
         },
         "",
         With({"0:0:10", "1:1:11", "2:1:11", "3:2:13", "9:NULL:NULL"}, {"0", "1", "2"},
              {"10", "11", "12", "13"})},
        {"foreign key changed to a missing parent",
         [](TJetDatabase& db) {
             // 99 is no Table3 id, so the change is refused.
             db.Update("Table1", [](TJetRow& r) { return Id(r) == 0 && (r[2] = std::int64_t{99}, true); });
         },
         "You cannot add or change a record because a related record is required in table 'Table3'.",
         FixtureRows},
        {"foreign key changed to another parent",
         [](TJetDatabase& db) {
             db.Update("Table1", [](TJetRow& r) { return Id(r) == 0 && (r[1] = std::int64_t{2}, true); });
         },
         "", With({"0:2:10", "1:1:11", "2:1:11", "3:2:13"}, {"0", "1", "2"}, {"10", "11", "12", "13"})},
        {"default 0 of a foreign key",
         [](TJetDatabase& db) {
             // otherfk2 is left out and takes 0, which no Table3 row has, so the insert is refused
             // naming Table3.
             db.Insert("Table1", {"id", "otherfk1"}, {std::int64_t{9}, std::int64_t{2}});
         },
         "You cannot add or change a record because a related record is required in table 'Table3'.",
         FixtureRows},
        {"parent and child in one transaction",
         [](TJetDatabase& db) {
             // Inside one transaction the new child may refer to parent 5 inserted just before it.
             // Deleting Table1 row 3 first frees Table3 id 13, so its delete passes the restrict
             // rule.
             db.BeginTransaction();
             db.Insert("Table2", {"id"}, {std::int64_t{5}});
             db.Insert("Table1", {"id", "otherfk1", "otherfk2"},
                       {std::int64_t{9}, std::int64_t{5}, TJetValue{}});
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
        // Each case gets its own fresh copy, so no case sees another's writes.
        const std::string file = dir.File("index.mdb");
        std::filesystem::copy_file(FixturePath("access/access-made/V2000/indexTestV2000.mdb"), file);
        std::filesystem::permissions(file, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
        {
            auto db = TJetDatabase::Open(file);
            // *c.Error is false for an empty string, and then the call must not throw at all.
            EXPECT_EQ(ErrorOf([&] { c.Run(*db); }), *c.Error ? c.Error : "(no error)");
        }
        EXPECT_EQ(RelatedRowsByLibmdb(file), c.Expected);
        EXPECT_EQ(RelatedRowsByMdbReader(file), c.Expected);
    }
}

// Attachment and multi-valued columns keep their values in hidden tables the writer does not
// maintain: tables with them are refused by name, and new tables beside them leave every table,
// hidden ones included, as it was.
TEST(JetAccessMadeComplexData, TablesWithComplexColumnsAreRefusedAndTheRestIsWritable) {
    SKIP_WITHOUT_MDB_READER();
    TTempDir dir;
    const std::string file = dir.File("complex.accdb");
    std::filesystem::copy_file(FixturePath("access/access-made/V2007/complexDataTestV2007.accdb"), file);
    std::filesystem::permissions(file, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    const TSnapshot before = Snapshot(file);
    std::vector<std::string> hidden;
    // Passing true also lists hidden tables; the four whose names start with f_ are taken as the
    // complex columns' value tables.
    for (const std::string& t : MdbTables(file, true))
        if (t.rfind("f_", 0) == 0) hidden.push_back(t);
    ASSERT_EQ(hidden.size(), 4u);
    std::map<std::string, std::vector<std::vector<std::string>>> hiddenBefore;
    for (const std::string& t : hidden) hiddenBefore[t] = MdbExport(file, t);
    {
        auto db = TJetDatabase::Open(file);
        // Insert, update, delete, index creation and drop on Table1 must each be refused with the
        // same message naming all three columns.
        const std::function<void()> refused[] = {
            [&] { db->Insert("Table1", {"id"}, {std::string("row5")}); },
            [&] { db->Update("Table1", [](TJetRow&) { return true; }); },
            [&] { db->Delete("Table1", [](const TJetRow&) { return true; }); },
            [&] { db->CreateIndex("Table1", JetIndex("ById", "id")); },
            [&] { db->DropTable("Table1"); },
        };
        for (const auto& run : refused)
            EXPECT_EQ(ErrorOf(run),
                      "Cannot write table 'Table1': columns 'VersionHistory_F5F8918F-0A3F-4DA9-AE71-"
                      "184EE5012880', 'multi-value-data', 'attach-data' hold attachments, multiple values "
                      "or a memo's history, which this writer cannot write");
        db->CreateTable({"Added",
                         {JetColumn("Id", T::Long), JetColumn("Name", T::Text, 50)},
                         {JetIndex("ById", "Id", true)}});
        for (std::int64_t i = 0; i < 50; ++i)
            db->Insert("Added", {"Id", "Name"}, {i, "name " + std::to_string(i)});
    }
    const TSnapshot after = Snapshot(file);
    // Only new tables were written, so here even the order of each old table's rows must stay the
    // same.
    for (const std::string& t : before.Tables) EXPECT_EQ(after.Rows.at(t), before.Rows.at(t)) << t;
    for (const std::string& t : hidden) EXPECT_EQ(MdbExport(file, t), hiddenBefore.at(t)) << t;
    EXPECT_EQ(after.Rows.at("Added").size(), 50u);
    // Every table mdb-reader read before must read the same after, in the same order.
    for (const auto& [name, table] : before.Dump.Tables)
        EXPECT_EQ(after.Dump.Tables.at(name).Rows, table.Rows) << name;
    EXPECT_EQ(after.Dump.Tables.at("Added").Rows.size(), 50u);
}
