// Tables the Jet writer fills, changes and drops, checked through libmdb and mdb-reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "AccessReaders.h"
#include "JetTestTables.h"
#include "JetTestValues.h"
#include "platform/access/jet/UJetDatabase.h"
#include "platform/os/UErrors.h"
#include "platform/os/UTextUtil.h"
#include "support/TestSupport.h"

namespace {

using T = TJetType;

// Id autonumber primary key, a non-unique index on N, wide text columns (two rows fill a page,
// so the table outgrows the in-row usage map) and a Memo of changing length.
TJetTableDef WideTable() {
    // Column positions are fixed here and used by position elsewhere: 0 Id, 1 N, 2 A, 6 Note,
    // matching Expected and the Update lambda below.
    TJetTableDef def{"Wide",
                     {JetColumn("Id", T::Long), JetColumn("N", T::Long), JetColumn("A", T::Text, 200),
                      JetColumn("B", T::Text, 200), JetColumn("C", T::Text, 200),
                      JetColumn("D", T::Text, 200), JetColumn("Note", T::Memo)},
                     {JetIndex("PrimaryKey", "Id", true, true), JetIndex("ByN", "N")}};
    // Only Id is autonumbered, so InsertWide never passes it and keys Model by the id that Insert
    // returns.
    def.Columns[0].AutoIncrement = true;
    return def;
}

// Memo lengths that cross the inline, single page and chained forms.
std::string NoteFor(std::int64_t n) {
    // The length is chosen by n modulo 9, so consecutive rows cycle through every length; n = 13
    // gives index 4, a 2000-character note.
    static const std::size_t lengths[] = {1, 10, 32, 33, 2000, 2039, 2040, 5000, 12000};
    std::size_t length = lengths[static_cast<std::size_t>(n) % 9];
    std::string s;
    // The letters start at 'a' shifted by n, so notes of equal length still differ between rows; n
    // = 1 gives the ten characters "bcdefghijk".
    for (std::size_t k = 0; k < length; ++k)
        s += static_cast<char>('a' + (n + static_cast<std::int64_t>(k)) % 26);
    return s;
}

// The parts of a Wide row that vary. B, C and D are always 200 'b', 'c' and 'd', and Id is the
// Model key.
struct TWideRow {
    std::int64_t N;
    std::string A, Note;
};

// Builds the text row every reader should show, in column order, with numbers written in decimal.
std::vector<std::string> Expected(std::int64_t id, const TWideRow& r) {
    return {std::to_string(id),    std::to_string(r.N),   r.A,   std::string(200, 'b'),
            std::string(200, 'c'), std::string(200, 'd'), r.Note};
}

class JetTableWrite : public ::testing::Test {
  protected:
    // Inserts loop indexes from..to-1 in one transaction. Since 7919 mod 1000 is 919, N repeats
    // every 1000 indexes: i = 1 and i = 1001 both give 919, so ByN gets duplicate keys.
    void InsertWide(TJetDatabase& db, std::int64_t from, std::int64_t to) {
        db.BeginTransaction();
        for (std::int64_t i = from; i < to; ++i) {
            // A holds "row " plus the index plus 150 'a', so it is unique per row and about 155
            // characters long.
            TWideRow r{(i * 7919) % 1000, "row " + std::to_string(i) + std::string(150, 'a'), NoteFor(i)};
            std::int64_t id = db.Insert(
                "Wide", {"N", "A", "B", "C", "D", "Note"},
                {r.N, r.A, std::string(200, 'b'), std::string(200, 'c'), std::string(200, 'd'), r.Note});
            // Model is a std::map keyed by id, so iterating it yields rows in ascending Id, the
            // order ModelRows and the index checks expect.
            Model[id] = r;
        }
        db.Commit();
    }

    std::vector<std::vector<std::string>> ModelRows() const {
        std::vector<std::vector<std::string>> rows;
        for (const auto& [id, r] : Model) rows.push_back(Expected(id, r));
        return rows;
    }

    // Readers may return rows in page order. Sorting on the numeric Id (stoll, so "10" comes after
    // "9") lines them up with ModelRows.
    static std::vector<std::vector<std::string>> SortedById(std::vector<std::vector<std::string>> rows) {
        std::sort(rows.begin(), rows.end(),
                  [](const auto& a, const auto& b) { return std::stoll(a.at(0)) < std::stoll(b.at(0)); });
        return rows;
    }

