/*
 * Gives tests a private temporary folder, undoable environment changes and a temporary home built
 * from both, plus file, fixture, error and shell-command helpers. TTempHomeTest builds a
 * TEnvironmentOverride in SetUp that points HOME and the XDG folders into its TTempDir. It
 * destroys the override in TearDown, so every variable it touched returns to its earlier value
 * before the folder itself is removed. RunCommand spawns /bin/sh with both output streams sent to
 * files in a TTempDir of its own, and reads them back after the child ends.
 */
#include "TestSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/os/UTextUtil.h"

namespace {
// Set outside, these would send a test's files, databases, passwords or crontab elsewhere.
const char* const CallerSettings[] = {
    "DB2EMBED_HOME",      "DB2EMBED_PASSWORD",  "MARROWGATE_PASSWORD",      "MARROWGATE_NEW_PASSWORD",
    "MARROWGATE_DB2_CLI", "MARROWGATE_CRONTAB", "MARROWGATE_SSH_PASSPHRASE"};
}  // namespace

TTempDir::TTempDir() {
    // mkdtemp replaces the six X's in place, so the writable buffer from data() becomes the
    // created folder's path.
    std::string pattern = (std::filesystem::temp_directory_path() / "mgtest.XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    FPath = pattern;
}

TTempDir::~TTempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor; the
    // failure is ignored.
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
}

void TEnvironmentOverride::Set(const char* name, const char* value) {
    // The old value is saved before changing it; nullopt records that the variable was absent, so
    // the destructor unsets it instead of setting an empty value.
    const char* old = std::getenv(name);
    FSaved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

void TEnvironmentOverride::PointHomeInto(const TTempDir& home) {
    Set("HOME", home.Path().c_str());
    Set("XDG_CONFIG_HOME", home.File(".config").c_str());
    Set("XDG_DATA_HOME", home.File(".local/share").c_str());
    Set("XDG_DOCUMENTS_DIR", home.File("Documents").c_str());
}

void TEnvironmentOverride::ClearCallerSettings() {
    for (const char* name : CallerSettings) Set(name, nullptr);
}

TEnvironmentOverride::~TEnvironmentOverride() {
    // Restores in reverse order so a name Set twice ends at its first saved value. Example: HOME
    // is "/a", Set to "/b", then to "/c"; saved holds "/a" and "/b", and reverse order applies
    // "/b" and then "/a".
    for (auto saved = FSaved.rbegin(); saved != FSaved.rend(); ++saved) {
        if (saved->second)
            ::setenv(saved->first.c_str(), saved->second->c_str(), 1);
        else
            ::unsetenv(saved->first.c_str());
    }
}

void TTempHomeTest::SetUp() {
    // emplace builds a fresh override for each test; reset in TearDown runs its destructor and
    // restores the variables.
    FEnvironment.emplace().PointHomeInto(Home);
}

void TTempHomeTest::TearDown() {
    FEnvironment.reset();
}

std::string ReadFileText(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

void WriteFileText(const std::string& fileName, const std::string& text) {
    std::ofstream out(fileName, std::ios::binary);
    out << text;
}

std::string FixturePath(const std::string& relative) {
    return std::string(MG_FIXTURES) + "/" + relative;
}

// Only errors derived from std::exception are caught; anything else propagates to the test.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

TCommandResult RunCommand(const std::string& command) {
    // Into files rather than pipes: a command that fills one stream while nobody reads the other
    // cannot block.
    TTempDir dir;
    const std::string output = dir.File("output"), errors = dir.File("errors");
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // Standard input comes from /dev/null, so a prompt reads end-of-file instead of waiting.
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    pid_t pid = 0;
    const int started = ::posix_spawn(&pid, "/bin/sh", &files, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&files);
    TCommandResult result;
    if (started != 0) {
        // posix_spawn returns the error number instead of setting errno, hence strerror(started);
        // Status stays -1.
        result.Errors = std::string("/bin/sh did not start: ") + std::strerror(started);
        return result;
    }
    int status = 0;
    // Waits again when a signal interrupts waitpid.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.Output = ReadFileText(output);
    result.Errors = ReadFileText(errors);
    return result;
}

std::string ShellWords(const std::vector<std::string>& words) {
    std::string line;
    // The separator is added only between words, so an empty list gives an empty line and
    // {"a","b"} gives ShellQuote("a") + " " + ShellQuote("b").
    for (const std::string& word : words) line += (line.empty() ? "" : " ") + ShellQuote(word);
    return line;
}
