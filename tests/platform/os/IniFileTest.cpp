#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "TestSupport.h"
#include "platform/os/UMyIniFile.h"

class IniFileTest : public ::testing::Test {
  protected:
    TTempDir Dir;
    std::string Name = Dir.File("session.uld");
};

TEST_F(IniFileTest, ReadsByTheWindowsRules) {
    WriteFileText(Name,
                  "\xEF\xBB\xBF[Load]\r\n"
                  "  Table = Orders  \r\n"
                  "table=second wins never\r\n"
                  "Quoted=\"a b \"\r\n"
                  "Single='x'\r\n"
                  "Mixed=\"x'\r\n"
                  "; comment=1\r\n"
                  "[other]\nTable=Other\n");
    TMyIniFile ini(Name);
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {{"Load", "Table", "Orders"}, {"LOAD", "tAbLe", "Orders"},   {"Load", "Quoted", "a b "},
                 {"Load", "Single", "x"},     {"Load", "Mixed", "\"x'"},     {"Load", "; comment", "(none)"},
                 {"Other", "Table", "Other"}, {"Missing", "Table", "(none)"}};
    for (const Case& c : cases) EXPECT_EQ(ini.ReadString(c.section, c.key, "(none)"), c.expected) << c.key;
    EXPECT_EQ(ini.ReadSection("load"), (std::vector<std::string>{"Table", "Quoted", "Single", "Mixed"}));
}

TEST_F(IniFileTest, LongValuesReadBackWhole) {
    TMyIniFile ini(Name);
    std::string sql(5000, 'q');
    ini.WriteString("Load", "SQL", sql);
    EXPECT_EQ(ini.ReadString("Load", "SQL", ""), sql);

    // Longer than the old 307,200-character cut, which silently changed long queries and maps.
    std::string huge(400000, 'h');
    ini.WriteString("Load", "Huge", huge);
    EXPECT_EQ(ini.ReadString("Load", "Huge", ""), huge);
}

