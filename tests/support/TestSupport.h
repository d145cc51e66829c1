#pragma once
// Test helpers: a private temporary home (HOME and the XDG folders point into it) and file helpers.
#include <functional>
#include <string>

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

// Points HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_DOCUMENTS_DIR into a temporary folder for
// the test's lifetime, restoring them afterwards.
class TTempHomeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    TTempDir Home;

private:
    std::string FSaved[4];
    bool FHad[4] = {};
};

std::string ReadFileText(const std::string& fileName);
void WriteFileText(const std::string& fileName, const std::string& text);
// ../shared/fixtures/<relative>
std::string FixturePath(const std::string& relative);
// The message of the error `action` raises, or "(no error)".
std::string ErrorOf(const std::function<void()>& action);
