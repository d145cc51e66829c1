#include "TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
// Set outside, these would send a test's files, databases, passwords or crontab elsewhere.
const char* const CallerSettings[] = {
    "DB2EMBED_HOME",      "DB2EMBED_PASSWORD",  "MARROWGATE_PASSWORD",      "MARROWGATE_NEW_PASSWORD",
    "MARROWGATE_DB2_CLI", "MARROWGATE_CRONTAB", "MARROWGATE_SSH_PASSPHRASE"};
}  // namespace

TTempDir::TTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mgtest.XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    FPath = pattern;
}

TTempDir::~TTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
}

void TEnvironmentOverride::Set(const char* name, const char* value) {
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
    for (auto saved = FSaved.rbegin(); saved != FSaved.rend(); ++saved) {
        if (saved->second)
            ::setenv(saved->first.c_str(), saved->second->c_str(), 1);
        else
            ::unsetenv(saved->first.c_str());
    }
}

void TTempHomeTest::SetUp() {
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

std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}
