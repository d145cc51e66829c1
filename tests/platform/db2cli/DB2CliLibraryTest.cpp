#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "TestSupport.h"
#include "platform/db2cli/UDB2CliApi.h"
#include "platform/os/UFolders.h"
#include "platform/os/URegistry.h"

namespace {

std::string ErrorOf(const std::string& path) {
    try {
        TDB2CliLibrary::Load(path);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

TEST(DB2CliLibraryTest, MissingLibraryNamesThePathTried) {
    std::string message = ErrorOf("/nonexistent/lib/libdb2.so");
    EXPECT_NE(message.find("Can not load the DB2 CLI library /nonexistent/lib/libdb2.so"), std::string::npos)
        << message;
}

TEST(DB2CliLibraryTest, LibraryWithoutTheFunctionsNamesPathAndFunction) {
    EXPECT_EQ(ErrorOf("libm.so.6"), "The DB2 CLI library libm.so.6 lacks the function SQLAllocHandle.");
}

class DB2CliLibraryPathTest : public TTempHomeTest {
  protected:
    void SetUp() override {
        TTempHomeTest::SetUp();
        if (const char* saved = std::getenv("MARROWGATE_DB2_CLI")) FSaved = saved;
        unsetenv("MARROWGATE_DB2_CLI");
    }
    void TearDown() override {
        if (FSaved.empty())
            unsetenv("MARROWGATE_DB2_CLI");
        else
            setenv("MARROWGATE_DB2_CLI", FSaved.c_str(), 1);
        TTempHomeTest::TearDown();
    }
    std::string FSaved;
};

TEST_F(DB2CliLibraryPathTest, ChoosesEnvironmentThenDriverFolderThenEmbeddedEngine) {
    EXPECT_EQ(DB2CliLibraryPath(), ExecutableFolder() + "/libdb2embed.so");
    EXPECT_EQ(ExecutableFolder(), MG_BIN_DIR);

    RegWriteString("Software\\Korvane\\DB2List", "CLIDriverFolder", "/opt/clidriver/");
    EXPECT_EQ(DB2CliLibraryPath(), "/opt/clidriver/lib/libdb2.so");

    setenv("MARROWGATE_DB2_CLI", "/tmp/libother.so", 1);
    EXPECT_EQ(DB2CliLibraryPath(), "/tmp/libother.so");
}

TEST(EmbeddedEngineLibraryPathTest, BesideTheExecutableElseTheInstalledLibFolder) {
    TTempDir root;
    std::string bin = root.File("bin");
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(root.File("lib/marrowgate"));
    // Neither present: the build-tree place, so the load error names it.
    EXPECT_EQ(EmbeddedEngineLibraryPath(bin), bin + "/libdb2embed.so");
    WriteFileText(root.File("lib/marrowgate/libdb2embed.so"), "");
    EXPECT_EQ(EmbeddedEngineLibraryPath(bin), bin + "/../lib/marrowgate/libdb2embed.so");
    WriteFileText(bin + "/libdb2embed.so", "");
    EXPECT_EQ(EmbeddedEngineLibraryPath(bin), bin + "/libdb2embed.so");
}

}  // namespace
