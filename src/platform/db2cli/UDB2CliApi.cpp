#include "platform/db2cli/UDB2CliApi.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/db2cli/UDB2CliDriver.h"
#include "platform/os/UErrors.h"
#include "platform/os/UFolders.h"
#include "platform/os/URegistry.h"
#include "platform/os/UTextUtil.h"

namespace {

TDB2CliApi ResolveFunctions(void* handle, const std::string& path) {
    TDB2CliApi api;
#define MG_DB2CLI_RESOLVE(name)                                            \
    api.name = reinterpret_cast<decltype(api.name)>(dlsym(handle, #name)); \
    if (!api.name) throw EError("The DB2 CLI library " + path + " lacks the function " #name ".");
    MG_DB2CLI_FUNCTIONS(MG_DB2CLI_RESOLVE)
#undef MG_DB2CLI_RESOLVE
    return api;
}

}  // namespace

std::shared_ptr<const TDB2CliLibrary> TDB2CliLibrary::Load(const std::string& path) {
    static std::mutex guard;
    static std::map<std::string, std::shared_ptr<const TDB2CliLibrary>> loaded;
    std::lock_guard lock(guard);
    if (auto found = loaded.find(path); found != loaded.end()) return found->second;

    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        throw EError("Can not load the DB2 CLI library " + path + ": " + (reason ? reason : "unknown error"));
    }
    TDB2CliApi api;
    try {
        api = ResolveFunctions(handle, path);
    } catch (...) {
        dlclose(handle);
        throw;
    }
    std::shared_ptr<const TDB2CliLibrary> library(new TDB2CliLibrary(path, api));
    loaded.emplace(path, library);
    return library;
}

std::string DB2CliLibraryPath() {
    if (const char* fromEnv = std::getenv("MARROWGATE_DB2_CLI"); fromEnv && *fromEnv) return fromEnv;
    std::string folder = Trim(RegReadString(DB2CliDriver::SettingsKey, DB2CliDriver::FolderValueName));
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (!folder.empty()) return folder + DB2CliDriver::LibraryInDriverFolder;
    return EmbeddedEngineLibraryPath(ExecutableFolder());
}

std::string EmbeddedEngineLibraryPath(const std::string& executableFolder) {
    // A build tree keeps it beside the executable; an installed prefix under lib/marrowgate.
    std::string beside = executableFolder + "/libdb2embed.so";
    std::string installed = executableFolder + "/../lib/marrowgate/libdb2embed.so";
    if (!std::filesystem::exists(beside) && std::filesystem::exists(installed)) return installed;
    return beside;
}
