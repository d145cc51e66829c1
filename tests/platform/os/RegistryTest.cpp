#include <sys/stat.h>

#include <filesystem>

#include "TestSupport.h"
#include "platform/os/UFolders.h"
#include "platform/os/URegistry.h"

class RegistryTest : public TTempHomeTest {};

TEST_F(RegistryTest, RoundTripAndMissingValueCreatedEmpty) {
    const std::string key = "Software\\Korvane\\Marrowgate";
    RegWriteString(key, "NotShowLaunch", "-1");
    EXPECT_EQ(RegReadString("software\\korvane\\marrowgate", "notshowlaunch"), "-1");

    EXPECT_EQ(RegReadString(key, "Absent"), "");
    EXPECT_EQ(RegValueNames(key), (std::vector<std::string>{"NotShowLaunch", "Absent"}));

    struct stat st {};
    ASSERT_EQ(::stat(RegistryFileName().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(RegistryFileName(), Home.File(".config/marrowgate/registry.ini"));
}

TEST_F(RegistryTest, SubKeysAndExistence) {
    const std::string list = "Software\\Korvane\\AccessList";
    RegWriteString(list, "LastServer", "a");
    RegWriteString(list + "\\c://data//x.mdb", "Database", "c:\\data\\x.mdb");
    RegWriteString(list + "\\second", "Database", "y");
    RegWriteString(list + "\\second\\deeper", "Database", "z");
    EXPECT_EQ(RegSubKeyNames("software\\korvane\\accesslist"),
              (std::vector<std::string>{"c://data//x.mdb", "second"}));
    EXPECT_TRUE(RegValueExists(list, "LastServer"));
    EXPECT_FALSE(RegValueExists(list, "Nothing"));
    EXPECT_FALSE(RegValueExists(list, "Nothing"));  // asking does not create it
}

// Key paths hold file names; whatever they contain comes back, and plain paths are stored as they are.
TEST_F(RegistryTest, KeyPathsOfAnyTextRoundTrip) {
    const std::string list = "Software\\Korvane\\AccessList";
    const std::vector<std::string> names = {"Sales [2019].mdb", "50% off]]", " blank ", "two\nlines",
                                            "%5D.mdb"};
    for (size_t i = 0; i < names.size(); ++i) {
        RegWriteString(list + "\\" + names[i], "Database", "/data/" + std::to_string(i));
        RegWriteString(list + "\\" + names[i], "Database",
                       "/data/" + std::to_string(i));  // a second save adds nothing
    }
    EXPECT_EQ(RegSubKeyNames(list), names);
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(RegReadString(list + "\\" + names[i], "Database"), "/data/" + std::to_string(i))
            << names[i];
        EXPECT_EQ(RegValueNames(list + "\\" + names[i]), std::vector<std::string>{"Database"}) << names[i];
    }
    std::string text = ReadFileText(RegistryFileName());
    EXPECT_NE(text.find("[Software\\Korvane\\AccessList\\Sales [2019%5D.mdb]"), std::string::npos) << text;
    RegWriteString("Software\\Korvane\\Marrowgate", "A", "1");
    EXPECT_NE(ReadFileText(RegistryFileName()).find("[Software\\Korvane\\Marrowgate]"), std::string::npos);
}

// A store that cannot be written leaves the value unwritten and says so to the failure handler.
TEST_F(RegistryTest, FailedWritesAreReported) {
    std::vector<std::string> reported;
    SetRegistryWriteFailureHandler([&](const std::string& message) { reported.push_back(message); });
    const std::string key = "Software\\Korvane\\Marrowgate";
    std::filesystem::create_directories(RegistryFileName());  // the store's file is a folder
    RegWriteString(key, "A", "1");
    {
        TRegistryUpdate update;
        RegWriteString(key, "B", "2");
        update.Commit();
    }
    // The config folder is a file: the store's folder cannot be made.
    WriteFileText(Home.File("blocked"), "");
    ::setenv("XDG_CONFIG_HOME", Home.File("blocked").c_str(), 1);
    EXPECT_NO_THROW(RegWriteString(key, "C", "3"));
    EXPECT_EQ(RegReadString(key, "C"), "");
    SetRegistryWriteFailureHandler(nullptr);

    const std::string unreadable = "Cannot save settings: Cannot read file \"" +
                                   Home.File(".config/marrowgate/registry.ini") + "\": Is a directory";
    // The update and the write inside it each report it; reading asks for no write.
    EXPECT_EQ(reported, (std::vector<std::string>{unreadable, unreadable, unreadable,
                                                  "Cannot save settings: Cannot create \"" +
                                                      Home.File("blocked/marrowgate") + "\""}));
}

class FoldersTest : public TTempHomeTest {};

TEST_F(FoldersTest, AppDataFolderIsCreatedAndEndsWithSeparator) {
    std::string folder = GetAppDataFolder("Marrowgate");
    EXPECT_EQ(folder, Home.File(".local/share/Marrowgate/"));
    struct stat st {};
    EXPECT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(GetDocumentsFolder(), Home.File("Documents"));
}

TEST_F(FoldersTest, AFolderThatCannotBeMadeFailsWithItsName) {
    WriteFileText(Home.File("file"), "");
    ::setenv("XDG_DATA_HOME", Home.File("file").c_str(), 1);
    try {
        GetAppDataFolder("Marrowgate");
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create \"" + Home.File("file/Marrowgate") + "\"");
    }
}
