#include <sys/stat.h>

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
    struct Case { const char* section; const char* key; const char* expected; } cases[] = {
        {"Load", "Table", "Orders"}, {"LOAD", "tAbLe", "Orders"}, {"Load", "Quoted", "a b "},
        {"Load", "Single", "x"},     {"Load", "Mixed", "\"x'"},    {"Load", "; comment", "(none)"},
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
    struct Case {
        const char* Content;
        const char* Expected;
    } cases[] = {
        {"[Logon]\r\nDatabase=Caf\xE9 \x80 \x93x\x94.mdb\r\n", "Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D.mdb"},
        {"[Logon]\r\nDatabase=Caf\xC3\xA9.mdb\r\n", "Caf\xC3\xA9.mdb"},
        {"\xEF\xBB\xBF[Logon]\r\nDatabase=Caf\xC3\xA9.mdb\r\n", "Caf\xC3\xA9.mdb"},
        // One byte that is no UTF-8 makes the whole file Windows-1252.
        {"[Logon]\r\nDatabase=\xC3\xA9\r\nOther=\xE9\r\n", "\xC3\x83\xC2\xA9"},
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
