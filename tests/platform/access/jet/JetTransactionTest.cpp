// A failed statement leaves the file as it was; a killed writer leaves a file libmdb opens and
// the next open rolls back to the last commit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "AccessReaders.h"
#include "JetTestTables.h"
#include "platform/access/jet/UJetDatabase.h"
#include "platform/access/jet/UJetReader.h"
#include "platform/os/UErrors.h"
#include "platform/os/UTextUtil.h"
#include "support/TestSupport.h"

namespace {

using T = TJetType;

// Id is the primary key, Name is required and at most 5 characters, and B is a Byte, so each
// failing case below can hit one rule.
TJetTableDef KeyedTable() {
    TJetTableDef def{"T",
                     {JetColumn("Id", T::Long), JetColumn("Name", T::Text, 5), JetColumn("B", T::Byte),
                      JetColumn("Note", T::Memo)},
                     {JetIndex("PrimaryKey", "Id", true, true)}};
    def.Columns[1].NotNull = true;
    return def;
}

// The whole file as one string, so two snapshots can be compared byte for byte.
std::string FileBytes(const std::string& file) {
    return ReadFileText(file);
}

// Each row of the table as "Id:Name:length of Note".
std::vector<std::string> RowsOf(TJetReader& reader, const std::string& table) {
    std::vector<std::string> rows;
    auto t = reader.OpenTable(table);
    std::vector<TJetField> row;
    // Next refills row until the table ends. Id is read from Int, and Name and Note from Data.
    while (t->Next(row))
        rows.push_back(std::to_string(row[0].Int) + ":" + row[1].Data + ":" +
                       std::to_string(row[3].Data.size()));
    return rows;
}

class JetTransaction : public ::testing::Test {
  protected:
    // Every test starts from rows 1..3 named n1..n3, each with a 9000-character Note.
    void SetUp() override {
        auto db = TJetDatabase::Create(File, TJetFormat::Jet4);
        db->CreateTable(KeyedTable());
        for (std::int64_t id : {1, 2, 3})
            db->Insert("T", {"Id", "Name", "Note"},
                       {id, std::string("n") + std::to_string(id), std::string(9000, 'm')});
    }

    static std::int64_t IdOf(const TJetRow& row) { return std::get<std::int64_t>(row[0]); }

