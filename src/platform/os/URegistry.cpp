#include "platform/os/URegistry.h"

#include <cstdio>

#include "platform/os/UErrors.h"
#include "platform/os/UFolders.h"
#include "platform/os/UMyIniFile.h"
#include "platform/os/UTextUtil.h"

namespace {

std::function<void(const std::string&)>& FailureHandler() {
    static std::function<void(const std::string&)> handler;
    return handler;
}

void ReportWriteFailure(const std::string& reason) {
    if (FailureHandler()) FailureHandler()("Cannot save settings: " + reason);
}

// The store, or none when its folder cannot be made.
bool OpenStore(std::string& fileName) {
    std::string folder = GetConfigFolder() + "/marrowgate";
    if (!ForceDirectories(folder, 0700)) return false;
    fileName = folder + "/registry.ini";
    return true;
}

// Key paths become section names. A section name ends at the first "]", loses outer blanks and
// cannot span lines, so those characters (and "%", the escape) are written as "%" and two hex
// digits; other names are written as they are.
std::string SectionOf(const std::string& key) {
    std::string section;
    for (size_t i = 0; i < key.size(); ++i) {
        char c = key[i];
        bool outerBlank = (c == ' ' || c == '\t') && (i == 0 || i + 1 == key.size());
        if (c == ']' || c == '%' || c == '\r' || c == '\n' || outerBlank) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            section += hex;
        } else {
            section += c;
        }
    }
    return section;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string KeyOf(const std::string& section) {
    std::string key;
    for (size_t i = 0; i < section.size(); ++i) {
        int high = i + 2 < section.size() && section[i] == '%' ? HexDigit(section[i + 1]) : -1;
        int low = high < 0 ? -1 : HexDigit(section[i + 2]);
        if (low < 0) {
            key += section[i];
            continue;
        }
        key += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return key;
}

}  // namespace

std::string RegistryFileName() {
    return GetConfigFolder() + "/marrowgate/registry.ini";
}

void SetRegistryWriteFailureHandler(std::function<void(const std::string& message)> handler) {
    FailureHandler() = std::move(handler);
}

TRegistryUpdate::TRegistryUpdate() {
    std::string fileName;
    if (!OpenStore(fileName)) return;  // each write reports it
    try {
        FScope = std::make_unique<TIniFileScope>(fileName, TIniFileScope::Write, 0600);
    } catch (const EError& e) {
        ReportWriteFailure(e.what());
    }
}

TRegistryUpdate::~TRegistryUpdate() = default;

void TRegistryUpdate::Commit() {
    try {
        if (FScope) FScope->Commit();
    } catch (const EError& e) {
        ReportWriteFailure(e.what());
    }
}

void RegWriteString(const std::string& key, const std::string& name, const std::string& value) {
    std::string fileName;
    if (!OpenStore(fileName)) {
        ReportWriteFailure("Cannot create \"" + GetConfigFolder() + "/marrowgate\"");
        return;
    }
    try {
        TMyIniFile(fileName, 0600).WriteString(SectionOf(key), name, value);
    } catch (const EError& e) {
        ReportWriteFailure(e.what());
    }
}

std::string RegReadString(const std::string& key, const std::string& name) {
    std::string fileName;
    if (!OpenStore(fileName)) return "";
    TMyIniFile store(fileName, 0600);
    if (store.ValueExists(SectionOf(key), name)) return store.ReadString(SectionOf(key), name, "");
    RegWriteString(key, name, "");
    return "";
}

std::vector<std::string> RegValueNames(const std::string& key) {
    std::string fileName;
    if (!OpenStore(fileName)) return {};
    return TMyIniFile(fileName, 0600).ReadSection(SectionOf(key));
}

bool RegValueExists(const std::string& key, const std::string& name) {
    std::string fileName;
    return OpenStore(fileName) && TMyIniFile(fileName, 0600).ValueExists(SectionOf(key), name);
}

std::vector<std::string> RegSubKeyNames(const std::string& key) {
    std::string fileName;
    if (!OpenStore(fileName)) return {};
    std::string prefix = key + "\\";
    std::vector<std::string> names;
    for (const std::string& stored : TMyIniFile(fileName, 0600).ReadSections()) {
        std::string section = KeyOf(stored);
        if (section.size() <= prefix.size() || !SameText(section.substr(0, prefix.size()), prefix)) continue;
        std::string rest = section.substr(prefix.size());
        if (rest.find('\\') == std::string::npos) names.push_back(rest);
    }
    return names;
}
