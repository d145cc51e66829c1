// Statements over a whole table with a small page cache: changed pages and index entries go to
// the file while the statement runs. The result, a failure, a rollback and a writer killed
// halfway must each leave a file that the independent readers read completely.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "AccessReaders.h"
#include "JetTestTables.h"
#include "platform/access/jet/UJetDatabase.h"
#include "platform/os/UErrors.h"
#include "support/TestSupport.h"

namespace {

using T = TJetType;

// Many times the pages and index entries one statement keeps in memory with this cache.
constexpr std::int64_t Rows = 3000;
// Page count handed to SetCachePages by Open().
constexpr std::size_t CachePages = 8;

// A letter and the number padded to seven digits: Code('C', 42) is "C0000042".
std::string Code(char letter, std::int64_t n) {
    std::string digits = std::to_string(n);
    return letter + std::string(7 - digits.size(), '0') + digits;
}

// A name such as "customer number 7 of the mass change tests"; the shorter and longer values used
// below are measured against it.
std::string LongName(std::int64_t n) {
    return "customer number " + std::to_string(n) + " of the mass change tests";
}

std::int64_t Id(const TJetRow& r) {
    return std::get<std::int64_t>(r[0]);
}

// Reads the whole file as raw bytes for the byte-for-byte comparisons.
std::string Bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class JetMassChange : public ::testing::Test {
  protected:
    // Runs before each test: all 3000 rows with explicit ids 0 to 2999 go in one transaction with
    // the default cache, so every test starts from the same content.
    void SetUp() override {
        auto db = TJetDatabase::Create(File, TJetFormat::Jet4);
        db->CreateTable(
            {"Big",
             {JetColumn("Id", T::Long), JetColumn("Code", T::Text, 20), JetColumn("Name", T::Text, 80)},
             {JetIndex("PrimaryKey", "Id", true, true), JetIndex("ByCode", "Code", true)}});
        db->BeginTransaction();
        for (std::int64_t n = 0; n < Rows; ++n)
            db->Insert("Big", {"Id", "Code", "Name"}, {n, Code('C', n), LongName(n)});
        db->Commit();
    }

    // Every statement under test goes through this, so each one runs with the small cache.
    std::unique_ptr<TJetDatabase> Open() {
        auto db = TJetDatabase::Open(File);
        db->SetCachePages(CachePages);
        return db;
    }

    // Dir must stay declared before File, whose initialiser uses it.
    TTempDir Dir;
    std::string File = Dir.File("big.mdb");
};

// Changed is the count the statement must return; Expected gives the strings mdb-export must show
// for row n; SameSize also requires the file to keep its length.
struct TMassCase {
    const char* What;
    std::function<std::size_t(TJetDatabase&)> Run;
    std::size_t Changed;
    std::function<std::vector<std::string>(std::int64_t)>
        Expected;   // Id, Code, Name of a row; empty: deleted
    bool SameSize;  // the file does not grow
};

}  // namespace

