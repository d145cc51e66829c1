#include "platform/access/jet/UJetPageFile.h"

#include <sys/file.h>
#include <unistd.h>

#include <cstring>

#include "platform/os/UErrors.h"

namespace {

// A journal: the magic, the page count at the last commit, then records of a page number, the
// page's original bytes and a checksum of both. A record cut short by a crash fails its checksum;
// its page had not been written yet (the journal reaches the disk before any page it covers).
constexpr char JournalMagic[8] = {'M', 'G', 'J', 'R', 'N', 'L', '0', '2'};

std::uint32_t Checksum(std::uint32_t page, const TJetPage& data) {
    std::uint32_t h = 2166136261u;
    auto mix = [&h](std::uint8_t b) { h = (h ^ b) * 16777619u; };
    for (int k = 0; k < 4; ++k) mix(static_cast<std::uint8_t>(page >> (8 * k)));
    for (std::uint8_t b : data) mix(b);
    return h;
}

void Check(bool ok, const std::string& what, const std::string& fileName) {
    if (!ok) throw EError(what + " " + fileName + ": " + std::strerror(errno));
}

void SyncFile(std::FILE* f, const std::string& name) {
    Check(std::fflush(f) == 0 && fsync(fileno(f)) == 0, "Cannot write", name);
}

}  // namespace