    // Both indexes list every row once, in key order, as libmdb walks them.
    void ExpectIndexesConsistent() {
        // PrimaryKey must yield every id exactly once, ascending, which is the iteration order of
        // Model.
        std::vector<std::string> ids = IndexOrder(File, "Wide", "PrimaryKey", "Id");
        std::vector<std::string> expectedIds;
        for (const auto& [id, r] : Model) expectedIds.push_back(std::to_string(id));
        EXPECT_EQ(ids, expectedIds);
        // Rows with equal N may appear in any id order, so only the sorted sequence of N values,
        // duplicates included, is compared.
        std::vector<std::string> ns = IndexOrder(File, "Wide", "ByN", "N");
        std::vector<std::int64_t> expectedNs, actualNs;
        for (const auto& [id, r] : Model) expectedNs.push_back(r.N);
        std::sort(expectedNs.begin(), expectedNs.end());
        for (const std::string& n : ns) actualNs.push_back(std::stoll(n));
        EXPECT_EQ(actualNs, expectedNs);
    }

    // Reports the first difference only: the rows are long.
    static void ExpectSameRows(const std::vector<std::vector<std::string>>& actual,
                               const std::vector<std::vector<std::string>>& expected,
                               const std::string& reader) {
        // ASSERT returns from this helper at the first mismatch. The reader label names the source
        // that disagreed.
        ASSERT_EQ(actual.size(), expected.size()) << reader;
        for (std::size_t r = 0; r < actual.size(); ++r) {
            ASSERT_EQ(actual[r].size(), expected[r].size()) << reader << " row " << r;
            for (std::size_t c = 0; c < actual[r].size(); ++c)
                ASSERT_EQ(actual[r][c], expected[r][c]) << reader << " row " << r << " column " << c;
        }
    }

    // The same model is checked through mdb-export, mdb-reader and the writer's own Scan, and then
    // through both indexes.
    void ExpectReadersSeeModel() {
        std::vector<std::vector<std::string>> expected = ModelRows();
        ExpectSameRows(SortedById(MdbExport(File, "Wide")), expected, "mdb-export");
        ExpectSameRows(SortedById(MdbReaderDump(File).Tables.at("Wide").Rows), expected, "mdb-reader");
        std::vector<std::vector<std::string>> own;
        auto db = TJetDatabase::Open(File);
        db->Scan("Wide", [&](const TJetRow& row) {
            std::vector<std::string> shown;
            // Every value is shown with type Long, so no double is formatted as a date. A NULL in
            // the last column, Note, is compared as an empty string.
            for (const TJetValue& v : row) shown.push_back(ShowValue(v, T::Long));
            if (shown.back() == "NULL") shown.back() = "";
            own.push_back(shown);
        });
        ExpectSameRows(SortedById(own), expected, "writer");
        ExpectIndexesConsistent();
    }