TEST_F(JetMassChange, WholeTableStatementsReadBackCompletely) {
    SKIP_WITHOUT_MDB_READER();
    const TMassCase cases[] = {
        {"shorter values stay in their pages",
         [](TJetDatabase& db) {
             // The comma expression assigns and then yields true, so every row counts as changed;
             // "n" plus the id is shorter than the stored LongName.
             return db.Update("Big", [](TJetRow& r) { return r[2] = "n" + std::to_string(Id(r)), true; });
         },
         Rows,
         [](std::int64_t n) {
             return std::vector<std::string>{std::to_string(n), Code('C', n), "n" + std::to_string(n)};
         },
         true},
        {"every key of a unique index changes",
         [](TJetDatabase& db) {
             // Reverses key order: id 0 gets D0003000 and id 2999 gets D0000001, so every key
             // moves while all of them stay distinct.
             return db.Update("Big", [](TJetRow& r) { return r[1] = Code('D', Rows - Id(r)), true; });
         },
         Rows,
         [](std::int64_t n) {
             return std::vector<std::string>{std::to_string(n), Code('D', Rows - n), LongName(n)};
         },
         false},  // the rows stay; the index takes new pages
        {"longer values move",
         [](TJetDatabase& db) {
             return db.Update("Big", [](TJetRow& r) { return r[2] = LongName(Id(r)) + " and more", true; });
         },
         Rows,
         [](std::int64_t n) {
             return std::vector<std::string>{std::to_string(n), Code('C', n), LongName(n) + " and more"};
         },
         false},
        {"every other row deleted",
         [](TJetDatabase& db) { return db.Delete("Big", [](const TJetRow& r) { return Id(r) % 2 == 1; }); },
         Rows / 2,
         [](std::int64_t n) {
             // Odd ids are deleted, so 1500 rows remain.
             return n % 2 ? std::vector<std::string>{}
                          : std::vector<std::string>{std::to_string(n), Code('C', n), LongName(n)};
         },
         true},
    };
    // Read once, so each case starts from the same bytes.
    const std::string original = Bytes(File);
    for (const TMassCase& c : cases) {
        SCOPED_TRACE(c.What);
        {
            // Restores the file before each case; the temporary stream is flushed and closed at
            // the end of this statement, before Open runs.
            std::ofstream(File, std::ios::binary | std::ios::trunc) << original;
            auto db = Open();
            EXPECT_EQ(c.Run(*db), c.Changed);
        }
        // The journal must be gone once the statement finished and the database closed.
        EXPECT_FALSE(std::filesystem::exists(File + "-journal"));
        if (c.SameSize) {
            EXPECT_EQ(std::filesystem::file_size(File), original.size());
        }
        std::vector<std::vector<std::string>> expected;
        for (std::int64_t n = 0; n < Rows; ++n)
            if (auto row = c.Expected(n); !row.empty()) expected.push_back(row);
        std::vector<std::vector<std::string>> rows = MdbExport(File, "Big");
        // Sorted numerically by id so that the comparison does not depend on the order in which
        // mdb-export returns rows.
        std::sort(rows.begin(), rows.end(),
                  [](const auto& a, const auto& b) { return std::stoll(a[0]) < std::stoll(b[0]); });
        EXPECT_EQ(rows, expected);
        // A walk over ByCode must reach every remaining row in ascending order.
        std::vector<std::string> codes = IndexOrder(File, "Big", "ByCode", "Code");
        EXPECT_EQ(codes.size(), expected.size());
        EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
        EXPECT_EQ(MdbReaderDump(File).Tables.at("Big").Rows.size(), expected.size());
    }
}

// Pages written early come back from the journal: the file is as it was, byte for byte.
TEST_F(JetMassChange, FailureAndRollbackAfterEarlyWritesRestoreTheFile) {
    const std::string original = Bytes(File);
    // Throws at row 2990, after the rows visited before it may already have gone to the file
    // through the small cache.
    auto renameAll = [](TJetRow& r) {
        if (Id(r) == Rows - 10) throw EError("stop");
        return r[2] = LongName(Id(r)) + " and more", true;
    };
    const std::function<void(TJetDatabase&)> runs[] = {
        [&](TJetDatabase& db) { EXPECT_EQ(ErrorOf([&] { db.Update("Big", renameAll); }), "stop"); },
        [&](TJetDatabase& db) {
            db.BeginTransaction();
            db.Update("Big", [](TJetRow& r) { return r[1] = Code('D', Id(r)), true; });
            db.Delete("Big", [](const TJetRow& r) { return Id(r) % 3 == 0; });
            // The journal exists while the transaction is still open.
            EXPECT_TRUE(std::filesystem::exists(File + "-journal"));
            db.Rollback();
        },
    };
    for (const auto& run : runs) {
        {
            auto db = Open();
            run(*db);
        }
        EXPECT_FALSE(std::filesystem::exists(File + "-journal"));
        // Comparing with == inside EXPECT_TRUE reports only true or false, not the contents of
        // both files.
        EXPECT_TRUE(Bytes(File) == original);
    }
}

// A writer killed in the middle of a statement leaves a journal; the next open plays it back.
TEST_F(JetMassChange, WriterKilledHalfwayIsUndoneByTheNextOpen) {
    const std::string original = Bytes(File);
    // The child runs the update and leaves halfway through; the parent then checks what that
    // leaves on disk.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto db = Open();
        db->Update("Big", [](TJetRow& r) {
            // _exit skips destructors and atexit handlers, so the database is never closed or
            // rolled back in the child.
            if (Id(r) == Rows / 2) _exit(0);
            return r[2] = LongName(Id(r)) + " and more", true;
        });
        // Reached only if the update finished without meeting the halfway row; the parent treats
        // that exit code as a failure.
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(std::filesystem::exists(File + "-journal"));
    // Pages were written before the exit, so the file must already differ from the original.
    EXPECT_FALSE(Bytes(File) == original);
    // Opening and closing at once is enough for the journal to be played back.
    TJetDatabase::Open(File).reset();
    EXPECT_FALSE(std::filesystem::exists(File + "-journal"));
    EXPECT_TRUE(Bytes(File) == original);
}