TJetPageFile::TJetPageFile(const std::string& fileName, bool create)
    : FFileName(fileName), FCacheLimit(JetDefaultCachePages) {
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

TJetPageFile::TJetPageFile(const std::string& fileName, std::uint32_t pageSize,
                           std::shared_ptr<const TJetPageCipher> cipher, const TJetPageFile* writer)
    : FFileName(fileName),
      FPageSize(pageSize),
      FReadOnly(true),
      FCipher(std::move(cipher)),
      FWriter(writer),
      FCacheLimit(JetReaderCachePages) {
    FFile = std::fopen(fileName.c_str(), "rb");
    Check(FFile != nullptr, "Cannot open", fileName);
    // A writer's transaction may end the file before its new pages or after pages it took back.
    if (writer) {
        FPageCount = FCommittedCount = writer->FPageCount;
        return;
    }
    std::fseek(FFile, 0, SEEK_END);
    long size = std::ftell(FFile);
    if (size <= 0 || size % pageSize != 0 || size / pageSize > JetMaxPages) {
        std::fclose(FFile);
        FFile = nullptr;
        throw EError("the file ends inside page " + std::to_string(size / pageSize) +
                     "; it is truncated or damaged");
    }
    FPageCount = FCommittedCount = static_cast<std::uint32_t>(size / pageSize);
}

void TJetPageFile::CheckWritable() const {
    if (FReadOnly) throw EError("The file " + FFileName + " is open for reading only");
}

TJetPageFile::~TJetPageFile() {
    if (FFile) {
        Rollback();
        std::fclose(FFile);
    }
}

std::string TJetPageFile::JournalName(const std::string& fileName) {
    return fileName + "-journal";
}

TJetPageFile::TCached& TJetPageFile::Load(std::uint32_t page) {
    auto it = FCache.find(page);
    if (it != FCache.end()) return it->second;
    if (page >= FPageCount)
        throw EError("Page " + std::to_string(page) + " is beyond the end of " + FFileName);
    if (FReadOnly) return LoadAhead(page);
    TJetPage data(FPageSize);
    Check(std::fseek(FFile, static_cast<long>(page) * FPageSize, SEEK_SET) == 0 &&
              std::fread(data.data(), 1, FPageSize, FFile) == FPageSize,
          "Cannot read", FFileName);
    TCached& c = FCache[page];
    c.Data = std::move(data);
    return c;
}

// A reader mostly walks a table's pages in file order: the pages after this one come with it, in
// one read, up to the first one already held here or in the writer's memory.
TJetPageFile::TCached& TJetPageFile::LoadAhead(std::uint32_t page) {
    if (const TJetPage* changed = Unsaved(page)) return Keep(page, changed->data());
    std::uint32_t count = 1;
    while (count < ReadAheadPages && page + count < FPageCount && !FCache.count(page + count) &&
           !Unsaved(page + count))
        ++count;
    TJetPage block(static_cast<std::size_t>(count) * FPageSize);
    const ssize_t got =
        ::pread(fileno(FFile), block.data(), block.size(), static_cast<off_t>(page) * FPageSize);
    Check(got >= static_cast<ssize_t>(FPageSize), "Cannot read", FFileName);
    count = static_cast<std::uint32_t>(static_cast<std::size_t>(got) / FPageSize);
    for (std::uint32_t k = 0; k < count; ++k)
        Keep(page + k, block.data() + static_cast<std::size_t>(k) * FPageSize);
    return FCache[page];
}

// A page as read from the file, decoded into the cache.
TJetPageFile::TCached& TJetPageFile::Keep(std::uint32_t page, const std::uint8_t* data) {
    TCached& c = FCache[page];
    c.Data.assign(data, data + FPageSize);
    if (FCipher && page > 0) FCipher->Decode(page, c.Data.data(), FPageSize);
    return c;
}

// The writer's changed page that the file does not hold yet; null for a page the file holds as
// the transaction left it (unchanged, or written early).
const TJetPage* TJetPageFile::Unsaved(std::uint32_t page) const {
    if (!FWriter) return nullptr;
    auto it = FWriter->FCache.find(page);
    return it != FWriter->FCache.end() && it->second.Dirty ? &it->second.Data : nullptr;
}

const TJetPage& TJetPageFile::Read(std::uint32_t page) {
    return Load(page).Data;
}

TJetPage& TJetPageFile::Write(std::uint32_t page) {
    CheckWritable();
    TCached& c = Load(page);
    if (FInStatement && page < FStatementCount && !FUndo.count(page)) FUndo.emplace(page, c.Data);
    c.Dirty = true;
    return c.Data;
}

std::uint32_t TJetPageFile::Allocate() {
    CheckWritable();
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
    if (FCache.size() < FCacheLimit) return;
    FlushNewPages();
    JournalChangedPages();
    WriteChangedPages();
    for (auto it = FCache.begin(); it != FCache.end();)
        it = it->second.Dirty ? std::next(it) : FCache.erase(it);
}

// Originals of the changed old pages not journaled yet go to the journal, which reaches the disk.
void TJetPageFile::JournalChangedPages() {
    std::vector<std::uint32_t> fresh;
    for (auto& [page, c] : FCache)
        if (c.Dirty && page < FCommittedCount && !FJournaled.count(page)) fresh.push_back(page);
    if (fresh.empty()) return;
    const std::string name = JournalName(FFileName);
    if (!FJournal) {
        FJournal = std::fopen(name.c_str(), "w+b");
        Check(FJournal != nullptr, "Cannot write", name);
        std::fwrite(JournalMagic, 1, sizeof JournalMagic, FJournal);
        std::fwrite(&FCommittedCount, 4, 1, FJournal);
    }
    TJetPage original(JetPageSize);
    for (std::uint32_t page : fresh) {
        Check(std::fseek(FFile, static_cast<long>(page) * JetPageSize, SEEK_SET) == 0 &&
                  std::fread(original.data(), 1, JetPageSize, FFile) == JetPageSize,
              "Cannot read", FFileName);
        std::uint32_t sum = Checksum(page, original);
        Check(std::fseek(FJournal, 0, SEEK_END) == 0 && std::fwrite(&page, 4, 1, FJournal) == 1 &&
                  std::fwrite(original.data(), 1, JetPageSize, FJournal) == JetPageSize &&
                  std::fwrite(&sum, 4, 1, FJournal) == 1,
              "Cannot write", name);
        FJournaled.insert(page);
    }
    SyncFile(FJournal, name);
}

// Only after JournalChangedPages: every changed old page has its original in the journal.
void TJetPageFile::WriteChangedPages() {
    for (auto& [page, c] : FCache)
        if (c.Dirty) {
            WritePageAt(page, c.Data);
            c.Dirty = false;
        }
}

// Order of a commit: originals of the changed old pages reach the disk in the journal; then the
// new and changed pages are written and synced; removing the journal is the commit.
void TJetPageFile::Commit() {
    JournalChangedPages();
    WriteChangedPages();
    // Pages written early by a statement that was undone lie past the end.
    std::fflush(FFile);
    Check(ftruncate(fileno(FFile), static_cast<off_t>(FPageCount) * JetPageSize) == 0, "Cannot write",
          FFileName);
    SyncFile(FFile, FFileName);
    if (FJournal) {
        std::fclose(FJournal);
        FJournal = nullptr;
        std::remove(JournalName(FFileName).c_str());
        FJournaled.clear();
    }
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
    if (FJournal) {
        // Pages written early: their originals come back from the journal.
        FCache.clear();
        PlayBackJournal(FJournal);
        std::fclose(FJournal);
        FJournal = nullptr;
        std::remove(JournalName(FFileName).c_str());
        FJournaled.clear();
    }
    if (FPageCount != FCommittedCount) {
        std::fflush(FFile);
        Check(ftruncate(fileno(FFile), static_cast<off_t>(FCommittedCount) * JetPageSize) == 0,
              "Cannot write", FFileName);
        FPageCount = FCommittedCount;
    }
}

// Puts back the original of every intact record and cuts the file to its committed length.
void TJetPageFile::PlayBackJournal(std::FILE* j) {
    char magic[8] = {};
    std::uint32_t oldCount = 0;
    if (std::fseek(j, 0, SEEK_SET) != 0 || std::fread(magic, 1, 8, j) != 8 ||
        std::memcmp(magic, JournalMagic, 8) != 0 || std::fread(&oldCount, 4, 1, j) != 1)
        return;  // cut before its header: no page of the file had changed
    TJetPage data(JetPageSize);
    std::uint32_t page = 0, sum = 0;
    while (std::fread(&page, 4, 1, j) == 1 && std::fread(data.data(), 1, JetPageSize, j) == JetPageSize &&
           std::fread(&sum, 4, 1, j) == 1 && sum == Checksum(page, data))
        WritePageAt(page, data);
    std::fflush(FFile);
    Check(ftruncate(fileno(FFile), static_cast<off_t>(oldCount) * JetPageSize) == 0, "Cannot write",
          FFileName);
    SyncFile(FFile, FFileName);
}

// A journal left by a writer that died: its originals make the file what it was at its last commit.
void TJetPageFile::RecoverJournal() {
    const std::string name = JournalName(FFileName);
    std::FILE* j = std::fopen(name.c_str(), "rb");
    if (!j) return;
    try {
        PlayBackJournal(j);
    } catch (...) {
        std::fclose(j);
        throw;
    }
    std::fclose(j);
    std::remove(name.c_str());
}
