// The examples of the db2embed manual page, run as written.
#include <sstream>

#include "ClpTestFixture.h"

namespace {

// The text of each .nf ... .fi block of the EXAMPLES section, as the reader sees it.
std::vector<std::string> ExampleBlocks(const std::string& manual) {
    std::vector<std::string> blocks;
    std::istringstream in(manual.substr(manual.find("\n.SH EXAMPLES\n") + 1));
    std::string line;
    std::getline(in, line);
    std::optional<std::string> block;
    while (std::getline(in, line) && line.rfind(".SH ", 0) != 0) {
        if (line == ".nf") {
            block = "";
        } else if (line == ".fi" && block) {
            blocks.push_back(*block);
            block.reset();
        } else if (block) {
            for (size_t at; (at = line.find("\\-")) != std::string::npos;) line.erase(at, 1);
            *block += line + "\n";
        }
    }
    return blocks;
}

TEST_F(ClpTest, ManualExamplesRunAsWritten) {
    std::vector<std::string> blocks = ExampleBlocks(ReadFileText(MG_DB2EMBED_MANUAL));
    ASSERT_GE(blocks.size(), 2u);
    WriteFileText(Home.File("examples.sh"), "set -e\n" + blocks[0]);
    TCommandResult run =
        RunCommand("cd '" + Home.Path() + "' && PATH='" + MG_BIN_DIR + "':\"$PATH\" DB2EMBED_HOME='" +
                   Home.Path() + "' MARROWGATE_PASSWORD=pw sh -x examples.sh 2>&1");
    EXPECT_EQ(0, run.Status) << run.Output;
    EXPECT_NE(std::string::npos, run.Output.find("\n2\n")) << run.Output;
    // The file the manual shows is the one the export wrote.
    EXPECT_EQ(blocks[1], ReadFileText(Home.File("staff.del")));
    EXPECT_NE(std::string::npos, ReadFileText(Home.File("nightly.log")).find("TERMINATE"));
}

}  // namespace
