#include "TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
const char* const Variables[4] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"};
}

TTempDir::TTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mgtest.XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    FPath = pattern;
}

TTempDir::~TTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
}

void TTempHomeTest::SetUp() {
    const std::string values[4] = {Home.Path(), Home.File(".config"), Home.File(".local/share"),
                                   Home.File("Documents")};
    for (int i = 0; i < 4; ++i) {
        const char* old = std::getenv(Variables[i]);
        FHad[i] = old != nullptr;
        FSaved[i] = old ? old : "";
        ::setenv(Variables[i], values[i].c_str(), 1);
    }
}

void TTempHomeTest::TearDown() {
    for (int i = 0; i < 4; ++i) {
        if (FHad[i])
            ::setenv(Variables[i], FSaved[i].c_str(), 1);
        else
            ::unsetenv(Variables[i]);
    }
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

std::string FixturePath(const std::string& relative) { return std::string(MG_FIXTURES) + "/" + relative; }

std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}