    // Dir is declared before File so that it is constructed first; File's initializer calls
    // Dir.File.
    TTempDir Dir;
    std::string File = Dir.File("wide.mdb");
    std::map<std::int64_t, TWideRow> Model;
};

// 1200 rows in one Jet4 transaction, with rows wide enough that the table spans many pages.
TEST_F(JetTableWrite, MultiPageTableWithLongValuesAndIndexes) {
    SKIP_WITHOUT_MDB_READER();
    {
        auto db = TJetDatabase::Create(File, TJetFormat::Jet4);
        db->CreateTable(WideTable());
        // The inner block ends the writer before any reader opens the file.
        InsertWide(*db, 0, 1200);
    }
    ExpectReadersSeeModel();
}

TEST_F(JetTableWrite, UpdateAndDeleteThenMoreInserts) {
    SKIP_WITHOUT_MDB_READER();
    {
        // The same workload in the Ace12 format. The first session's autonumbers run 1..400.
        auto db = TJetDatabase::Create(File, TJetFormat::Ace12);
        db->CreateTable(WideTable());
        InsertWide(*db, 0, 400);
    }
    {
        auto db = TJetDatabase::Open(File);
        // Longer text moves a row, same-size text stays in place, a new Memo replaces the old one.
        std::size_t updated = db->Update("Wide", [&](TJetRow& row) {
            std::int64_t id = std::get<std::int64_t>(row[0]);
            TWideRow& m = Model.at(id);
            switch (id % 5) {
                case 0:
                    m.A = std::string(200, 'L');
                    break;
                case 1:
                    m.A[0] = 'R';
                    break;
                case 2:
                    m.Note = NoteFor(id + 4);
                    m.N = 5000 + id;
                    break;
                default:
                    return false;
            }
            // All three changed columns are written back even when only one changed; the unchanged
            // ones get their current values from Model.
            row[1] = m.N;
            row[2] = m.A;
            row[6] = m.Note;
            return true;
        });
        // Among ids 1..400, remainders 0, 1 and 2 of id % 5 each occur 80 times, giving 240.
        EXPECT_EQ(updated, 240u);
        std::size_t deleted =
            db->Delete("Wide", [](const TJetRow& row) { return std::get<std::int64_t>(row[0]) % 3 == 0; });
        EXPECT_EQ(deleted, 133u);
        // Mirrors the delete in Model. erase returns the following iterator, so the loop never
        // advances past an erased entry.
        for (auto it = Model.begin(); it != Model.end();)
            it = it->first % 3 == 0 ? Model.erase(it) : std::next(it);
        // Loop indexes 400..499 set N, A and Note. Their ids come from the writer's autonumber
        // after the updates and deletes.
        InsertWide(*db, 400, 500);
    }
    ExpectReadersSeeModel();
    auto db = TJetDatabase::Open(File);
    // Id 2 survived the delete (2 % 3 is not 0), so an explicit Id of 2 clashes with PrimaryKey.
    EXPECT_THROW(db->Insert("Wide", {"Id", "N"}, {std::int64_t{2}, std::int64_t{0}}), EError);
}

TEST_F(JetTableWrite, UpdateAndDeleteWithoutPredicateTouchEveryRow) {
    auto db = TJetDatabase::Create(File, TJetFormat::Jet4);
    // No indexes, and S is nullable.
    db->CreateTable({"T", {JetColumn("X", T::Long), JetColumn("S", T::Text, 10)}, {}});
    // Only X is given, so each row starts with S null.
    for (std::int64_t i = 0; i < 5; ++i) db->Insert("T", {"X"}, {i});
    EXPECT_EQ(db->Update("T",
                         [](TJetRow& row) {
                             row[1] = std::string("all");
                             return true;
                         }),
              5u);
    // The fifth exported row, X = 4, shows that the update reached every row.
    EXPECT_EQ(MdbExport(File, "T").at(4), (std::vector<std::string>{"4", "all"}));
    EXPECT_EQ(db->Delete("T", [](const TJetRow&) { return true; }), 5u);
    EXPECT_TRUE(MdbExport(File, "T").empty());
    // The table is reused after being emptied. mdb-export shows the unset S as "NULL".
    db->Insert("T", {"X"}, {std::int64_t{9}});
    EXPECT_EQ(MdbExport(File, "T"), (std::vector<std::vector<std::string>>{{"9", "NULL"}}));
}

TEST_F(JetTableWrite, AutonumbersAndDefaultsSurviveReopening) {
    {
        auto db = TJetDatabase::Create(File, TJetFormat::Jet4);
        TJetTableDef def{"T",
                         {JetColumn("Id", T::Long), JetColumn("Name", T::Text, 20),
                          JetColumn("Qty", T::Short), JetColumn("Flag", T::Boolean)},
                         {}};
        def.Columns[0].AutoIncrement = true;
        // A quoted literal with a doubled quote; the third row reads it back as it's.
        def.Columns[1].DefaultValue = "'it''s'";
        def.Columns[2].DefaultValue = "7";
        def.Columns[3].DefaultValue = "True";
        db->CreateTable(def);
        // The first autonumber is 1.
        EXPECT_EQ(db->Insert("T", {"Name"}, {std::string("a")}), 1);
        // Insert returns 0 when the caller supplies Id itself. The explicit 100 still raises the
        // counter.
        EXPECT_EQ(db->Insert("T", {"Id", "Name"}, {std::int64_t{100}, std::string("b")}), 0);
    }
    auto db = TJetDatabase::Open(File);
    // After reopening, the next autonumber is 101, one past the explicit 100, so the counter
    // persists. Qty is given as an explicit null, so its default 7 is not applied, while Name and
    // Flag take theirs.
    EXPECT_EQ(db->Insert("T", {"Qty"}, {TJetValue{}}), 101);
    EXPECT_EQ(MdbExport(File, "T"),
              (std::vector<std::vector<std::string>>{
                  {"1", "a", "7", "1"}, {"100", "b", "7", "1"}, {"101", "it's", "NULL", "1"}}));
    // mdb-schema must also report the stored default for Qty.
    EXPECT_NE(RunCommand("mdb-schema --default-values " + ShellQuote(File))
                  .Output.find("[Qty]\t\t\tInteger DEFAULT 7"),
              std::string::npos);
}

TEST_F(JetTableWrite, DropTableRemovesItFromTheCatalogue) {
    SKIP_WITHOUT_MDB_READER();
    auto db = TJetDatabase::Create(File, TJetFormat::Jet4);
    db->CreateTable({"Keep", {JetColumn("X", T::Long)}, {}});
    db->CreateTable({"Gone", {JetColumn("X", T::Long)}, {JetIndex("ByX", "X")}});
    db->Insert("Gone", {"X"}, {std::int64_t{1}});
    // Table names match without regard to case, here and in TableExists below.
    db->DropTable("GONE");
    EXPECT_EQ(db->TableNames(), std::vector<std::string>{"Keep"});
    EXPECT_FALSE(db->TableExists("Gone"));
    EXPECT_TRUE(db->TableExists("keep"));
    EXPECT_EQ(MdbTables(File), std::vector<std::string>{"Keep"});
    EXPECT_EQ(MdbReaderDump(File).Tables.count("Gone"), 0u);
    // After the drop, the same name can be reused with a different column set.
    db->CreateTable({"Gone", {JetColumn("Y", T::Text, 5)}, {}});
    db->Insert("Gone", {"Y"}, {std::string("new")});
    EXPECT_EQ(MdbExport(File, "Gone"), (std::vector<std::vector<std::string>>{{"new"}}));
    EXPECT_THROW(db->DropTable("Nowhere"), EError);
    // The catalogue table itself cannot be dropped.
    EXPECT_THROW(db->DropTable("MSysObjects"), EError);
}

TEST_F(JetTableWrite, LinkedTablesAreCatalogueRowsWithTheirTarget) {
    // Runs the same checks in both formats, one file each.
    for (TJetFormat format : {TJetFormat::Jet4, TJetFormat::Ace12}) {
        std::string file = Dir.File(format == TJetFormat::Jet4 ? "links.mdb" : "links.accdb");
        auto db = TJetDatabase::Create(file, format);
        db->CreateTable({"Local", {JetColumn("X", T::Long)}, {}});
        db->CreateLink("Orders", "C:\\Data\\Back.mdb", "Orders");
        db->CreateLink("Order Lines", "C:\\Data\\Back.mdb", "Lines");
        // A link name may not match a local table, compared without case, nor an existing link.
        EXPECT_THROW(db->CreateLink("local", "C:\\Data\\Back.mdb", "Local"), EError);
        EXPECT_THROW(db->CreateLink("Orders", "C:\\Data\\Other.mdb", "Orders"), EError);
        // Links are not listed among the table names.
        EXPECT_EQ(db->TableNames(), std::vector<std::string>{"Local"});
        // Id, ParentId, Name, Type, DateCreate, DateUpdate, Owner, Flags, Database, Connect, ForeignName, ...
        std::vector<std::vector<std::string>> links;
        for (const auto& row : MdbExport(file, "MSysObjects"))
            if (row.at(3) == "6") links.push_back({row.at(0), row.at(2), row.at(8), row.at(10)});
        EXPECT_EQ(links, (std::vector<std::vector<std::string>>{
                             {"-2147483648", "Orders", "C:\\Data\\Back.mdb", "Orders"},
                             {"-2147483647", "Order Lines", "C:\\Data\\Back.mdb", "Lines"}}));
    }
}

TEST_F(JetTableWrite, CreateIndexOnFilledTable) {
    auto db = TJetDatabase::Create(File, TJetFormat::Jet4);
    db->CreateTable({"T", {JetColumn("X", T::Long), JetColumn("S", T::Text, 10)}, {}});
    // Two rows share X = 3, and S is null in all four.
    for (std::int64_t x : {5, 3, 9, 3}) db->Insert("T", {"X"}, {x});
    try {
        // Building a unique index must scan the existing rows and refuse the duplicate 3.
        db->CreateIndex("T", JetIndex("UX", "X", true));
        FAIL() << "a unique index over duplicates must fail";
    } catch (const EError& e) {
        EXPECT_NE(std::string(e.what()).find("duplicate values"), std::string::npos);
    }
    db->CreateIndex("T", JetIndex("IX", "X"));
    // The duplicates sit next to each other in key order.
    EXPECT_EQ(IndexOrder(File, "T", "IX", "X"), (std::vector<std::string>{"3", "3", "5", "9"}));
    // Only IX exists, so the failed unique index left no entry behind.
    EXPECT_EQ(db->Describe("T").Indexes.size(), 1u);
}

// 255 columns with long names and ten indexes: the definition spans several pages.
TEST_F(JetTableWrite, WideDefinitionAndTooLargeRecord) {
    SKIP_WITHOUT_MDB_READER();
    TJetTableDef def{"Many", {}, {}};
    std::vector<std::string> names, expected;
    TJetRow row;
    for (int i = 0; i < 255; ++i) {
        names.push_back("a_rather_long_column_name_number_" + std::to_string(i));
        // Even columns are Text 255 and odd columns are Long, so column i holds the text of 8
        // copies of one letter or the number i.
        def.Columns.push_back(JetColumn(names.back(), i % 2 ? T::Long : T::Text, 255));
        row.push_back(i % 2 ? TJetValue(std::int64_t{i})
                            : TJetValue(std::string(8, static_cast<char>('a' + i % 26))));
        expected.push_back(i % 2 ? std::to_string(i) : std::string(8, static_cast<char>('a' + i % 26)));
    }
    // Ten plain indexes, on the first ten columns.
    for (int k = 0; k < 10; ++k)
        def.Indexes.push_back(JetIndex("ix" + std::to_string(k), names[static_cast<std::size_t>(k)]));
    {
        auto db = TJetDatabase::Create(File, TJetFormat::Jet4);
        db->CreateTable(def);
        db->Insert("Many", names, row);
        // Nine full texts of 255 characters do not fit on a page.
        TJetRow tooLarge(names.size());
        // Even columns 0 to 16 (nine of them) get 255 characters and the other even columns get
        // empty text. The odd columns stay null.
        for (std::size_t i = 0; i < names.size(); i += 2) tooLarge[i] = std::string(i < 18 ? 255 : 0, 'x');
        try {
            db->Insert("Many", names, tooLarge);
            ADD_FAILURE() << "a row larger than a page was written";
        } catch (const EError& e) {
            // The exact message is checked, not just the exception type.
            EXPECT_STREQ(e.what(), "Record is too large.");
        }
    }
    // Only the first row exists: the oversized insert left nothing behind.
    EXPECT_EQ(MdbExport(File, "Many"), std::vector<std::vector<std::string>>{expected});
    EXPECT_EQ(MdbReaderDump(File).Tables.at("Many").Rows, std::vector<std::vector<std::string>>{expected});
    TJetTableDef back = TJetDatabase::Open(File)->Describe("Many");
    EXPECT_EQ(back.Columns.size(), 255u);
    EXPECT_EQ(back.Columns.back().Name, names.back());
    EXPECT_EQ(back.Indexes.size(), 10u);
    // Column 9 is a Long holding 9, so ix9 has the single key "9".
    EXPECT_EQ(IndexOrder(File, "Many", "ix9", names[9]), std::vector<std::string>{"9"});
}

// The writer works on files Access made: its compressed texts, default values and indexes.
TEST_F(JetTableWrite, WritesIntoAFileAccessMade) {
    // copy_file carries the source's permissions, so write access is added before the writer opens
    // the copy.
    std::filesystem::copy_file(FixturePath("access/V2000/test.mdb"), File);
    std::filesystem::permissions(File, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    {
        auto db = TJetDatabase::Open(File);
        db->Insert("Table1", {"A", "B", "I"}, {std::string("new"), std::string("row"), true});
        EXPECT_EQ(db->Update("Table1",
                             [](TJetRow& r) {
                                 if (std::get<std::string>(r[0]) != "a") return false;
                                 r[1] = std::string("longer than before");
                                 return true;
                             }),
                  1u);
        // PrimaryKey is on A, and "abcdefg" is already present.
        EXPECT_THROW(db->Insert("Table1", {"A"}, {std::string("abcdefg")}), EError);
    }
    // The numeric columns get the default 0 that Access keeps in the column properties; the longer
    // row stays in its page, which has room for it.
    EXPECT_EQ(MdbExport(File, "Table1"),
              (std::vector<std::vector<std::string>>{
                  {"abcdefg", "hijklmnop", "2", "222", "333333333", "444.555", "1974-09-21 00:00:00",
                   "3.5000", "1"},
                  {"a", "longer than before", "0", "0", "0", "0", "1981-12-12 00:00:00", "0.0000", "0"},
                  {"new", "row", "0", "0", "0", "0", "NULL", "0.0000", "1"}}));
    EXPECT_EQ(IndexOrder(File, "Table1", "PrimaryKey", "A"),
              (std::vector<std::string>{"a", "abcdefg", "new"}));
    EXPECT_EQ(IndexOrder(File, "Table1", "B", "B"),
              (std::vector<std::string>{"hijklmnop", "longer than before", "row"}));
}

}  // namespace