    TTempDir Dir;
    std::string File = Dir.File("t.mdb");
};

// Message is matched as a substring of the error text.
struct TFailingStatement {
    std::string Name;
    std::function<void(TJetDatabase&)> Run;
    std::string Message;  // part of the error text
};

TEST_F(JetTransaction, FailedStatementsLeaveTheFileUnchanged) {
    const std::vector<TFailingStatement> cases = {
        {"duplicate key",
         [](TJetDatabase& db) {
             // Id 2 exists, so the insert fails on the key while it carries a 20000-character
             // Note.
             db.Insert("T", {"Id", "Name", "Note"},
                       {std::int64_t{2}, std::string("x"), std::string(20000, 'z')});
         },
         "duplicate values"},
        {"text too long",
         [](TJetDatabase& db) {
             db.Insert("T", {"Id", "Name"}, {std::int64_t{9}, std::string("toolong")});
         },
         "longer than 5 characters"},
        {"required column missing", [](TJetDatabase& db) { db.Insert("T", {"Id"}, {std::int64_t{9}}); },
         "cannot contain a Null value"},
        {"null key", [](TJetDatabase& db) { db.Insert("T", {"Name"}, {std::string("x")}); },
         "cannot contain a Null value"},
        {"unknown column", [](TJetDatabase& db) { db.Insert("T", {"Nope"}, {std::int64_t{1}}); },
         "unknown field name: 'Nope'"},
        {"byte out of range",
         [](TJetDatabase& db) {
             // 256 is one past the largest Byte.
             db.Insert("T", {"Id", "Name", "B"}, {std::int64_t{9}, std::string("x"), std::int64_t{256}});
         },
         "out of range"},
        {"existing table", [](TJetDatabase& db) { db.CreateTable(KeyedTable()); }, "already exists"},
        {"update to a duplicate key after changing other rows",
         [](TJetDatabase& db) {
             // Rows 1 and 2 become 11 and 12 with new Notes before row 3 is also set to 11, which
             // clashes with the updated row 1; all three must be undone.
             db.Update("T", [](TJetRow& row) {
                 row[3] = std::string(30000, 'u');
                 row[0] = IdOf(row) == 3 ? std::int64_t{11} : IdOf(row) + 10;
                 return true;
             });
         },
         "duplicate values"},
        {"delete whose condition fails on the last row",
         [](TJetDatabase& db) {
             // Rows 1 and 2 are deleted before the condition throws on row 3.
             db.Delete("T", [](const TJetRow& row) {
                 if (IdOf(row) == 3) throw EError("condition failed");
                 return true;
             });
         },
         "condition failed"},
    };
    const std::string before = FileBytes(File);
    for (const TFailingStatement& c : cases) {
        // Each case opens the file anew, so it sees the state the previous case left.
        auto db = TJetDatabase::Open(File);
        try {
            c.Run(*db);
            ADD_FAILURE() << c.Name << ": no error";
        } catch (const EError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << c.Name << ": " << e.what();
        }
        // Closing the writer comes before the comparison, so any leftover change would be on disk.
        db.reset();
        EXPECT_TRUE(FileBytes(File) == before) << c.Name << " changed the file";
        EXPECT_FALSE(std::filesystem::exists(File + "-journal")) << c.Name;
    }
    EXPECT_EQ(MdbExport(File, "T").size(), 3u);
}

TEST_F(JetTransaction, FailedStatementInsideATransactionKeepsTheOthers) {
    auto db = TJetDatabase::Open(File);
    db->BeginTransaction();
    db->Insert("T", {"Id", "Name"}, {std::int64_t{4}, std::string("four")});
    // The failed insert inside the open transaction must be undone alone, leaving id 4 in place.
    EXPECT_THROW(db->Insert("T", {"Id", "Name", "Note"},
                            {std::int64_t{1}, std::string("dup"), std::string(50000, 'x')}),
                 EError);
    db->Insert("T", {"Id", "Name", "Note"}, {std::int64_t{5}, std::string("five"), std::string(5000, 'y')});
    db->Commit();
    std::vector<std::string> ids;
    for (const auto& row : MdbExport(File, "T")) ids.push_back(row[0]);
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    // The primary index agrees with the rows after the failed statement.
    EXPECT_EQ(IndexOrder(File, "T", "PrimaryKey", "Id"), ids);
}

TEST_F(JetTransaction, RollbackPutsTheFileBack) {
    const std::string before = FileBytes(File);
    auto db = TJetDatabase::Open(File);
    db->BeginTransaction();
    // 390 inserts with 3000-character Notes, plus a delete, all in one transaction.
    for (std::int64_t id = 10; id < 400; ++id)
        db->Insert("T", {"Id", "Name", "Note"}, {id, std::string("r"), std::string(3000, 'r')});
    db->Delete("T", [](const TJetRow& row) { return IdOf(row) == 1; });
    db->Rollback();
    EXPECT_TRUE(FileBytes(File) == before);
    EXPECT_EQ(MdbExport(File, "T").size(), 3u);
    // The writer stays usable after the rollback.
    db->Insert("T", {"Id", "Name"}, {std::int64_t{7}, std::string("after")});
    EXPECT_EQ(MdbExport(File, "T").size(), 4u);
}

// The inserts go to the file early (four cached pages), the later changes stay in the writer's memory.
TEST_F(JetTransaction, ReaderOfTheWriterSeesItsUncommittedChanges) {
    const std::string before = FileBytes(File);
    auto db = TJetDatabase::Open(File);
    // With only four cached pages, the inserts force changed pages out to the file, so a journal
    // appears.
    db->SetCachePages(4);
    db->BeginTransaction();
    // Row 1 is deleted and row 2 renamed below; rows 10..299 follow in insertion order.
    std::vector<std::string> expected = {"2:two:9000", "3:n3:9000"};
    for (std::int64_t id = 10; id < 300; ++id) {
        db->Insert("T", {"Id", "Name", "Note"}, {id, std::string("r"), std::string(3000, 'r')});
        expected.push_back(std::to_string(id) + ":r:3000");
    }
    EXPECT_TRUE(std::filesystem::exists(File + "-journal"));  // changed pages did reach the file early
    db->SetCachePages(1000);
    db->Delete("T", [](const TJetRow& row) { return IdOf(row) == 1; });
    db->Update("T", [](TJetRow& row) {
        if (IdOf(row) != 2) return false;
        row[1] = std::string("two");
        return true;
    });
    TJetTableDef made = KeyedTable();
    made.Name = "Made";
    db->CreateTable(made);
    db->Insert("Made", {"Id", "Name"}, {std::int64_t{1}, std::string("m")});

    // A reader opened through the writer must see the uncommitted rows, whether they sit in the
    // file or in the writer's cache.
    auto reader = db->OpenReader("");
    EXPECT_EQ(RowsOf(*reader, "T"), expected);
    EXPECT_EQ(RowsOf(*reader, "Made"), std::vector<std::string>{"1:m:0"});
    // The reader is closed before the rollback.
    reader.reset();

    db->Rollback();
    // Both the spilled pages and the cached changes are undone.
    EXPECT_TRUE(FileBytes(File) == before);
    EXPECT_EQ(RowsOf(*db->OpenReader(""), "T"),
              (std::vector<std::string>{"1:n1:9000", "2:n2:9000", "3:n3:9000"}));
}

// A child process writes rows one commit at a time until it is killed.
TEST_F(JetTransaction, KilledWriterLeavesAReadableFile) {
    for (int delayMs : {40, 150, 400}) {
        pid_t child = fork();
        ASSERT_NE(child, -1);
        // The child inserts without BeginTransaction, so each row is committed by itself. Note
        // lengths cycle from 0 to 9000 characters.
        if (child == 0) {
            try {
                auto db = TJetDatabase::Open(File);
                for (std::int64_t id = 100;; ++id)
                    db->Insert(
                        "T", {"Id", "Name", "Note"},
                        {id, std::string("k"), std::string(static_cast<std::size_t>(id % 7) * 1500, 'k')});
            } catch (...) {
            }
            // _exit skips the exit handlers of the test process the child was forked from.
            _exit(1);
        }
        usleep(static_cast<useconds_t>(delayMs) * 1000);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // The child must have been killed by the signal, not have stopped on an error.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own";

        // libmdb must read the file before any writer has rolled back.
        EXPECT_EQ(RunCommand("mdb-export " + ShellQuote(File) + " T >/dev/null 2>&1").Status, 0) << delayMs;
        auto db = TJetDatabase::Open(File);  // rolls back an interrupted commit
        std::size_t rows = 0;
        db->Scan("T", [&](const TJetRow&) { ++rows; });
        db.reset();
        EXPECT_FALSE(std::filesystem::exists(File + "-journal"));
        std::vector<std::vector<std::string>> exported = MdbExport(File, "T");
        EXPECT_EQ(exported.size(), rows);
        EXPECT_EQ(IndexOrder(File, "T", "PrimaryKey", "Id").size(), rows);
        // Rows after the first three must be 100, 101, … without gaps; k = 3 gives 100.
        for (std::size_t k = 3; k < exported.size(); ++k)
            EXPECT_EQ(exported[k][0], std::to_string(97 + k)) << delayMs;
        // The next writer starts where the last commit ended.
        auto again = TJetDatabase::Open(File);
        // Deleting the child's rows resets the table for the next delay and shows the file can be
        // written again.
        again->Delete("T", [](const TJetRow& row) { return IdOf(row) >= 100; });
    }
}

// The file is made to end just below the format's 2 GB (a sparse file: no disk is used).
TEST_F(JetTransaction, GrowingBeyondTwoGigabytesFailsCleanly) {
    // Three 4096-byte blocks below 0x80000000.
    const std::uintmax_t nearLimit = 0x80000000ull - 3 * 4096;
    // resize_file extends the file with zeros.
    std::filesystem::resize_file(File, nearLimit);
    auto db = TJetDatabase::Open(File);
    // A small row still fits.
    db->Insert("T", {"Id", "Name"}, {std::int64_t{4}, std::string("fits")});
    try {
        // A 40000-character Note needs more room than remains below the limit.
        db->Insert("T", {"Id", "Name", "Note"},
                   {std::int64_t{5}, std::string("big"), std::string(40000, 'x')});
        FAIL() << "grew beyond 2 GB";
    } catch (const EError& e) {
        EXPECT_NE(std::string(e.what()).find("2 GB limit"), std::string::npos) << e.what();
    }
    // Neither insert changed the file's size.
    EXPECT_EQ(std::filesystem::file_size(File), nearLimit);
    // The three original rows plus "fits".
    EXPECT_EQ(MdbExport(File, "T").size(), 4u);
}

}  // namespace
