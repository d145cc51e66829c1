#include "platform/os/UMyIniFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/os/UErrors.h"
#include "platform/os/UTextUtil.h"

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
    bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                  value.back() == value.front();
    if (quoted || Trim(value) != value) return "\"" + value + "\"";
    return value;
}

}  // namespace

TMyIniFile::TMyIniFile(std::string fileName, unsigned newFileMode)
    : FFileName(std::move(fileName)), FNewFileMode(newFileMode) {}

std::vector<TMyIniFile::Line> TMyIniFile::Load() const {
    std::vector<Line> lines;
    std::ifstream in(FFileName, std::ios::binary);
    if (!in) return lines;
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string content = WindowsTextToUtf8(buffer.str());
    size_t start = 0;
    while (start < content.size()) {
        size_t nl = content.find('\n', start);
        size_t end = nl == std::string::npos ? content.size() : nl;
        size_t len = end - start;
        if (len > 0 && content[end - 1] == '\r') --len;
        lines.push_back(ParseLine(content.substr(start, len)));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

void TMyIniFile::Save(const std::vector<Line>& lines) const {
    std::string content;
    for (const Line& line : lines) content += line.text + "\r\n";

    struct stat st {};
    mode_t mode = ::stat(FFileName.c_str(), &st) == 0 ? (st.st_mode & 07777) : FNewFileMode;
    // Written beside the file and renamed over it, so a crash never leaves half a file.
    std::string temp = FFileName + ".tmp" + std::to_string(::getpid());
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) throw EError("Cannot write " + FFileName);
    ::fchmod(::fileno(f), mode);
    bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(temp.c_str(), FFileName.c_str()) != 0) {
        std::remove(temp.c_str());
        throw EError("Cannot write " + FFileName);
    }
}

namespace {

template <class Lines>
auto FindSection(Lines& lines, const std::string& section) {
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
    auto lines = Load();
    auto sec = FindSection(lines, section);
    if (sec == lines.end()) return fallback;
    auto line = FindKey(lines, sec, key);
    return line == lines.end() ? fallback : CookValue(line->value);
}

int TMyIniFile::ReadInteger(const std::string& section, const std::string& key, int fallback) const {
    return StrToIntDef(ReadString(section, key, ""), fallback);
}

bool TMyIniFile::ReadBool(const std::string& section, const std::string& key, bool fallback) const {
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

bool TMyIniFile::SectionExists(const std::string& section) const {
    auto lines = Load();
    return FindSection(lines, section) != lines.end();
}

bool TMyIniFile::ValueExists(const std::string& section, const std::string& key) const {
    auto lines = Load();
    auto sec = FindSection(lines, section);
    return sec != lines.end() && FindKey(lines, sec, key) != lines.end();
}

std::vector<std::string> TMyIniFile::ReadSection(const std::string& section) const {
    std::vector<std::string> keys;
    auto lines = Load();
    auto sec = FindSection(lines, section);
    if (sec == lines.end()) return keys;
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
    for (const Line& line : Load()) {
        if (!line.section) continue;
        bool seen = false;
        for (const auto& n : names) seen = seen || SameText(n, *line.section);
        if (!seen) names.push_back(*line.section);
    }
    return names;
}

void TMyIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    auto lines = Load();
    Line entry = ParseLine(key + "=" + RawValue(value));
    auto sec = FindSection(lines, section);
    if (sec == lines.end()) {
        if (!lines.empty() && !Trim(lines.back().text).empty()) lines.push_back(ParseLine(""));
        lines.push_back(ParseLine("[" + section + "]"));
        lines.push_back(entry);
    } else if (auto line = FindKey(lines, sec, key); line != lines.end()) {
        *line = entry;
    } else {
        // After the last non-blank line of the section.
        auto insertAt = std::next(sec);
        for (auto it = std::next(sec); it != lines.end() && !it->section; ++it)
            if (!Trim(it->text).empty()) insertAt = std::next(it);
        lines.insert(insertAt, entry);
    }
    Save(lines);
}

void TMyIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
    WriteString(section, key, std::to_string(value));
}

void TMyIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}
