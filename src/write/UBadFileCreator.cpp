#include "write/UBadFileCreator.h"

#include <cstdio>
#include <filesystem>

#include "app/ULogger.h"
#include "platform/os/UFolders.h"
#include "read/UDataReader.h"
#include "write/UTxtWriter.h"

TBadFileCreator::TBadFileCreator() : FWriter(std::make_unique<TTxtWriter>()) {
    FWriter->SetEncoding("UTF-8 + BOM");
}

TBadFileCreator::~TBadFileCreator() = default;

void TBadFileCreator::StartCreate() {
    FHasRows = false;
    FCreated = false;
    FOpenFailed = false;
    FError.clear();
}

void TBadFileCreator::Setup(TDataReader& reader) {
    FReader = &reader;
    FPath = reader.BadFileName();
    FWriter->SetDelimiter(",");
    FWriter->SetQuote('"');
    FWriter->SetWithHeader(reader.HeaderInBadFile());
    FColumnCount = reader.FieldCount();
    std::vector<std::string> names;
    for (int i = 0; i < FColumnCount; ++i) names.push_back(reader.FieldName(i));
    FWriter->SetFieldNames(names);
}

void TBadFileCreator::NoteError(const std::string& text) {
    TLog::GetLogger().Error(text);
    if (FError.empty()) FError = text;
}

// Opening keeps an earlier file at the path as ".bak"; when the path cannot take a file, the
// product folder of the documents folder is tried.
void TBadFileCreator::Open() {
    const std::string fallback =
        GetDocumentsFolder() + "/Marrowgate/" + std::filesystem::path(FPath).filename().string();
    for (const std::string& path : {FPath, fallback}) {
        try {
            FWriter->SetFileName(path);
            FWriter->BeforeWork();
            FPath = path;
            FCreated = true;
            FOpened = true;
            return;
        } catch (const std::exception& e) {
            if (path == fallback) throw;
            TLog::GetLogger().Debug("Create bad file error: " + std::string(e.what()));
        }
    }
}

void TBadFileCreator::WriteRow() {
    WriteRow([this](int i) -> std::optional<std::string> {
        if (FReader->IsNull(i)) return std::nullopt;
        return FReader->Value(i);
    });
}

void TBadFileCreator::WriteRow(const std::function<std::optional<std::string>(int)>& value) {
    if (!FOpened) {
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
        FHasRows = true;
    } catch (const std::exception& e) {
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
        FOpened = false;
    }
    // Only a file this item made may go: a clean rerun keeps the bad file of an earlier run.
    if (FCreated && !FHasRows) std::remove(FPath.c_str());
    FCreated = false;
}
