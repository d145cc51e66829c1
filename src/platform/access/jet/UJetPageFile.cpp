#include "platform/access/jet/UJetPageFile.h"

#include <sys/file.h>
#include <unistd.h>

#include <cstring>

#include "platform/os/UErrors.h"

namespace {

constexpr char JournalMagic[8] = {'M', 'G', 'J', 'R', 'N', 'L', '0', '1'};
constexpr std::size_t MaxCachedPages = 2048;

void Check(bool ok, const std::string& what, const std::string& fileName) {
    if (!ok) throw EError(what + " " + fileName + ": " + std::strerror(errno));
}

void SyncFile(std::FILE* f, const std::string& name) {
    Check(std::fflush(f) == 0 && fsync(fileno(f)) == 0, "Cannot write", name);
}

}  // namespace

TJetPageFile::TJetPageFile(const std::string& fileName, bool create) : FFileName(fileName) {
    if (create) {
        if (std::FILE* existing = std::fopen(fileName.c_str(), "rb")) {
            std::fclose(existing);
            throw EError("The file " + fileName + " already exists");
        }
        FFile = std::fopen(fileName.c_str(), "w+b");
    } else {
        FFile = std::fopen(fileName.c_str(), "r+b");
    }
    Check(FFile != nullptr, "Cannot open", fileName);
    // One writer per file: a second one would overwrite the first one's pages.
    if (flock(fileno(FFile), LOCK_EX | LOCK_NB) != 0) {
        std::fclose(FFile);
        FFile = nullptr;
        throw EError("The file " + fileName + " is already open for writing");
    }
    if (!create) RecoverJournal();
    std::fseek(FFile, 0, SEEK_END);
    long size = std::ftell(FFile);
    if (size % JetPageSize != 0) {
        std::fclose(FFile);
        throw EError("The file " + fileName + " is not an Access database");
    }
    FPageCount = FCommittedCount = static_cast<std::uint32_t>(size / JetPageSize);
}

TJetPageFile::~TJetPageFile() {
    if (FFile) {
        Rollback();
        std::fclose(FFile);
    }
}

std::string TJetPageFile::JournalName() const { return FFileName + "-journal"; }

TJetPageFile::TCached& TJetPageFile::Load(std::uint32_t page) {
    auto it = FCache.find(page);
    if (it != FCache.end()) return it->second;
    if (page >= FPageCount) throw EError("Page " + std::to_string(page) + " is beyond the end of " + FFileName);
    TCached& c = FCache[page];
    c.Data.resize(JetPageSize);
    Check(std::fseek(FFile, static_cast<long>(page) * JetPageSize, SEEK_SET) == 0 &&
              std::fread(c.Data.data(), 1, JetPageSize, FFile) == JetPageSize,
          "Cannot read", FFileName);
    return c;
}

const TJetPage& TJetPageFile::Read(std::uint32_t page) { return Load(page).Data; }

TJetPage& TJetPageFile::Write(std::uint32_t page) {
    TCached& c = Load(page);
    if (FInStatement && page < FStatementCount && !FUndo.count(page)) FUndo.emplace(page, c.Data);
    c.Dirty = true;
    return c.Data;
}

std::uint32_t TJetPageFile::Allocate() {
    if (FPageCount >= JetMaxPages)
        throw EError("The Access file " + FFileName + " would grow beyond the 2 GB limit of its format");
    std::uint32_t page = FPageCount++;
    TCached& c = FCache[page];
    c.Data.assign(JetPageSize, 0);
    c.Dirty = true;
    return page;
}

void TJetPageFile::WritePageAt(std::uint32_t page, const TJetPage& data) {
    Check(std::fseek(FFile, static_cast<long>(page) * JetPageSize, SEEK_SET) == 0 &&
              std::fwrite(data.data(), 1, JetPageSize, FFile) == JetPageSize,
          "Cannot write", FFileName);
}

// Pages past the committed end need no journal: a rollback cuts them off. Writing them out
// early keeps memory flat however many rows one transaction adds.
void TJetPageFile::FlushNewPages() {
    for (auto& [page, c] : FCache)
        if (c.Dirty && page >= FCommittedCount) {
            WritePageAt(page, c.Data);
            c.Dirty = false;
        }
}

void TJetPageFile::ReleaseMemory() {
    if (FCache.size() < MaxCachedPages) return;
    FlushNewPages();
    for (auto it = FCache.begin(); it != FCache.end();)
        it = it->second.Dirty ? std::next(it) : FCache.erase(it);
}

