/*
 * Tests how a task session saves: the first save of a file makes no backup, each later one keeps
 * the previous file as ".bak", and a save that fails part way leaves the old file whole.
 * TTwoKeySession writes two keys and can be made to throw between them, which exposes a save that
 * is not all-or-nothing. The fixture gives it a file setting with the recent-list key
 * "TestSessions" and an empty section name. Folder watches check that the session file and the
 * settings store are each replaced by one rename, and the later tests cover unwritable paths, the
 * ten-entry recent list and the modified flag and title.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "FolderWatch.h"
#include "TestSupport.h"
#include "platform/os/UErrors.h"
#include "platform/os/UMyIniFile.h"
#include "session/UConvertSession.h"

namespace {

// A session of two keys; it can be told to fail after writing the first.
class TTwoKeySession : public TTaskSession {
  public:
    // These defaults give the file text expected in the first test.
    std::string First = "1", Second = "2";
    bool FailAfterFirst = false;

    bool Equals(TTaskSession& other) override {
        // The reference cast throws std::bad_cast if the other session is of another type.
        auto& o = dynamic_cast<TTwoKeySession&>(other);
        return First == o.First && Second == o.Second;
    }
    void SaveOptions(const std::string& fileName) override {
        TMyIniFile ini(fileName);
        ini.WriteString(OptionSection(), "First", First);
        // Throwing here, after First is written, shows whether the earlier part of a save ever
        // reaches the real file.
        if (FailAfterFirst) throw EError("half way");
        ini.WriteString(OptionSection(), "Second", Second);
    }
    bool IsBlank() override { return false; }
    std::unique_ptr<TTaskSession> NewBlankCopy() override {
        auto copy = std::make_unique<TTwoKeySession>();
        // The copy gets the same setting as the fixture's session, so it reads and writes the same
        // section.
        copy->SetFileSetting({"TestSessions", "", "tst", ""});
        return copy;
    }
    std::string Description() override { return "two keys"; }

  protected:
    void LoadOptions(const std::string& fileName) override {
        TMyIniFile ini(fileName);
        First = ini.ReadString(OptionSection(), "First", "");
        Second = ini.ReadString(OptionSection(), "Second", "");
    }
    void AfterLoad(const std::string&) override {}
};

class TaskSessionTest : public TTempHomeTest {
  protected:
    void SetUp() override {
        TTempHomeTest::SetUp();
        Session.SetFileSetting({"TestSessions", "", "tst", ""});
    }
    TTwoKeySession Session;
};

}  // namespace

TEST_F(TaskSessionTest, SecondSaveLeavesTheFirstInBak) {
    std::string file = Home.File("daily.uld");
    Session.SaveToFile(file);
    // A new file has nothing to back up.
    EXPECT_FALSE(std::filesystem::exists(file + ".bak"));
    std::string first = ReadFileText(file);
    EXPECT_EQ(first, "[Convert]\r\nFirst=1\r\nSecond=2\r\n");  // an empty section name gives "Convert"
    Session.Second = "changed";
    Session.SaveToFile(file);
    EXPECT_EQ(ReadFileText(file + ".bak"), first);
    EXPECT_EQ(ReadFileText(file), "[Convert]\r\nFirst=1\r\nSecond=changed\r\n");
    EXPECT_EQ(Session.FileName(), file);
}

TEST_F(TaskSessionTest, AFailedSaveLeavesTheOldSettingsWhole) {
    std::string file = Home.File("daily.uld");
    WriteFileText(file, "[SourceDB]\r\nDatabase=x\r\n[Convert]\r\nFirst=old\r\nSecond=old\r\n");
    Session.First = "new";
    Session.FailAfterFirst = true;
    EXPECT_EQ(ErrorOf([&] { Session.SaveToFile(file); }), "half way");
    EXPECT_EQ(ReadFileText(file), "[SourceDB]\r\nDatabase=x\r\n[Convert]\r\nFirst=old\r\nSecond=old\r\n");
    // Nothing else may remain in the home folder, so the temporary file of the failed save must be
    // gone.
    for (const auto& entry : std::filesystem::directory_iterator(Home.Path()))
        EXPECT_TRUE(entry.path() == file || entry.path() == file + ".bak" || entry.is_directory())
            << entry.path();
}

// However many values a save writes, the session file and the settings store are each replaced once.
TEST_F(TaskSessionTest, ASaveReplacesEachFileOnce) {
    std::string file = Home.File("daily.uld");
    WriteFileText(file, "[SourceDB]\r\nDatabase=x\r\n");
    // The settings store must exist before it can be watched below.
    Session.SaveToFile(Home.File("first.uld"));  // the store exists
    TFolderWatch sessions(Home.Path(), IN_MOVED_TO | IN_CLOSE_WRITE);
    TFolderWatch store(Home.File(".config/marrowgate"), IN_MOVED_TO);
    Session.SaveToFile(file);
    std::vector<std::string> written;
    for (const std::string& name : sessions.Names())
        if (name[0] != '.') written.push_back(name);  // not the lock file
    ASSERT_EQ(written.size(), 3u)
        << written.size();  // the backup, the temporary file, it renamed over the file
    EXPECT_EQ(written[0], "daily.uld.bak");
    EXPECT_EQ(written.back(), "daily.uld");
    // The settings store is also replaced by a single rename of "registry.ini".
    EXPECT_EQ(store.Names(), std::vector<std::string>{"registry.ini"});
    // The save keeps the file's other sections and appends its own after a blank line.
    EXPECT_EQ(ReadFileText(file), "[SourceDB]\r\nDatabase=x\r\n\r\n[Convert]\r\nFirst=1\r\nSecond=2\r\n");
}

TEST_F(TaskSessionTest, UnwritableFilesAreReportedByName) {
    std::string readOnly = Home.File("locked.uld");
    WriteFileText(readOnly, "[Convert]\r\nFirst=old\r\n");
    ::chmod(readOnly.c_str(), 0444);
    std::vector<std::string> files = {Home.File("no/such/folder.uld")};
    if (::geteuid() != 0) files.push_back(readOnly);  // the super-user may write anyway
    for (const std::string& file : files)
        EXPECT_NE(ErrorOf([&] { Session.SaveToFile(file); }).find("Cannot write " + file + ": "),
                  std::string::npos);
    // The read-only file keeps its old content after the refused save.
    EXPECT_EQ(ReadFileText(readOnly), "[Convert]\r\nFirst=old\r\n");
}

TEST_F(TaskSessionTest, RecentListKeepsTenNewestFirst) {
    // Saving s5 again moves it to the front instead of adding it twice: s5, then s11 down to s6,
    // then s4, s3 and s2, with s1 and s0 dropped.
    for (int i = 0; i < 12; ++i) Session.SaveToFile(Home.File("s" + std::to_string(i) + ".uld"));
    Session.SaveToFile(Home.File("s5.uld"));
    std::vector<std::string> recent = Session.RecentFiles();
    ASSERT_EQ(recent.size(), 10u);
    EXPECT_EQ(recent[0], Home.File("s5.uld"));
    EXPECT_EQ(recent[1], Home.File("s11.uld"));
    EXPECT_EQ(recent[9], Home.File("s2.uld"));
}

TEST_F(TaskSessionTest, ModifiedUntilSavedAndAfterAChange) {
    // A session that was never saved counts as modified, and its title is its Description until a
    // save gives it a file name.
    EXPECT_TRUE(Session.IsModified());
    EXPECT_EQ(Session.Title(), "two keys");
    std::string file = Home.File("m.uld");
    Session.SaveToFile(file);
    EXPECT_FALSE(Session.IsModified());
    EXPECT_EQ(Session.Title(), file);
    Session.Second = "other";
    EXPECT_TRUE(Session.IsModified());
}