// Files from Windows: UTF-8 with or without a mark, else Windows-1252; all read as UTF-8.
TEST_F(IniFileTest, WindowsCodePageFilesReadAsUtf8) {
    using namespace std::string_literals;  // UTF-16 text holds NULs
    struct Case {
        std::string Content;
        const char* Expected;
    } cases[] = {
        {"[Logon]\r\nDatabase=Caf\xE9 \x80 \x93x\x94.mdb\r\n",
         "Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D.mdb"},
        {"[Logon]\r\nDatabase=Caf\xC3\xA9.mdb\r\n", "Caf\xC3\xA9.mdb"},
        {"\xEF\xBB\xBF[Logon]\r\nDatabase=Caf\xC3\xA9.mdb\r\n", "Caf\xC3\xA9.mdb"},
        // One byte that is no UTF-8 makes the whole file Windows-1252.
        {"[Logon]\r\nDatabase=\xC3\xA9\r\nOther=\xE9\r\n", "\xC3\x83\xC2\xA9"},
        // UTF-16 with its byte order mark, little and big endian.
        {"\xFF\xFE[\0L\0o\0g\0o\0n\0]\0\r\0\n\0D\0a\0t\0a\0b\0a\0s\0e\0=\0\xE9\0\xAC\x20\r\0\n\0"s,
         "\xC3\xA9\xE2\x82\xAC"},
        {"\xFE\xFF\0[\0L\0o\0g\0o\0n\0]\0\n\0D\0a\0t\0a\0b\0a\0s\0e\0=\0\xE9\x20\xAC"s,
         "\xC3\xA9\xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        WriteFileText(Name, c.Content);
        TMyIniFile ini(Name);
        EXPECT_EQ(ini.ReadString("Logon", "Database", ""), c.Expected) << c.Content;
    }
    // A write keeps the other values, now in UTF-8.
    WriteFileText(Name, "[Logon]\r\nDatabase=Caf\xE9\r\n");
    TMyIniFile(Name).WriteString("Logon", "User", "u");
    EXPECT_EQ(ReadFileText(Name), "[Logon]\r\nDatabase=Caf\xC3\xA9\r\nUser=u\r\n");
}

TEST_F(IniFileTest, WritesInPlaceAppendsAndRemovesNothing) {
    WriteFileText(Name, "[A]\r\nk1=1\r\n\r\n[B]\r\nx=1\r\n");
    TMyIniFile ini(Name);
    ini.WriteString("a", "K1", "changed");
    ini.WriteString("A", "k2", "new");
    ini.WriteString("C", "z", "9");
    EXPECT_EQ(ReadFileText(Name), "[A]\r\nK1=changed\r\nk2=new\r\n\r\n[B]\r\nx=1\r\n\r\n[C]\r\nz=9\r\n");
}

TEST_F(IniFileTest, ValuesThatReadingWouldAlterRoundTrip) {
    TMyIniFile ini(Name);
    for (std::string value : {"'quoted'", "\"dq\"", "  padded  ", "select 'a' from t where x='b'", ""}) {
        ini.WriteString("Load", "V", value);
        EXPECT_EQ(ini.ReadString("Load", "V", "(none)"), value);
    }
}

TEST_F(IniFileTest, IntegersAndBooleans) {
    TMyIniFile ini(Name);
    ini.WriteBool("S", "Flag", true);
    ini.WriteInteger("S", "N", -42);
    ini.WriteString("S", "Bad", "12x");
    EXPECT_EQ(ini.ReadString("S", "Flag", ""), "1");
    ini.WriteString("S", "Session", "-1");
    EXPECT_TRUE(ini.ReadBool("S", "Session", false));
    EXPECT_TRUE(ini.ReadBool("S", "Flag", false));
    EXPECT_EQ(ini.ReadInteger("S", "N", 0), -42);
    EXPECT_EQ(ini.ReadInteger("S", "Bad", 7), 7);
}

TEST_F(IniFileTest, KeepsTheModeOfAnExistingFile) {
    WriteFileText(Name, "[A]\r\n");
    ::chmod(Name.c_str(), 0640);
    TMyIniFile(Name).WriteString("A", "k", "v");
    struct stat st {};
    ASSERT_EQ(::stat(Name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(IniFileTest, WritingIntoAMissingFolderFails) {
    TMyIniFile ini(Dir.File("no/such/folder.ini"));
    EXPECT_EQ(ini.ReadString("A", "k", "d"), "d");
    EXPECT_THROW(ini.WriteString("A", "k", "v"), std::exception);
}

// Inside a scope the file is parsed once (a change on disk behind it is not seen) and saved once at
// Commit; a scope that ends without Commit leaves the file as it was, with nothing beside it.
TEST_F(IniFileTest, AScopeReadsOnceAndSavesOnce) {
    WriteFileText(Name, "[A]\r\nk=1\r\n");
    ::chmod(Name.c_str(), 0600);
    {
        TIniFileScope file(Name, TIniFileScope::Read);
        WriteFileText(Name, "[A]\r\nk=2\r\n");
        EXPECT_EQ(TMyIniFile(Name).ReadString("A", "k", ""), "1");
        EXPECT_NE(ErrorOf([&] { TMyIniFile(Name).WriteString("A", "k", "3"); }).find("held for reading only"),
                  std::string::npos);
    }
    {
        TIniFileScope file(Name, TIniFileScope::Write);
        TMyIniFile ini(Name);
        ini.WriteString("A", "k", "3");
        ini.WriteString("B", "x", "4");
        EXPECT_EQ(ini.ReadString("B", "x", ""), "4");
        EXPECT_EQ(ReadFileText(Name), "[A]\r\nk=2\r\n");
        file.Commit();
    }
    EXPECT_EQ(ReadFileText(Name), "[A]\r\nk=3\r\n\r\n[B]\r\nx=4\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(Name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // kept through the temporary file
    {
        TIniFileScope file(Name, TIniFileScope::Write);
        TMyIniFile(Name).WriteString("A", "k", "lost");
    }
    EXPECT_EQ(ReadFileText(Name), "[A]\r\nk=3\r\n\r\n[B]\r\nx=4\r\n");
    for (const auto& entry : std::filesystem::directory_iterator(Dir.Path()))
        EXPECT_EQ(entry.path(), Name);  // no temporary or lock file left
}

TEST_F(IniFileTest, AScopeOnAFileThatCannotBeReadFailsSayingWhy) {
    std::filesystem::create_directory(Name);
    for (auto access : {TIniFileScope::Read, TIniFileScope::Write})
        EXPECT_EQ(ErrorOf([&] { TIniFileScope file(Name, access); }),
                  "Cannot read file \"" + Name + "\": Is a directory");
    EXPECT_EQ(ErrorOf([&] { TIniFileScope file(Dir.File("none/x.ini"), TIniFileScope::Write); }),
              "Cannot write " + Dir.File("none/x.ini") + ": No such file or directory");
}

// Processes that each read a counter and write it back, each under its own scope, lose no increment.
TEST_F(IniFileTest, ScopesOfSeveralProcessesLoseNoValues) {
    constexpr int Processes = 4, Increments = 25;
    std::vector<pid_t> children;
    for (int p = 0; p < Processes; ++p) {
        pid_t pid = ::fork();
        if (pid == 0) {
            for (int i = 0; i < Increments; ++i) {
                TIniFileScope file(Name, TIniFileScope::Write);
                TMyIniFile ini(Name);
                ini.WriteInteger("A", "n", ini.ReadInteger("A", "n", 0) + 1);
                file.Commit();
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = -1;
        ::waitpid(pid, &status, 0);
        EXPECT_EQ(status, 0);
    }
    EXPECT_EQ(TMyIniFile(Name).ReadInteger("A", "n", 0), Processes * Increments);
}
