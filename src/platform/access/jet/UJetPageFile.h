#pragma once
// The pages of one Jet file with all-or-nothing commits: a rollback journal keeps the original
// of every page a transaction changes, so a failed statement or a crash leaves the file as it
// was at the last commit (once the journal is played back by the next open). Changed pages go
// to the file early when more than the cache limit are in memory. Opened for reading, it serves
// pages of any size, decoding those of an encoded or encrypted file, and can read through a
// writer's transaction. Internal to the Jet layer.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

constexpr std::uint32_t JetPageSize = 4096;
constexpr std::uint32_t JetJet3PageSize = 2048;
// 2 GB, the size limit of the Jet4 and ACE formats.
constexpr std::uint32_t JetMaxPages = 0x80000000u / JetPageSize;

// Pages one writer keeps in memory unless told otherwise (8 MB).
constexpr std::size_t JetDefaultCachePages = 2048;
// Pages a reader fetches with one read (128 KB of 4 KB pages), and keeps at most (1 MB): each table
// reader has its own.
constexpr std::uint32_t ReadAheadPages = 32;
constexpr std::size_t JetReaderCachePages = 256;

using TJetPage = std::vector<std::uint8_t>;

// Decodes the pages after the first of an encoded or encrypted file as they are read; one cipher
// serves several readers of a file at once.
class TJetPageCipher {
  public:
    virtual ~TJetPageCipher() = default;
    virtual void Decode(std::uint32_t page, std::uint8_t* data, std::size_t size) const = 0;
};

class TJetPageFile {
  public:
    // Opens an existing file (rolling back an interrupted commit first) or creates an empty one.
    TJetPageFile(const std::string& fileName, bool create);
    // Opens a file for reading only: pages of pageSize bytes, those after the first decoded by
    // cipher unless it is null. Fails when the file is not a whole number of pages.
    // With writer (open on the same file), the file reads as the writer's transaction has changed
    // it so far: the pages only its memory holds come from there. Read nothing while it changes pages.
    TJetPageFile(const std::string& fileName, std::uint32_t pageSize,
                 std::shared_ptr<const TJetPageCipher> cipher, const TJetPageFile* writer = nullptr);
    ~TJetPageFile();
    TJetPageFile(const TJetPageFile&) = delete;
    TJetPageFile& operator=(const TJetPageFile&) = delete;

    // The journal beside a file: while it exists, the file holds changes that are not committed.
    static std::string JournalName(const std::string& fileName);
    // Pages held in memory before changed ones are written early (their originals journaled first).
    void SetCacheLimit(std::size_t pages) { FCacheLimit = pages; }

    std::uint32_t PageCount() const { return FPageCount; }
    std::uint32_t PageSize() const { return FPageSize; }
    const std::string& FileName() const { return FFileName; }
    const TJetPage& Read(std::uint32_t page);
    TJetPage& Write(std::uint32_t page);  // the page to change, made part of the transaction
    std::uint32_t Allocate();             // a new zeroed page at the end of the file

    void Commit();
    void Rollback();
    // Statement savepoints inside a transaction: UndoStatement puts back every page the
    // statement changed and drops the pages it added.
    void BeginStatement();
    void EndStatement();
    void UndoStatement();
    // Drops clean pages from memory; call only while no page reference is held.
    void ReleaseMemory();

  private:
    struct TCached {
        TJetPage Data;
        bool Dirty = false;
    };
    TCached& Load(std::uint32_t page);
    TCached& LoadAhead(std::uint32_t page);
    TCached& Keep(std::uint32_t page, const std::uint8_t* data);
    const TJetPage* Unsaved(std::uint32_t page) const;
    void WritePageAt(std::uint32_t page, const TJetPage& data);
    void FlushNewPages();
    void JournalChangedPages();
    void WriteChangedPages();
    void PlayBackJournal(std::FILE* journal);
    void RecoverJournal();

    void CheckWritable() const;

    std::string FFileName;
    std::FILE* FFile = nullptr;
    std::uint32_t FPageSize = JetPageSize;
    bool FReadOnly = false;
    std::shared_ptr<const TJetPageCipher> FCipher;
    const TJetPageFile* FWriter = nullptr;  // whose changed pages a reader reads
    std::uint32_t FPageCount = 0;           // pages including the transaction's new ones
    std::uint32_t FCommittedCount = 0;      // pages at the last commit
    std::unordered_map<std::uint32_t, TCached> FCache;
    bool FInStatement = false;
    std::uint32_t FStatementCount = 0;  // pages when the statement began
    std::unordered_map<std::uint32_t, TJetPage> FUndo;
    std::size_t FCacheLimit;
    std::FILE* FJournal = nullptr;                 // open while the transaction has journaled pages
    std::unordered_set<std::uint32_t> FJournaled;  // pages whose originals it holds
};
