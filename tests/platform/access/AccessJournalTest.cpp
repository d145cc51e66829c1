// A journal beside an Access file means changes that are not committed: a reader undoes the
// journal of a writer that died, and refuses a file a live writer is changing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/access/UAccessFile.h"
#include "platform/access/jet/UJetDatabase.h"
#include "platform/dal/UDalTypes.h"
#include "support/TestSupport.h"

namespace {

// Enough rows that renaming them all outgrows the four-page cache set in RenameAll, so a journal
// exists before the last row is reached.
constexpr std::int64_t Rows = 2000;

// Opening through TAccessFile is where a leftover journal is handled, so each call both recovers
// or refuses the file and returns column 1 (Name) of every row in reading order.
std::vector<std::string> ReadNames(const std::string& file) {
    TAccessFile f(file, true);
    auto reader = f.OpenTable("People");
    std::vector<std::string> names;
    TDalRow row;
    while (reader->Next(row)) names.push_back(row[1].Data);
    return names;
}

class AccessJournal : public ::testing::Test {
  protected:
    void SetUp() override {
        // Builds a fresh Jet4 file with all rows committed in one transaction, then records the
        // names as the baseline that both tests expect after recovery or rollback.
        auto db = TJetDatabase::Create(File, TJetFormat::Jet4);
        db->CreateTable(
            {"People", {JetColumn("Id", TJetType::Long), JetColumn("Name", TJetType::Text, 60)}, {}});
        db->BeginTransaction();
        for (std::int64_t n = 0; n < Rows; ++n)
            db->Insert("People", {"Id", "Name"}, {n, "person " + std::to_string(n)});
        db->Commit();
        Before = ReadNames(File);
    }

    // Renames every row with a page cache small enough that changed pages reach the file early.
    static void RenameAll(TJetDatabase& db, const std::function<void(std::int64_t)>& atRow) {
        db.SetCachePages(4);
        db.Update("People", [&](TJetRow& r) {
            // The callback sees each row's Id before the rename, so a test can act midway through
            // the update.
            atRow(std::get<std::int64_t>(r[0]));
            r[1] = "renamed " + std::get<std::string>(r[1]);
            return true;
        });
    }

    TTempDir Dir;
    std::string File = Dir.File("people.mdb");
    std::vector<std::string> Before;
};

}  // namespace

TEST_F(AccessJournal, ReaderUndoesTheJournalOfAWriterThatDied) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto db = TJetDatabase::Open(File);
        RenameAll(*db, [](std::int64_t id) {
            // Exiting with _exit at the last Id skips the commit and all destructors, so the file
            // is left as a writer that died would leave it; status 0 tells the parent the exit
            // came from here.
            if (id == Rows - 1) _exit(0);
        });
        // Reached only if Update finished without the callback exiting; status 1 fails the
        // parent's assertion.
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(std::filesystem::exists(File + "-journal"));
    // This first read must roll the journal back, so the original names return and the journal
    // file is removed.
    EXPECT_EQ(ReadNames(File), Before);
    EXPECT_FALSE(std::filesystem::exists(File + "-journal"));
}

TEST_F(AccessJournal, ReaderRefusesAFileALiveWriterIsChanging) {
    auto db = TJetDatabase::Open(File);
    // The open transaction keeps the journal after Update returns, and this writer is still alive,
    // so a reader must refuse the file instead of undoing it.
    db->BeginTransaction();
    RenameAll(*db, [](std::int64_t) {});
    ASSERT_TRUE(std::filesystem::exists(File + "-journal"));
    EXPECT_EQ(ErrorOf([&] { ReadNames(File); }), "Cannot open Access database " + File +
                                                     ": a write to the file is unfinished (The file " + File +
                                                     " is already open for writing)");
    db->Rollback();
    EXPECT_EQ(ReadNames(File), Before);
}
