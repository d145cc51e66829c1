// The probe program that reads a file's catalogue before the process does, and opening files
// from several threads now that no child is forked.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/access/UAccessFile.h"
#include "support/TestSupport.h"

namespace {

int ProbeStatus(const std::string& file) {
    // Both paths are wrapped in single quotes for the shell, and all output is discarded, so only
    // the exit status is checked.
    std::string command = "'" + AccessProbeProgram() + "' '" + file + "' 1 10 >/dev/null 2>&1";
    int status = std::system(command.c_str());
    // A probe ended by a signal gives -1, which matches no expected status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(AccessProbe, ExitStatusTellsReadableFromRefused) {
    TTempDir dir;
    const std::string text = dir.File("notes.mdb");
    // A file that exists and has an Access extension but is not a database: it must be refused
    // with status 3, the same as a missing file.
    std::ofstream(text) << std::string(8192, 'x');
    const std::pair<std::string, int> cases[] = {
        {FixturePath("access/V2000/test.mdb"), 0},
        {FixturePath("access/access-made/V2007/complexDataTestV2007.accdb"), 0},
        {text, 3},
        {dir.File("missing.mdb"), 3},
    };
    for (const auto& [file, status] : cases) EXPECT_EQ(ProbeStatus(file), status) << file;
}

TEST(AccessProbe, FilesOpenFromSeveralThreads) {
    std::vector<std::thread> threads;
    std::vector<std::string> errors(4);
    for (size_t k = 0; k < errors.size(); ++k)
        threads.emplace_back([&errors, k] {
            errors[k] = ErrorOf([] {
                TAccessFile file(FixturePath("access/V2000/test.mdb"), true);
                auto reader = file.OpenTable("Table1");
                while (reader->Next()) {
                }
            });
        });
    for (std::thread& t : threads) t.join();
    // ErrorOf gives "(no error)" when the call threw nothing, so every thread must have read the
    // table fully.
    for (const std::string& e : errors) EXPECT_EQ(e, "(no error)");
}
