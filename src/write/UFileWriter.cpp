#include "write/UFileWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "parse/UDateFormatParser.h"
#include "platform/os/UFolders.h"
#include "platform/os/UUtf16.h"

namespace {

std::string FileError(const std::string& verb, const std::string& fileName) {
    return "Cannot " + verb + " file \"" + fileName + "\". " + std::strerror(errno);
}

bool FileExists(const std::string& fileName) {
    std::error_code ec;
    return std::filesystem::exists(fileName, ec);
}

// An existing file moves to name + ".bak", replacing an older one.
void KeepAsBackup(const std::string& fileName) {
    if (!FileExists(fileName)) return;
    const std::string backup = fileName + ".bak";
    if (FileExists(backup) && std::remove(backup.c_str()) != 0) throw EError(FileError("delete", backup));
    if (std::rename(fileName.c_str(), backup.c_str()) != 0) throw EError(FileError("rename", fileName));
}

std::string Utf16Bytes(const std::string& text, bool bigEndian) {
    std::string bytes;
    for (char16_t unit : Utf8ToUtf16(text)) {
        const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

bool IsUtf8Encoding(const std::string& encoding) {
    // Text is held as UTF-8, which is also this platform's ANSI code page.
    return encoding == "ANSI" || encoding == "UTF-8" || encoding == "UTF-8 + BOM";
}

}  // namespace

std::string TFileWriter::Desc() const {
    return "To File: " + FFileName;
}

void TFileWriter::InitBySourceTableStruct(TTableStruct& source) {
    FTableName = source.TableName;
    FFieldNames = source.FieldNames;
    FFieldTypes = source.FieldTypes;
}

void TFileWriter::SetFileName(const std::string& path) {
    FFileNameGiven = path;
    FFileName = ExpandDatePlaceholders(path);
}

TFlatFileWriter::~TFlatFileWriter() = default;

void TFlatFileWriter::OpenFile() {
    CloseFile();
    const std::filesystem::path folder = std::filesystem::path(FFileName).parent_path();
    if (!folder.empty() && !ForceDirectories(folder.string()))
        throw EError("Cannot create \"" + folder.string() + "\"");
    KeepAsBackup(FFileName);
    errno = 0;
    FStream.open(FFileName, std::ios::binary | std::ios::trunc);
    if (!FStream.is_open()) throw EError(FileError("create", FFileName));
    if (FEncoding == "UTF-8 + BOM")
        FStream << "\xEF\xBB\xBF";
    else if (FEncoding == "Unicode Big Endian")
        FStream << "\xFE\xFF";
    else if (!IsUtf8Encoding(FEncoding))
        FStream << "\xFF\xFE";
}

void TFlatFileWriter::CloseFile() {
    if (!FStream.is_open()) return;
    FStream.close();
    if (FStream.fail()) throw EError(FileError("write", FFileName));
}

void TFlatFileWriter::WriteText(const std::string& text) {
    if (!FStream.is_open()) throw EError("File \"" + FFileName + "\" is not open");
    if (IsUtf8Encoding(FEncoding))
        FStream << text;
    else
        FStream << Utf16Bytes(text, FEncoding == "Unicode Big Endian");
    if (!FStream) throw EError(FileError("write", FFileName));
}
