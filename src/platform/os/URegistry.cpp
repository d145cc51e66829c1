#include "platform/os/URegistry.h"

#include "platform/os/UErrors.h"
#include "platform/os/UFolders.h"
#include "platform/os/UMyIniFile.h"
#include "platform/os/UTextUtil.h"

namespace {

// The store, or none when its folder cannot be made.
bool OpenStore(std::string& fileName) {
    std::string folder = GetConfigFolder() + "/marrowgate";
    if (!ForceDirectories(folder, 0700)) return false;
    fileName = folder + "/registry.ini";
    return true;
}

}  // namespace

std::string RegistryFileName() { return GetConfigFolder() + "/marrowgate/registry.ini"; }

void RegWriteString(const std::string& key, const std::string& name, const std::string& value) {
    std::string fileName;
    if (!OpenStore(fileName)) return;
    try {
        TMyIniFile(fileName, 0600).WriteString(key, name, value);
    } catch (const EError&) {
        // A store that cannot be written leaves the write undone, silently.
    }
}

std::string RegReadString(const std::string& key, const std::string& name) {
    std::string fileName;
    if (!OpenStore(fileName)) return "";
    TMyIniFile store(fileName, 0600);
    if (store.ValueExists(key, name)) return store.ReadString(key, name, "");
    RegWriteString(key, name, "");
    return "";
}

std::vector<std::string> RegValueNames(const std::string& key) {
    std::string fileName;
    if (!OpenStore(fileName)) return {};
    return TMyIniFile(fileName, 0600).ReadSection(key);
}

bool RegValueExists(const std::string& key, const std::string& name) {
    std::string fileName;
    return OpenStore(fileName) && TMyIniFile(fileName, 0600).ValueExists(key, name);
}

std::vector<std::string> RegSubKeyNames(const std::string& key) {
    std::string fileName;
    if (!OpenStore(fileName)) return {};
    std::string prefix = key + "\\";
    std::vector<std::string> names;
    for (const std::string& section : TMyIniFile(fileName, 0600).ReadSections()) {
        if (section.size() <= prefix.size() || !SameText(section.substr(0, prefix.size()), prefix)) continue;
        std::string rest = section.substr(prefix.size());
        if (rest.find('\\') == std::string::npos) names.push_back(rest);
    }
    return names;
}
