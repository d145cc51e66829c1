/*
 * Finds the user's folders from XDG environment variables, falling back to the user-dirs.dirs file
 * for documents and then to the home folder. Creates folder chains, and makes private temporary
 * folders that are removed with their content when the owning object is destroyed.
 */
#include "platform/os/UFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/os/UErrors.h"
#include "platform/os/UTextUtil.h"

namespace {

std::string HomeFolder() {
    // HOME when set and non-empty, else the password entry, else /tmp.
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

std::string XdgFolder(const char* variable, const std::string& fallback) {
    const char* value = std::getenv(variable);
    // Only an absolute value is used; a relative one falls back under home.
    return (value && *value == '/') ? std::string(value) : HomeFolder() + "/" + fallback;
}

// XDG_DOCUMENTS_DIR from user-dirs.dirs, with $HOME expanded; empty when not set there.
std::string DocumentsFromUserDirs() {
    std::ifstream in(XdgFolder("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (!StartsWith(line, "XDG_DOCUMENTS_DIR=")) continue;
        // 18 is the length of the prefix tested above.
        std::string value = line.substr(18);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        return ReplaceAll(value, "$HOME", HomeFolder());
    }
    return "";
}

}  // namespace

bool ForceDirectories(const std::string& path, unsigned mode) {
    struct stat st {};
    if (path.empty()) return false;
    // An existing path counts only if it is a folder; a file there fails.
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    // The search starts before a trailing slash, so "a/b/" finds the parent "a".
    size_t slash = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
    if (slash != std::string::npos && slash > 0 && !ForceDirectories(path.substr(0, slash), mode))
        return false;
    // EEXIST covers a folder made by someone else between the stat and the mkdir.
    return ::mkdir(path.c_str(), mode) == 0 || errno == EEXIST;
}

std::string GetAppDataFolder(const std::string& name) {
    std::string folder = XdgFolder("XDG_DATA_HOME", ".local/share") + "/" + name;
    if (!ForceDirectories(folder, 0700)) throw EError("Cannot create \"" + folder + "\"");
    return folder + "/";
}

std::string GetDocumentsFolder() {
    if (const char* value = std::getenv("XDG_DOCUMENTS_DIR"); value && *value == '/') return value;
    std::string fromUserDirs = DocumentsFromUserDirs();
    return fromUserDirs.empty() ? HomeFolder() + "/Documents" : fromUserDirs;
}

std::string GetConfigFolder() {
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}

std::string ExecutableFolder() {
    std::string buffer(4096, '\0');
    // readlink adds no terminator; the returned length sets the size.
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return ".";
    buffer.resize(static_cast<size_t>(length));
    auto slash = buffer.rfind('/');
    // An executable directly under the root gives "/" rather than an empty string.
    return slash == std::string::npos || slash == 0 ? buffer.substr(0, slash + 1) : buffer.substr(0, slash);
}

TPrivateTempFolder::TPrivateTempFolder(const std::string& prefix) {
    std::string path = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the XXXXXX and creates the folder with mode 0700.
    if (!::mkdtemp(path.data())) throw EError("Cannot create a temporary folder: " + path);
    FPath = path;
}

TPrivateTempFolder::~TPrivateTempFolder() {
    std::error_code ignored;
    // Errors are ignored so the destructor never throws.
    std::filesystem::remove_all(FPath, ignored);
}

std::string TPrivateTempFolder::File(const std::string& name) const {
    return FPath + "/" + name;
}
