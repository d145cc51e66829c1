#pragma once
// TMyIniFile: the one reader and writer of ini-format text files (session files, logon sections,
// config.ini, the settings store). Every call reads the file afresh; every write rewrites it whole.
// Values are read whole, however long. A file from Windows that is not UTF-8 is read as
// Windows-1252; files are written in UTF-8.
#include <string>
#include <vector>

class TMyIniFile {
public:
    explicit TMyIniFile(std::string fileName, unsigned newFileMode = 0644);

    const std::string& FileName() const { return FFileName; }

    std::string ReadString(const std::string& section, const std::string& key, const std::string& fallback) const;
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
    std::vector<Line> Load() const;
    void Save(const std::vector<Line>& lines) const;

    std::string FFileName;
    unsigned FNewFileMode;
};
