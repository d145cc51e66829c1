/*
 * Writes rejected source rows to a bad file through a text writer configured from the reader,
 * opening the file only when the first row is written. The calls follow this order for each item:
 * StartCreate, Setup once the reader is open, any number of WriteRow calls, then Finish. Opening
 * shifts the earlier files one number up and falls back to the documents folder; failures are
 * logged and the first is kept in FError rather than thrown, so the load goes on.
 */
#include "write/UBadFileCreator.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "base/ULogger.h"
#include "base/USettings.h"
#include "platform/os/UErrors.h"
#include "platform/os/UFolders.h"
#include "read/UDataReader.h"
#include "write/UTxtWriter.h"

namespace {

std::string Numbered(const std::string& path, int number) {
    // Number 0 is the path itself; for example ("bad.csv", 2) gives "bad.csv.2".
    return number == 0 ? path : path + "." + std::to_string(number);
}

bool Exists(const std::string& path) {
    std::error_code ec;
    // The error_code overload: a path that cannot be checked counts as absent instead of throwing.
    return std::filesystem::exists(path, ec);
}

std::string FileError(const std::string& verb, const std::string& path) {
    // errno is read when the message is built, so this must be called right after the failing
    // remove or rename.
    return "Cannot " + verb + " file \"" + path + "\". " + std::strerror(errno);
}

// The earlier files at the path move up one number; the oldest beyond the kept count goes.
void KeepEarlier(const std::string& path, int kept) {
    // With no file at the base path nothing is shifted, and numbered files from earlier runs stay
    // as they are.
    if (!Exists(path)) return;
    const std::string oldest = Numbered(path, kept);
    if (Exists(oldest) && std::remove(oldest.c_str()) != 0) throw EError(FileError("delete", oldest));
    // Going downwards keeps each rename from landing on a file not yet moved: with kept 3, ".3" is
    // deleted, then ".2" becomes ".3", ".1" becomes ".2" and the base file becomes ".1"; with kept
    // 0 the base file itself is deleted.
    for (int number = kept - 1; number >= 0; --number) {
        const std::string from = Numbered(path, number);
        if (Exists(from) && std::rename(from.c_str(), Numbered(path, number + 1).c_str()) != 0)
            throw EError(FileError("rename", from));
    }
}

}  // namespace

TBadFileCreator::TBadFileCreator() : FWriter(std::make_unique<TTxtWriter>()) {}

TBadFileCreator::~TBadFileCreator() = default;

void TBadFileCreator::StartCreate() {
    // FOpened is not reset here; Finish clears it.
    FWriter->SetEncoding(BadFileByteOrderMark() ? "UTF-8 + BOM" : "UTF-8");
    FHasRows = false;
    FCreated = false;
    FOpenFailed = false;
    FError.clear();
}

void TBadFileCreator::Setup(TDataReader& reader) {
    FReader = &reader;
    // FPath starts as the reader's path and is replaced only when Open succeeds at the fallback.
    FPath = reader.BadFileName();
    FWriter->SetDelimiter(",");
    FWriter->SetQuote('"');
    FWriter->SetWithHeader(reader.HeaderInBadFile());
    // The column count is fixed here; each WriteRow sets exactly this many values.
    FColumnCount = reader.FieldCount();
    std::vector<std::string> names;
    for (int i = 0; i < FColumnCount; ++i) names.push_back(reader.FieldName(i));
    FWriter->SetFieldNames(names);
}

void TBadFileCreator::NoteError(const std::string& text) {
    TLog::GetLogger().Error(text);
    // Every error is logged, but only the first one is kept for Error.
    if (FError.empty()) FError = text;
}

// Opening keeps the earlier files at the path; when the path cannot take a file, the product
// folder of the documents folder is tried.
void TBadFileCreator::Open() {
    const std::string fallback =
        GetDocumentsFolder() + "/Marrowgate/" + std::filesystem::path(FPath).filename().string();
    for (const std::string& path : {FPath, fallback}) {
        try {
            FWriter->SetFileName(path);
            // Rotation uses the name as the writer holds it after SetFileName, and runs before
            // BeforeWork opens the new file.
            KeepEarlier(FWriter->FileName(), BadFilesKept());
            FWriter->BeforeWork();
            // FPath changes only on success, so Path names the file actually being written.
            FPath = path;
            FCreated = true;
            FOpened = true;
            return;
        } catch (const std::exception& e) {
            // A failure at the fallback propagates to WriteRow; one at the reader's path is logged
            // at debug level only. When the reader's path equals the fallback, its first failure
            // already propagates.
            if (path == fallback) throw;
            TLog::GetLogger().Debug("Create bad file error: " + std::string(e.what()));
        }
    }
}

void TBadFileCreator::WriteRow() {
    WriteRow([this](int i) -> std::optional<std::string> {
        // A NULL in the reader becomes nullopt, which the writer stores as an empty field.
        if (FReader->IsNull(i)) return std::nullopt;
        return FReader->Value(i);
    });
}

void TBadFileCreator::WriteRow(const std::function<std::optional<std::string>(int)>& value) {
    if (!FOpened) {
        // After one failed open, later rows of this item are dropped without further reports.
        if (FOpenFailed) return;
        try {
            Open();
        } catch (const std::exception& e) {
            FOpenFailed = true;  // one report per item, not one per failed row
            NoteError("Create bad file error: " + std::string(e.what()));
            return;
        }
    }
    try {
        FWriter->BeginRecord();
        for (int i = 0; i < FColumnCount; ++i) {
            const std::optional<std::string> text = value(i);
            if (text)
                FWriter->SetValue(i, *text);
            else
                FWriter->SetNull(i);
        }
        FWriter->Write();
        // HasRows turns true only after a complete row reached Write, so a file whose every row
        // failed still counts as empty.
        FHasRows = true;
    } catch (const std::exception& e) {
        // A row that fails to write is logged and the next row is still tried.
        NoteError("Write bad file error: " + std::string(e.what()));
    }
}

void TBadFileCreator::Finish() {
    if (FOpened) {
        try {
            FWriter->AfterWork();
        } catch (const std::exception& e) {
            NoteError("Close bad file error: " + std::string(e.what()));
        }
        // Cleared even when AfterWork failed, so the next item opens a new file.
        FOpened = false;
    }
    // Only a file this item made may go: a clean rerun keeps the bad file of an earlier run.
    if (FCreated && !FHasRows) std::remove(FPath.c_str());
    // Cleared so that a second Finish cannot delete the file again.
    FCreated = false;
}
