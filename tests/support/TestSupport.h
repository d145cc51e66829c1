#pragma once
// Test helpers: a private temporary home (HOME and the XDG folders point into it) and file helpers.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

// A fresh temporary folder; removed with everything in it at destruction.
class TTempDir {
  public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    const std::string& Path() const { return FPath; }
    std::string File(const std::string& name) const { return FPath + "/" + name; }

  private:
    std::string FPath;
};

// Sets and clears environment variables, restoring every one at destruction.
class TEnvironmentOverride {
  public:
    TEnvironmentOverride() = default;
    ~TEnvironmentOverride();
    TEnvironmentOverride(const TEnvironmentOverride&) = delete;
    TEnvironmentOverride& operator=(const TEnvironmentOverride&) = delete;

    void Set(const char* name, const char* value);  // nullptr: unset
    // HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_DOCUMENTS_DIR into `home`; the engine's
    // databases follow XDG_DATA_HOME.
    void PointHomeInto(const TTempDir& home);
    // Clears what would lead a test elsewhere: DB2EMBED_HOME, the passwords and the SSH passphrase,
    // MARROWGATE_DB2_CLI and MARROWGATE_CRONTAB.
    void ClearCallerSettings();

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> FSaved;
};

// HOME and the XDG folders in a temporary home for the test's lifetime (the test programs' main has
// already cleared the caller's settings).
class TTempHomeTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    TTempDir Home;

  private:
    std::optional<TEnvironmentOverride> FEnvironment;
};

std::string ReadFileText(const std::string& fileName);
void WriteFileText(const std::string& fileName, const std::string& text);
// tests/fixtures/<relative>, the Access files the project carries
std::string FixturePath(const std::string& relative);
// The message of the error `action` raises, or "(no error)".
std::string ErrorOf(const std::function<void()>& action);

// What a command left when it ended: its exit status (-1 when a signal ended it or it did not
// start), its standard output and its standard error.
struct TCommandResult {
    int Status = -1;
    std::string Output;
    std::string Errors;
};
// Runs `command` with /bin/sh -c and waits for it. Its standard input is empty unless the command
// redirects it, so that no prompt waits; "2>&1" in the command joins the errors to the output.
TCommandResult RunCommand(const std::string& command);
// The words as one shell command line, each single-quoted: a program and its arguments as they are.
std::string ShellWords(const std::vector<std::string>& words);