// Order of a commit: originals of the changed old pages go to the journal and reach the disk;
// then the new and changed pages are written and synced; removing the journal is the commit.
void TJetPageFile::Commit() {
    std::vector<std::uint32_t> changedOld;
    for (auto& [page, c] : FCache)
        if (c.Dirty && page < FCommittedCount) changedOld.push_back(page);
    bool journaled = !changedOld.empty();
    if (journaled) {
        std::FILE* j = std::fopen(JournalName().c_str(), "wb");
        Check(j != nullptr, "Cannot write", JournalName());
        std::fwrite(JournalMagic, 1, sizeof JournalMagic, j);
        std::fwrite(&FCommittedCount, 4, 1, j);
        TJetPage original(JetPageSize);
        for (std::uint32_t page : changedOld) {
            Check(std::fseek(FFile, static_cast<long>(page) * JetPageSize, SEEK_SET) == 0 &&
                      std::fread(original.data(), 1, JetPageSize, FFile) == JetPageSize,
                  "Cannot read", FFileName);
            std::fwrite(&page, 4, 1, j);
            std::fwrite(original.data(), 1, JetPageSize, j);
        }
        // The end mark tells a complete journal from one cut short by a crash.
        std::uint32_t endMark = 0xFFFFFFFFu;
        std::fwrite(&endMark, 4, 1, j);
        SyncFile(j, JournalName());
        std::fclose(j);
    }
    // New pages first: until the old ones change, nothing points at them, and a reader of a
    // file whose writer died here sees the last commit.
    FlushNewPages();
    for (std::uint32_t page : changedOld) {
        TCached& c = FCache.at(page);
        WritePageAt(page, c.Data);
        c.Dirty = false;
    }
    // Pages written early by a statement that was undone lie past the end.
    std::fflush(FFile);
    Check(ftruncate(fileno(FFile), static_cast<off_t>(FPageCount) * JetPageSize) == 0, "Cannot write", FFileName);
    SyncFile(FFile, FFileName);
    if (journaled) std::remove(JournalName().c_str());
    FCommittedCount = FPageCount;
    EndStatement();
}

void TJetPageFile::BeginStatement() {
    FInStatement = true;
    FStatementCount = FPageCount;
    FUndo.clear();
}

void TJetPageFile::EndStatement() {
    FInStatement = false;
    FUndo.clear();
}

void TJetPageFile::UndoStatement() {
    for (auto it = FCache.begin(); it != FCache.end();)
        it = it->first >= FStatementCount ? FCache.erase(it) : std::next(it);
    for (auto& [page, data] : FUndo) {
        TCached& c = FCache[page];
        c.Data = std::move(data);
        c.Dirty = true;
    }
    FPageCount = FStatementCount;
    EndStatement();
}

void TJetPageFile::Rollback() {
    EndStatement();
    for (auto it = FCache.begin(); it != FCache.end();)
        it = (it->second.Dirty || it->first >= FCommittedCount) ? FCache.erase(it) : std::next(it);
    if (FPageCount != FCommittedCount) {
        std::fflush(FFile);
        Check(ftruncate(fileno(FFile), static_cast<off_t>(FCommittedCount) * JetPageSize) == 0, "Cannot write",
              FFileName);
        FPageCount = FCommittedCount;
    }
}

// A journal left by a crash: a complete one puts the originals back and cuts the file to its
// old length; an incomplete one was written before any page of the file changed.
void TJetPageFile::RecoverJournal() {
    std::FILE* j = std::fopen(JournalName().c_str(), "rb");
    if (!j) return;
    const long entry = 4 + JetPageSize;
    char magic[8] = {};
    std::uint32_t oldCount = 0, endMark = 0;
    std::fseek(j, 0, SEEK_END);
    long size = std::ftell(j);
    bool complete = size >= 16 && (size - 16) % entry == 0 && std::fseek(j, size - 4, SEEK_SET) == 0 &&
                    std::fread(&endMark, 4, 1, j) == 1 && endMark == 0xFFFFFFFFu && std::fseek(j, 0, SEEK_SET) == 0 &&
                    std::fread(magic, 1, 8, j) == 8 && std::memcmp(magic, JournalMagic, 8) == 0 &&
                    std::fread(&oldCount, 4, 1, j) == 1;
    if (complete) {
        TJetPage data(JetPageSize);
        for (long k = 0; k < (size - 16) / entry; ++k) {
            std::uint32_t page = 0;
            if (std::fread(&page, 4, 1, j) != 1 || std::fread(data.data(), 1, JetPageSize, j) != JetPageSize) {
                std::fclose(j);
                throw EError("Cannot read " + JournalName());
            }
            WritePageAt(page, data);
        }
        std::fflush(FFile);
        Check(ftruncate(fileno(FFile), static_cast<off_t>(oldCount) * JetPageSize) == 0, "Cannot write", FFileName);
        SyncFile(FFile, FFileName);
    }
    std::fclose(j);
    std::remove(JournalName().c_str());
}
