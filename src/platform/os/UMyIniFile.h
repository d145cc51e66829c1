#pragma once
// TMyIniFile: the one reader and writer of ini-format text files (session files, logon sections,
// config.ini, the settings store). Files are read by the Windows text rule and written in UTF-8.
// Outside a TIniFileScope every call reads the file afresh and every write saves it (under the
// file's lock); inside one, the file is parsed once and saved once. Values are read whole.
#include <memory>
#include <string>
#include <vector>

class TMyIniFile {
  public:
    explicit TMyIniFile(std::string fileName, unsigned newFileMode = 0644);

    const std::string& FileName() const { return FFileName; }

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& fallback) const;
    int ReadInteger(const std::string& section, const std::string& key, int fallback) const;
    bool ReadBool(const std::string& section, const std::string& key, bool fallback) const;
    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;
    // Key names of a section in file order (first occurrence of each).
    std::vector<std::string> ReadSection(const std::string& section) const;
    std::vector<std::string> ReadSections() const;

    // Replaces the key in place, or appends it at the end of its section, or appends the section.
    // Fails with an error when the file cannot be written.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int value);
    // Truth values are written "1" and "0", as Windows ini files have them.
    void WriteBool(const std::string& section, const std::string& key, bool value);

    struct Line;  // one line of the file, parsed

  private:
    // The lines of the file: those of its scope, else read into `local`.
    const std::vector<Line>& Lines(std::vector<Line>& local) const;

    std::string FFileName;
    unsigned FNewFileMode;
};

// One ini file held in memory for a series of reads and writes on this thread: every TMyIniFile of
// the same file name uses the lines parsed once, and writes change only them until Commit. A Write
// scope holds the file's lock (flock on ".<name>.lock" beside it, removed again at its end) from
// reading until it ends, so two processes saving the file at once each keep the other's values. A scope for a
// file that this thread already holds joins the first and leaves the saving to it.
class TIniFileScope {
  public:
    enum TAccess { Read, Write };
    // A missing file has no lines yet. Fails when an existing file cannot be read ("Cannot read file
    // "<file>": Is a directory"), or for Write when the lock cannot be taken ("Cannot write ...").
    TIniFileScope(const std::string& fileName, TAccess access, unsigned newFileMode = 0644);
    ~TIniFileScope();
    TIniFileScope(const TIniFileScope&) = delete;
    TIniFileScope& operator=(const TIniFileScope&) = delete;

    // The mode the saved file gets instead of its own (0600 once it holds a password).
    void SetFileMode(unsigned mode);
    // Saves the file when anything changed: written whole into a temporary file beside it, flushed
    // to disk and renamed over it, keeping an existing file's mode. Fails with "Cannot write ...".
    void Commit();

    struct TDocument;

  private:
    std::unique_ptr<TDocument> FOwned;  // none when joined to an outer scope
    TDocument* FDocument = nullptr;
    int FLockFd = -1;
};
