/*
 * Reads and edits INI-style settings files line by line, keeping each line's own text so that
 * comments and layout survive a rewrite. A TIniFileScope loads a file once and registers its lines
 * in a per-thread map by absolute name. Every TMyIniFile call on that file in the same thread then
 * works on those lines in memory, and Commit on the owning scope saves them. A write scope holds
 * an exclusive flock on a lock file beside the settings file for its whole life. Without a scope,
 * each read loads the file afresh and each write runs its own lock, load and save.
 */
#include "platform/os/UMyIniFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>

#include "platform/os/UErrors.h"
#include "platform/os/UTextUtil.h"
#include "platform/os/UWindowsTextFile.h"

namespace fs = std::filesystem;

struct TMyIniFile::Line {
    std::string text;
    std::optional<std::string> section;  // set on a "[name]" line
    std::optional<std::string> key;      // set on a "key=value" line
    std::string value;                   // raw value text after '=', as in the file
};

namespace {

TMyIniFile::Line ParseLine(std::string text) {
    TMyIniFile::Line line;
    line.text = std::move(text);
    std::string t = Trim(line.text);
    // A section line is a trimmed line starting with '[' that has a ']'. The name is the trimmed
    // text between them, and anything after ']' is ignored; a "[" without ']' is parsed as a key
    // line.
    if (t.size() >= 2 && t.front() == '[') {
        size_t close = t.find(']');
        if (close != std::string::npos) {
            line.section = Trim(t.substr(1, close - 1));
            return line;
        }
    }
    if (t.empty() || t[0] == ';') return line;
    size_t eq = line.text.find('=');
    if (eq == std::string::npos) return line;
    // The key is trimmed but the value is kept raw: " Name = 'x' " gives key "Name" and value "
    // 'x' ", which CookValue later turns into "x".
    line.key = Trim(line.text.substr(0, eq));
    line.value = line.text.substr(eq + 1);
    return line;
}

// Blanks around the value go, then one pair of matching enclosing quotes.
std::string CookValue(const std::string& raw) {
    std::string v = Trim(raw);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

// A value that reading would change (outer blanks, or enclosing quotes of its own) is written
// inside one more pair of double quotes, so that it reads back unchanged.
std::string RawValue(const std::string& value) {
    // A value with a leading blank is written between double quotes; reading trims outside them
    // and strips them, giving the blank back. A value already in matching quotes gets a second
    // pair, so only the outer pair is stripped.
    bool quoted =
        value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
    if (quoted || Trim(value) != value) return "\"" + value + "\"";
    return value;
}

std::vector<TMyIniFile::Line> ParseText(const std::string& content) {
    std::vector<TMyIniFile::Line> lines;
    size_t start = 0;
    while (start < content.size()) {
        size_t nl = content.find('\n', start);
        size_t end = nl == std::string::npos ? content.size() : nl;
        size_t len = end - start;
        // One carriage return before each newline is dropped. A final newline adds no empty line,
        // and empty content gives no lines.
        if (len > 0 && content[end - 1] == '\r') --len;
        lines.push_back(ParseLine(content.substr(start, len)));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

// A missing file has no lines; one that cannot be read fails when `strict`, else has none.
std::vector<TMyIniFile::Line> LoadLines(const std::string& fileName, bool strict) {
    try {
        return ParseText(ReadWindowsTextFile(fileName));
    } catch (const EError&) {
        std::error_code ec;
        // Only an EError is caught. It is rethrown when strict and the file exists, so a file that
        // is missing, or whose existence cannot be checked, reads as empty.
        if (strict && fs::exists(fileName, ec)) throw;
        return {};
    }
}

[[noreturn]] void FailWrite(const std::string& fileName, int error) {
    throw EError("Cannot write " + fileName + ": " + std::strerror(error));
}

[[noreturn]] void FailReadOnly(const std::string& fileName) {
    throw EError("Cannot write " + fileName + ": it is held for reading only");
}

std::string LockFileName(const std::string& fileName) {
    fs::path path(fileName);
    // "dir/app.ini" locks on "dir/.app.ini.lock".
    return (path.parent_path() / ("." + path.filename().string() + ".lock")).string();
}

// The lock is a file of its own, ".<name>.lock" beside the file, as the file itself is replaced on
// every save. Its holder removes it before letting go; whoever waited on the removed one tries again.
int LockFile(const std::string& fileName, unsigned mode) {
    const std::string lockName = LockFileName(fileName);
    for (;;) {
        // The lock file is created with the settings file's new-file mode.
        int fd = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode);
        if (fd < 0) FailWrite(fileName, errno);
        int locked = 0;
        while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (locked != 0) {
            int error = errno;
            ::close(fd);
            FailWrite(fileName, error);
        }
        struct stat held {
        }, named{};
        // The descriptor is kept only if the name still leads to the file it has locked. A holder
        // unlinks the lock file before closing it, so a waiter that then gets the lock holds a
        // removed file and must reopen the name to share the lock others now use.
        if (::fstat(fd, &held) == 0 && ::stat(lockName.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            return fd;
        ::close(fd);
    }
}

// False with errno set when the text cannot be written whole.
bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The rename is only durable once the folder is on disk too; failing here loses nothing written.
void SyncFolder(const std::string& fileName) {
    std::string folder = fs::path(fileName).parent_path().string();
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Written beside the file and renamed over it, so a crash never leaves half a file; the temporary
// file has the final mode from its first byte.
void SaveText(const std::string& fileName, const std::string& content, mode_t mode) {
    std::string temp = fileName + ".tmp" + std::to_string(::getpid());
    // The file is created with at most owner read and write, then given the full mode before any
    // byte is written. O_NOFOLLOW makes the open fail when the temporary name is a symbolic link.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode & 0600);
    if (fd < 0) FailWrite(fileName, errno);
    int error = 0;
    // The first failing errno is kept through close. The rename happens only when everything
    // before it succeeded; on any failure the temporary file is removed and the original stays.
    if (::fchmod(fd, mode) != 0 || !WriteAll(fd, content) || ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temp.c_str(), fileName.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        FailWrite(fileName, error);
    }
    SyncFolder(fileName);
}

std::string HeldName(const std::string& fileName) {
    std::error_code ec;
    // "a.ini" and "./a.ini" map to one key; if the absolute path cannot be made, the name is used
    // as given.
    fs::path full = fs::absolute(fileName, ec);
    return ec ? fileName : full.lexically_normal().string();
}

}  // namespace

struct TIniFileScope::TDocument {
    std::string fileName;
    unsigned newFileMode = 0644;
    bool writable = false;
    std::optional<unsigned> mode;  // set: the mode of the saved file, whatever it had
    // Set by any edit; Commit saves only when it is set.
    bool changed = false;
    std::vector<TMyIniFile::Line> lines;
};

namespace {

// The files held by scopes of this thread, by absolute name.
thread_local std::map<std::string, TIniFileScope::TDocument*> HeldDocuments;

TIniFileScope::TDocument* Held(const std::string& fileName) {
    auto it = HeldDocuments.find(HeldName(fileName));
    return it == HeldDocuments.end() ? nullptr : it->second;
}

}  // namespace

TIniFileScope::TIniFileScope(const std::string& fileName, TAccess access, unsigned newFileMode) {
    // A file already held in this thread is shared, not reopened or locked again. A nested scope
    // owns nothing, so its Commit does nothing, and it must end before the owning scope.
    if ((FDocument = Held(fileName))) {
        if (access == Write && !FDocument->writable) FailReadOnly(fileName);
        return;
    }
    FOwned = std::make_unique<TDocument>();
    FOwned->fileName = fileName;
    FOwned->newFileMode = newFileMode;
    FOwned->writable = access == Write;
    // The lock is taken before loading, so no other locking writer can change the lines read until
    // this scope ends.
    if (access == Write) FLockFd = LockFile(fileName, newFileMode);
    try {
        // A strict load: an existing file that cannot be read fails, after the lock file is
        // removed and released.
        FOwned->lines = LoadLines(fileName, true);
    } catch (...) {
        if (FLockFd >= 0) ::unlink(LockFileName(fileName).c_str());
        if (FLockFd >= 0) ::close(FLockFd);
        throw;
    }
    FDocument = FOwned.get();
    HeldDocuments[HeldName(fileName)] = FDocument;
}

// No Commit happens here, so uncommitted changes are dropped. The lock file is unlinked before its
// descriptor is closed, which LockFile's identity check relies on.
TIniFileScope::~TIniFileScope() {
    if (FOwned) HeldDocuments.erase(HeldName(FOwned->fileName));
    if (FLockFd < 0) return;
    ::unlink(LockFileName(FOwned->fileName).c_str());
    ::close(FLockFd);  // releases the lock
}

void TIniFileScope::SetFileMode(unsigned mode) {
    FDocument->mode = mode;
    // Marks the document changed so Commit saves even with no other edit.
    FDocument->changed = true;
}

void TIniFileScope::Commit() {
    if (!FOwned || !FOwned->changed) return;
    std::string content;
    for (const TMyIniFile::Line& line : FOwned->lines) content += line.text + "\r\n";
    struct stat st {};
    // The mode set by SetFileMode wins, then the existing file's permission bits, then the
    // new-file mode.
    mode_t mode = FOwned->mode                                 ? *FOwned->mode
                  : ::stat(FOwned->fileName.c_str(), &st) == 0 ? (st.st_mode & 07777)
                                                               : FOwned->newFileMode;
    SaveText(FOwned->fileName, content, mode);
    FOwned->changed = false;
}

TMyIniFile::TMyIniFile(std::string fileName, unsigned newFileMode)
    : FFileName(std::move(fileName)), FNewFileMode(newFileMode) {}

const std::vector<TMyIniFile::Line>& TMyIniFile::Lines(std::vector<Line>& local) const {
    // A held document is returned by reference. Otherwise the file is loaded leniently into the
    // caller's local, so an unreadable file reads as empty and the result lives only as long as
    // local.
    if (const TIniFileScope::TDocument* held = Held(FFileName)) return held->lines;
    local = LoadLines(FFileName, false);
    return local;
}

namespace {

template <class Lines>
auto FindSection(Lines& lines, const std::string& section) {
    // Only the first matching section is used; keys in a later section of the same name are never
    // found.
    for (auto it = lines.begin(); it != lines.end(); ++it)
        if (it->section && SameText(*it->section, section)) return it;
    return lines.end();
}

// The first line of the key inside the section that starts at `from` (end() when absent).
template <class Lines, class It>
It FindKey(Lines& lines, It from, const std::string& key) {
    for (auto it = std::next(from); it != lines.end() && !it->section; ++it)
        if (it->key && SameText(*it->key, key)) return it;
    return lines.end();
}

}  // namespace

std::string TMyIniFile::ReadString(const std::string& section, const std::string& key,
                                   const std::string& fallback) const {
    std::vector<Line> local;
    const auto& lines = Lines(local);
    auto sec = FindSection(lines, section);
    if (sec == lines.end()) return fallback;
    auto line = FindKey(lines, sec, key);
    // A key present with an empty value gives "", not the fallback.
    return line == lines.end() ? fallback : CookValue(line->value);
}

int TMyIniFile::ReadInteger(const std::string& section, const std::string& key, int fallback) const {
    return StrToIntDef(ReadString(section, key, ""), fallback);
}

bool TMyIniFile::ReadBool(const std::string& section, const std::string& key, bool fallback) const {
    // Any nonzero integer is true; the fallback travels through ReadInteger as 1 or 0.
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

bool TMyIniFile::SectionExists(const std::string& section) const {
    std::vector<Line> local;
    const auto& lines = Lines(local);
    return FindSection(lines, section) != lines.end();
}

bool TMyIniFile::ValueExists(const std::string& section, const std::string& key) const {
    std::vector<Line> local;
    const auto& lines = Lines(local);
    auto sec = FindSection(lines, section);
    return sec != lines.end() && FindKey(lines, sec, key) != lines.end();
}

std::vector<std::string> TMyIniFile::ReadSection(const std::string& section) const {
    std::vector<std::string> keys;
    std::vector<Line> local;
    const auto& lines = Lines(local);
    auto sec = FindSection(lines, section);
    if (sec == lines.end()) return keys;
    // Keys come in file order; a key repeated under SameText is listed once, in its first
    // spelling.
    for (auto it = std::next(sec); it != lines.end() && !it->section; ++it) {
        if (!it->key) continue;
        bool seen = false;
        for (const auto& k : keys) seen = seen || SameText(k, *it->key);
        if (!seen) keys.push_back(*it->key);
    }
    return keys;
}

std::vector<std::string> TMyIniFile::ReadSections() const {
    std::vector<std::string> names;
    std::vector<Line> local;
    for (const Line& line : Lines(local)) {
        if (!line.section) continue;
        bool seen = false;
        for (const auto& n : names) seen = seen || SameText(n, *line.section);
        if (!seen) names.push_back(*line.section);
    }
    return names;
}

void TMyIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    TIniFileScope::TDocument* held = Held(FFileName);
    if (!held) {
        // With no held document the call opens its own write scope, repeats itself against it and
        // commits. To batch several writes under one lock and save, hold a scope around them.
        TIniFileScope file(FFileName, TIniFileScope::Write, FNewFileMode);
        WriteString(section, key, value);
        file.Commit();
        return;
    }
    if (!held->writable) FailReadOnly(FFileName);
    std::vector<Line>& lines = held->lines;
    Line entry = ParseLine(key + "=" + RawValue(value));
    // Only the first matching key line is replaced; later duplicates stay as they are.
    auto sec = FindSection(lines, section);
    if (sec == lines.end()) {
        // A new section goes at the end, after a blank line unless the file is empty or already
        // ends blank.
        if (!lines.empty() && !Trim(lines.back().text).empty()) lines.push_back(ParseLine(""));
        lines.push_back(ParseLine("[" + section + "]"));
        lines.push_back(entry);
    } else if (auto line = FindKey(lines, sec, key); line != lines.end()) {
        *line = entry;
    } else {
        // After the last non-blank line of the section.
        auto insertAt = std::next(sec);
        // Trailing blank lines stay after the new key: with "[S]", "a=1", "", "[T]" the key goes
        // between "a=1" and the blank line.
        for (auto it = std::next(sec); it != lines.end() && !it->section; ++it)
            if (!Trim(it->text).empty()) insertAt = std::next(it);
        lines.insert(insertAt, entry);
    }
    held->changed = true;
}

void TMyIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
    WriteString(section, key, std::to_string(value));
}

void TMyIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}
