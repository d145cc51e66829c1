/*
 * Creates, opens and changes Access database files on top of a page file that can undo a statement
 * or roll back to the last commit. Each public change runs inside Statement(), which runs the body
 * and then either commits the file or, inside a transaction, ends the statement; any exception
 * undoes that work and drops the cached table definitions. Definitions are loaded from their
 * definition pages into FTables and written back when they are marked dirty. Index entries gather
 * per statement in FStatementIndex, move to FPendingIndex when the statement succeeds, and reach
 * the index trees at commit, or earlier when a single statement grows large. Rows are found by
 * scanning the pages that a table's usage map lists, and relationships are enforced by checking
 * parents on insert and update and by cascading or refusing changes and deletes of parent keys.
 */
#include "platform/access/jet/UJetDatabase.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <set>

#include "platform/access/jet/UJetBytes.h"
#include "platform/access/jet/UJetDataPage.h"
#include "platform/access/jet/UJetHeader.h"
#include "platform/access/jet/UJetIndex.h"
#include "platform/access/jet/UJetLongValue.h"
#include "platform/access/jet/UJetPageFile.h"
#include "platform/access/jet/UJetProperties.h"
#include "platform/access/jet/UJetReader.h"
#include "platform/access/jet/UJetRowCodec.h"
#include "platform/access/jet/UJetSystemTables.h"
#include "platform/access/jet/UJetTableDef.h"
#include "platform/access/jet/UJetUsageMap.h"
#include "platform/access/jet/UJetValueCodec.h"
#include "platform/os/UErrors.h"
#include "platform/os/UTextUtil.h"

namespace {

// Catalogue ids of the fixed containers under the root. Tables are children of TablesContainer,
// and a table's id holds its definition page in the low 24 bits.
constexpr std::int32_t RootContainer = 0x0F000000, TablesContainer = 0x0F000001,
                       DatabasesContainer = 0x0F000002, RelationshipsContainer = 0x0F000003,
                       DatabaseObject = 0x10000000;
// Page 1 holds the global usage map and page 2 the catalogue's definition. Create allocates pages
// 0, 1 and 2 in that order and checks that the catalogue lands on page 2.
constexpr std::uint32_t CatalogPage = 2, GlobalMapPage = 1;
constexpr int TableObject = 1, DatabaseObjectType = 2, ContainerObject = 3, LinkedTableObject = 6;
// Catalogue columns by number.
enum {
    CatId,
    CatParentId,
    CatName,
    CatType,
    CatDateCreate,
    CatDateUpdate,
    CatFlags = 7,
    CatDatabase,
    CatForeignName = 10,
    CatLvProp = 14
};
// Objects without a definition page take numbers from here up, as Access numbers them.
constexpr std::int64_t FirstPagelessObjectId = INT32_MIN;

// Every index Access writes has this bit set.
constexpr std::uint8_t IndexAlways = 0x80;
// Index entries one statement keeps in memory per index before they go into the tree, per
// page of the page cache.
constexpr std::size_t IndexEntriesPerCachePage = 10;

// Refuses a file of a version this writer does not know by its first page, before the page file
// opens it: an Access 97 file need not come in whole pages of this size. A file too short for
// a page is left to the page file's own error.
void CheckWritableVersion(const std::string& fileName) {
    TJetPage page(JetPageSize);
    std::FILE* f = std::fopen(fileName.c_str(), "rb");
    if (!f) return;
    bool whole = std::fread(page.data(), 1, page.size(), f) == page.size();
    std::fclose(f);
    // HeaderFormat is called only for the check it makes on the first page; its result is dropped.
    if (whole) HeaderFormat(page);
}

// Raised by CheckUnique and BuildIndex when a unique index would hold the same key twice.
const std::string DuplicateKeyMessage =
    "The changes you requested to the table were not successful because they would create duplicate values "
    "in "
    "the index, primary key, or relationship. Change the data in the field or fields that contain duplicate "
    "data, "
    "remove the index, or redefine the index to permit duplicate entries and try again.";

// The local time is formatted as text and converted by JetDateFromText, so the result is exact to
// the second.
double NowAsJetDate() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return JetDateFromText(text);
}

// A DEFAULT expression of Jet DDL: a literal, Null, Date() or Now().
TJetValue EvaluateDefault(const std::string& expression) {
    std::string e = Trim(expression);
    // A quoted literal loses its outer quotes, and each doubled quote of the same kind becomes
    // one: 'it''s' gives it's.
    if (e.size() >= 2 && (e.front() == '\'' || e.front() == '"') && e.back() == e.front()) {
        std::string inner = e.substr(1, e.size() - 2);
        return ReplaceAll(inner, std::string(2, e.front()), std::string(1, e.front()));
    }
    // A #...# literal is converted as date text.
    if (e.size() >= 2 && e.front() == '#' && e.back() == '#')
        return JetDateFromText(e.substr(1, e.size() - 2));
    std::string lower = LowerCase(e);
    if (lower == "null") return std::monostate{};
    if (lower == "true" || lower == "yes") return true;
    if (lower == "false" || lower == "no") return false;
    if (lower == "now()") return NowAsJetDate();
    // Date() keeps only the whole-day part of Now() by truncating the day count.
    if (lower == "date()") return static_cast<double>(static_cast<std::int64_t>(NowAsJetDate()));
    double number;
    // A number is only checked: it is returned as its trimmed text, not as a double.
    if (!ParseDouble(e, number)) throw EError("Unsupported default value: " + expression);
    return e;
}

// Access's rules for the names of tables, columns and indexes: 1 to 64 characters, no leading
// space, no control character and none of . ! ` [ ]
void CheckName(const char* kind, const std::string& name) {
    std::size_t characters = 0;
    // A name made only of spaces is refused, as well as one that starts with a space.
    bool valid = !name.empty() && name[0] != ' ' && !Trim(name).empty();
    for (unsigned char ch : name) {
        // Counts characters, not bytes, by skipping UTF-8 continuation bytes (10xxxxxx): a
        // two-byte é counts once.
        if ((ch & 0xC0) != 0x80) ++characters;
        if (ch < 0x20 || ch == '.' || ch == '!' || ch == '`' || ch == '[' || ch == ']') valid = false;
    }
    if (!valid || characters > 64) throw EError(std::string("Invalid ") + kind + " name: '" + name + "'");
}

// The indexes of a definition, against its columns.
void ValidateIndexes(const TJetTableDef& def) {
    std::set<std::string> names;
    // Column names are lower-cased so that an index may name a column in any case.
    for (const TJetColumnDef& c : def.Columns) names.insert(LowerCase(c.Name));
    int primaries = 0;
    for (const TJetIndexDef& i : def.Indexes) {
        CheckName("index", i.Name);
        // Example: an index on 11 columns is refused here before its columns are looked up.
        if (i.Columns.empty() || i.Columns.size() > 10)
            throw EError("An index needs 1 to 10 columns: " + i.Name);
        for (const TJetIndexColumn& k : i.Columns)
            if (!names.count(LowerCase(k.Name)))
                throw EError("Index " + i.Name + " names an unknown column " + k.Name);
        primaries += i.Primary ? 1 : 0;
    }
    // At most one index may be the primary key.
    if (primaries > 1) throw EError("Table " + def.Name + " has more than one primary key");
}

void ValidateDef(const TJetTableDef& def) {
    CheckName("table", def.Name);
    if (def.Columns.empty() || def.Columns.size() > 255) throw EError("A table needs 1 to 255 columns");
    std::set<std::string> names;
    for (const TJetColumnDef& c : def.Columns) {
        CheckName("column", c.Name);
        if (!names.insert(LowerCase(c.Name)).second) throw EError("Duplicate column name: " + c.Name);
        // Text and Binary sizes are limited to 1..255 here; CreateTableAt later doubles a Text
        // size into bytes.
        if ((c.Type == TJetType::Text || c.Type == TJetType::Binary) && (c.Size < 1 || c.Size > 255))
            throw EError("Size of column " + c.Name + " must be 1 to 255");
        if (c.Type == TJetType::Decimal &&
            (c.Precision < 1 || c.Precision > 28 || c.Scale < 0 || c.Scale > c.Precision))
            throw EError("Invalid precision or scale of column " + c.Name);
        if (c.AutoIncrement && c.Type != TJetType::Long)
            throw EError("Only a Long column can be an autonumber");
        // Evaluated only so that an unsupported default is refused when the table is created
        // rather than at its first insert.
        if (!c.DefaultValue.empty()) EvaluateDefault(c.DefaultValue);
    }
    ValidateIndexes(def);
}

// Every index gets IndexAlways. A primary key is made unique and required whatever its own flags
// say.
std::uint8_t IndexFlags(const TJetIndexDef& i) {
    return static_cast<std::uint8_t>(IndexAlways | (i.Unique || i.Primary ? IndexUnique : 0) |
                                     (i.IgnoreNulls ? IndexIgnoreNulls : 0) |
                                     (i.Required || i.Primary ? IndexRequired : 0));
}

// Entries of a set with this key, whatever row they point at.
std::ptrdiff_t CountKey(const std::set<std::string>& entries, const std::string& key) {
    // Entries are a key followed by a 4-byte row pointer, so the scan starts at the key and counts
    // only entries exactly 4 bytes longer. Example: for key "AB", "AB" plus a pointer counts,
    // "ABC" plus a pointer does not.
    std::ptrdiff_t n = 0;
    for (auto it = entries.lower_bound(key); it != entries.end() && it->compare(0, key.size(), key) == 0;
         ++it)
        n += it->size() == key.size() + 4 ? 1 : 0;
    return n;
}

// A null or non-integer value reads as 0, which equals none of the container ids or object types
// compared against it.
std::int64_t IntOf(const TJetValue& v) {
    const std::int64_t* i = std::get_if<std::int64_t>(&v);
    return i ? *i : 0;
}

std::string RelatedRecordsMessage(const std::string& child) {
    return "The record cannot be deleted or changed because table '" + child + "' includes related records.";
}

// Maps a column number to its position in Columns, since the two need not be equal; an unknown
// number means a damaged definition.
std::size_t ColumnPosition(const TJetTable& t, std::uint16_t number) {
    for (std::size_t i = 0; i < t.Columns.size(); ++i)
        if (t.Columns[i].Number == number) return i;
    throw EError("Damaged table definition of " + t.Name);
}

}  // namespace

struct TJetDatabase::TTableState {
    TJetTable Def;
    // InsertPage is the page new rows are tried on first. While InsertPageKnown is false it is
    // looked up again from the used map's last page.
    bool InsertPageKnown = false;
    std::uint32_t InsertPage = 0;
    // A page per long column, by column number, handed to StoreLongValue; a column not yet seen
    // starts at 0.
    std::map<std::uint16_t, std::uint32_t> LvalPages;  // by column number
    // Set whenever Def changes in memory. WriteDirtyTables writes such definitions back and clears
    // the flag.
    bool DefDirty = false;
};

// One enforced relationship: the parent's key and the child's foreign key, as real index numbers.
struct TJetDatabase::TRelation {
    TTableState* Parent = nullptr;
    std::size_t ParentIndex = 0;
    TTableState* Child = nullptr;
    std::size_t ChildIndex = 0;
    // Read from the stored bytes of the relationship's logical index in Relations.
    bool CascadeUpdate = false, CascadeDelete = false;
};

TJetDatabase::TJetDatabase(std::unique_ptr<TJetPageFile> file, TJetFormat format)
    : FFile(std::move(file)), FFormat(format) {
    // SetCachePages also sets how many index entries a statement keeps before it spills them, so
    // one setting bounds both.
    SetCachePages(JetDefaultCachePages);
}

TJetDatabase::~TJetDatabase() {
    // An open transaction is rolled back, never committed, when the database is destroyed.
    if (FInTransaction) FFile->Rollback();
}

std::unique_ptr<TJetDatabase> TJetDatabase::Create(const std::string& fileName, TJetFormat format,
                                                   const std::string& password) {
    auto file = std::make_unique<TJetPageFile>(fileName, true);
    try {
        TJetPage header = BuildHeaderPage(format, password, NowAsJetDate());
        // Page 0 gets the header, and page 1 a data page that names itself as owner and holds the
        // global map.
        file->Write(file->Allocate()) = header;
        InitDataPage(file->Write(file->Allocate()), GlobalMapPage);
        // Allocation must hand out consecutive numbers from 0 here; any other layout is refused.
        if (file->Allocate() != CatalogPage) throw EError("Unexpected page layout");
        std::unique_ptr<TJetDatabase> db(new TJetDatabase(std::move(file), format));
        TJetPage& map = db->FFile->Write(GlobalMapPage);
        std::vector<std::uint8_t> globalMap = EmptyUsageMap(0), reserved(JetUsageMapRowSize, 0);
        // The global map row starts with window 0, and a zero-filled row of the same size follows
        // it.
        DataPageAddRow(map, globalMap.data(), globalMap.size());
        DataPageAddRow(map, reserved.data(), reserved.size());
        // CreateSystemTables runs outside Statement, so the CommitFile call after it is what
        // writes its definitions, index entries and global map.
        db->CreateSystemTables();
        db->CommitFile();
        return db;
    } catch (...) {
        // The file is closed before its name is removed, then the error is passed on.
        file.reset();
        std::remove(fileName.c_str());
        throw;
    }
}

std::unique_ptr<TJetDatabase> TJetDatabase::Open(const std::string& fileName, const std::string& password) {
    CheckWritableVersion(fileName);
    auto file = std::make_unique<TJetPageFile>(fileName, false);
    if (file->PageCount() <= CatalogPage) throw EError("The file " + fileName + " is not an Access database");
    TJetFormat format = HeaderFormat(file->Read(0));
    // A password mismatch refuses the file before the catalogue page is looked at.
    if (HeaderPassword(file->Read(0)) != password) throw EError("Not a valid password.");
    // WriteTableDef writes definition pages with byte 0x02 first, so page 2 must be one.
    if (file->Read(CatalogPage)[0] != 0x02)
        throw EError("The file " + fileName + " is not an Access database");
    return std::unique_ptr<TJetDatabase>(new TJetDatabase(std::move(file), format));
}

void TJetDatabase::CreateSystemTables() {
    std::vector<TJetSystemTable> tables = JetSystemTables(FFormat);
    // The catalogue goes first, at its fixed page, because AddCatalogEntry and every later table
    // add rows to it. The other system tables follow at new pages.
    CreateTableAt(tables[0].Def, CatalogPage, tables[0].Flags);
    AddCatalogEntry("Tables", TablesContainer, RootContainer, ContainerObject, JetSystemObjectFlag);
    AddCatalogEntry("Databases", DatabasesContainer, RootContainer, ContainerObject, JetSystemObjectFlag);
    AddCatalogEntry("Relationships", RelationshipsContainer, RootContainer, ContainerObject,
                    JetSystemObjectFlag);
    AddCatalogEntry("MSysDb", DatabaseObject, DatabasesContainer, DatabaseObjectType, JetSystemObjectFlag);
    for (std::size_t k = 1; k < tables.size(); ++k) CreateTableAt(tables[k].Def, 0, tables[k].Flags);
}

// ---- statements and transactions

template <typename F>
auto TJetDatabase::Statement(F&& body) {
    FFile->BeginStatement();
    try {
        auto result = body();
        // Order matters: the statement's index entries move to pending before definitions are
        // written. Inside a transaction the file only marks the statement's end instead of
        // committing.
        KeepStatementIndexChanges();
        WriteDirtyTables();
        if (FInTransaction)
            FFile->EndStatement();
        else
            CommitFile();
        FFile->ReleaseMemory();
        return result;
    } catch (...) {
        // The statement's own index entries are dropped. Outside a transaction the pending ones go
        // too, since the file returns to its last commit.
        FStatementIndex.clear();
        if (FInTransaction) {
            FFile->UndoStatement();
        } else {
            FFile->Rollback();
            FPendingIndex.clear();
        }
        // Cached definitions may hold changes that the undo has just reverted, so they are
        // reloaded from the file on their next use.
        ForgetTables();
        throw;
    }
}

void TJetDatabase::BeginTransaction() {
    // A transaction only sets this flag. Statement then ends statements instead of committing them
    // until Commit or Rollback.
    if (FInTransaction) throw EError("A transaction is already active");
    FInTransaction = true;
}

void TJetDatabase::Commit() {
    if (!FInTransaction) throw EError("No transaction is active");
    // The flag is cleared before committing, so a commit that fails leaves no transaction open.
    FInTransaction = false;
    try {
        CommitFile();
    } catch (...) {
        FFile->Rollback();
        ForgetTables();
        FPendingIndex.clear();
        throw;
    }
}

void TJetDatabase::Rollback() {
    if (!FInTransaction) throw EError("No transaction is active");
    FInTransaction = false;
    FFile->Rollback();
    ForgetTables();
    FPendingIndex.clear();
}

std::unique_ptr<TJetReader> TJetDatabase::OpenReader(const std::string& password) const {
    return TJetReader::Open(*FFile, password);
}

// Index pages change once per commit, by the entries the transaction added and removed.
void TJetDatabase::CommitFile() {
    KeepStatementIndexChanges();
    // Pending entries are applied one index at a time, keyed by table definition page and real
    // index number.
    for (auto& [where, changes] : FPendingIndex) ApplyIndexChanges(where, changes);
    FPendingIndex.clear();
    // Applying index entries marks definitions dirty (new first page, new row count), so they are
    // written after it.
    WriteDirtyTables();
    // The global map is updated after every page allocation of this commit has been made.
    UpdateGlobalMap();
    FFile->Commit();
}

void TJetDatabase::ApplyIndexChanges(const TIndexChangeMap::key_type& where, const TIndexChanges& changes) {
    TTableState& t = LoadTable(where.first);
    TJetRealIndex& r = t.Def.RealIndexes.at(where.second);
    // The tree may end up with a different first page, so FirstPage is replaced. Example: RowCount
    // 5 with 3 entries added and 1 removed becomes 7.
    r.FirstPage = UpdateIndexTree(*FFile, t.Def.TdefPage, r, changes.Added, changes.Removed);
    r.RowCount = static_cast<std::uint32_t>(r.RowCount + changes.Added.size() - changes.Removed.size());
    t.DefDirty = true;
}

// A statement that changes many index entries puts them into the trees as it goes, so that its
// memory stays bounded; an index with entries of earlier statements of the transaction waits
// for the commit, which applies them in order.
void TJetDatabase::SpillStatementIndex() {
    for (auto& [where, changes] : FStatementIndex) {
        // Example: with 1000 cache pages the limit is 10,000 entries. An index below it, or one
        // that already has pending entries, waits.
        if (changes.Added.size() + changes.Removed.size() < FIndexSpillEntries || FPendingIndex.count(where))
            continue;
        ApplyIndexChanges(where, changes);
        changes.Added.clear();
        changes.Removed.clear();
    }
}

void TJetDatabase::SetCachePages(std::size_t pages) {
    FFile->SetCacheLimit(pages);
    FIndexSpillEntries = pages * IndexEntriesPerCachePage;
}

void TJetDatabase::ForgetTables() {
    FTables.clear();
}

void TJetDatabase::UpdateGlobalMap() {
    // Bit set: page free or beyond the end of the file.
    if (DataPageRow(FFile->Read(GlobalMapPage), 0))
        UsageMapMarkFreeFrom(*FFile, RowPointer(GlobalMapPage, 0), FFile->PageCount());
}

// ---- table definitions

// A table the writer cannot handle is refused by name.
TJetDatabase::TTableState& TJetDatabase::LoadNamedTable(std::uint32_t tdefPage, const std::string& name) {
    try {
        return LoadTable(tdefPage, name);
    } catch (const EError& e) {
        throw EError("Cannot write table '" + name + "': " + e.what());
    }
}

TJetDatabase::TTableState& TJetDatabase::LoadTable(std::uint32_t tdefPage, const std::string& name) {
    auto it = FTables.find(tdefPage);
    if (it != FTables.end()) {
        // A cached definition is returned as it is; a non-empty name replaces the name it holds.
        if (!name.empty()) it->second->Def.Name = name;
        return *it->second;
    }
    auto state = std::make_unique<TTableState>();
    state->Def = DecodeTableDef(ReadTableDefBlock(*FFile, tdefPage));
    // A table that fails this check throws before it is cached, so FTables never holds it.
    CheckWritableColumns(state->Def);
    state->Def.TdefPage = tdefPage;
    state->Def.Name = name;
    return *(FTables[tdefPage] = std::move(state));
}

void TJetDatabase::WriteTableDef(TJetTable& table) {
    std::vector<std::uint8_t> block = EncodeTableDef(table);
    std::vector<std::uint32_t> chain;
    // Follows the existing chain through the next-page field at byte 4, keeping each page reached
    // and stopping after one that is not a definition page.
    for (std::uint32_t page = table.TdefPage; page; page = Get32(&FFile->Read(page)[4])) {
        chain.push_back(page);
        if (FFile->Read(page)[0] != 0x02) break;
    }
    std::size_t offset = 0;
    // The first page takes the block's first bytes as they are, header included; each later page
    // gets an 8-byte header and up to a page less 8 bytes. Example with 4 KB pages and a 5000-byte
    // block: 4096 bytes, then 904 on a second page.
    for (std::size_t k = 0; offset < block.size(); ++k) {
        if (k == chain.size()) chain.push_back(FFile->Allocate());
        std::size_t header = k == 0 ? 0 : 8;
        std::size_t take = std::min(block.size() - offset, JetPageSize - std::max<std::size_t>(header, 8));
        if (k == 0) take = std::min(block.size(), static_cast<std::size_t>(JetPageSize));
        TJetPage& p = FFile->Write(chain[k]);
        std::fill(p.begin(), p.end(), 0);
        std::copy(block.begin() + static_cast<std::ptrdiff_t>(offset),
                  block.begin() + static_cast<std::ptrdiff_t>(offset + take),
                  p.begin() + static_cast<std::ptrdiff_t>(header));
        offset += take;
        p[0] = 0x02;
        p[1] = 0x01;
        std::size_t used = header + take;
        // Bytes 2-3 hold the space left after the used bytes, less 8 and never below 0. The
        // next-page field is cleared here and set only when a following page is written.
        Put16(&p[2], static_cast<std::uint32_t>(JetPageSize - used >= 8 ? JetPageSize - used - 8 : 0));
        Put32(&p[4], 0);
        // The previous page is linked to this one, so the last page written ends the chain with 0.
        if (k > 0) Put32(&FFile->Write(chain[k - 1])[4], chain[k]);
    }
}

void TJetDatabase::WriteDirtyTables() {
    for (auto& [page, t] : FTables)
        if (t->DefDirty) {
            WriteTableDef(t->Def);
            t->DefDirty = false;
        }
}

// Adds an empty usage-map row to mapPage. When mapPage is 0 or full, a new data page with owner 0
// takes it and becomes mapPage for later calls. Returns a row pointer to the new row.
std::uint32_t TJetDatabase::AddMapRow(std::uint32_t& mapPage, std::uint32_t windowStart) {
    std::vector<std::uint8_t> row = EmptyUsageMap(windowStart);
    if (mapPage) {
        if (auto r = DataPageAddRow(FFile->Write(mapPage), row.data(), row.size()))
            return RowPointer(mapPage, *r);
    }
    mapPage = FFile->Allocate();
    InitDataPage(FFile->Write(mapPage), 0);
    return RowPointer(mapPage, *DataPageAddRow(FFile->Write(mapPage), row.data(), row.size()));
}

void TJetDatabase::CreateTableAt(const TJetTableDef& def, std::uint32_t tdefPage, std::int32_t catalogFlags) {
    ValidateDef(def);
    TJetTable t;
    t.Name = def.Name;
    t.System = (catalogFlags & JetSystemObjectFlag) != 0;
    // Columns of the primary key become required below.
    std::set<std::string> required;
    for (const TJetIndexDef& i : def.Indexes)
        if (i.Primary)
            for (const TJetIndexColumn& k : i.Columns) required.insert(LowerCase(k.Name));
    for (const TJetColumnDef& d : def.Columns) {
        TJetColumn c;
        c.Name = d.Name;
        c.Type = d.Type;
        // Text lengths are kept in bytes, two per character: TEXT(50) gives 100.
        c.Length = static_cast<std::uint16_t>(d.Type == TJetType::Text ? d.Size * 2 : d.Size);
        c.Precision = static_cast<std::uint8_t>(d.Precision);
        c.Scale = static_cast<std::uint8_t>(d.Scale);
        // A column is nullable unless it is NOT NULL, an autonumber, part of the primary key or
        // Boolean.
        c.Nullable = !d.NotNull && !d.AutoIncrement && !required.count(LowerCase(d.Name)) &&
                     d.Type != TJetType::Boolean;
        c.AutoIncrement = d.AutoIncrement;
        c.DefaultValue = d.DefaultValue;
        t.Columns.push_back(c);
    }
    LayOutColumns(t);
    t.TdefPage = tdefPage ? tdefPage : FFile->Allocate();
    std::uint32_t mapPage = 0;
    // The used map, the free map, a pair for each long column and one for each index all share map
    // pages, and a new page starts when one fills.
    t.UsedMap = AddMapRow(mapPage, t.TdefPage);
    t.FreeMap = AddMapRow(mapPage, t.TdefPage);
    for (TJetColumn& c : t.Columns)
        if (c.IsLong()) {
            c.LvUsedMap = AddMapRow(mapPage, t.TdefPage);
            c.LvFreeMap = AddMapRow(mapPage, t.TdefPage);
        }
    for (const TJetIndexDef& i : def.Indexes) {
        TJetRealIndex r;
        for (const TJetIndexColumn& k : i.Columns)
            r.Columns.push_back(
                {t.Columns[static_cast<std::size_t>(t.FindColumn(k.Name))].Number, k.Ascending});
        r.Flags = IndexFlags(i);
        r.UsedMap = AddMapRow(mapPage, t.TdefPage);
        r.FirstPage = NewIndexRoot(*FFile, t.TdefPage, r.UsedMap);
        TJetLogicalIndex l;
        l.Name = i.Name;
        // In a new table, logical and real indexes are numbered alike, in definition order.
        l.Number = l.RealIndex = static_cast<std::uint32_t>(t.RealIndexes.size());
        l.Primary = i.Primary;
        t.RealIndexes.push_back(r);
        t.Indexes.push_back(l);
    }
    auto state = std::make_unique<TTableState>();
    state->Def = t;
    state->DefDirty = true;
    FTables[t.TdefPage] = std::move(state);
    // WriteDirtyTables writes every dirty definition, this new one included.
    WriteDirtyTables();
    std::map<std::string, TJetColumnProperties> properties;
    // Column properties are stored only for columns that have a default or that are required and
    // not Boolean.
    for (const TJetColumn& c : t.Columns)
        if (!c.DefaultValue.empty() || (!c.Nullable && c.Type != TJetType::Boolean))
            properties[c.Name] = {c.DefaultValue, !c.Nullable};
    AddCatalogEntry(def.Name, static_cast<std::int32_t>(t.TdefPage), TablesContainer, TableObject,
                    catalogFlags, EncodeColumnProperties(properties));
}

void TJetDatabase::AddCatalogEntry(const std::string& name, std::int32_t id, std::int32_t parent, int type,
                                   std::int32_t flags, const TJetBytes& properties) {
    // The catalogue is looked up by its fixed page, under the name given here.
    TTableState& catalog = LoadTable(CatalogPage, "MSysObjects");
    TJetRow row = CatalogRow(catalog, name, id, parent, type, flags);
    if (!properties.empty()) row[CatLvProp] = properties;
    InsertRow(catalog, EncodeRowValues(catalog, row));
}

TJetRow TJetDatabase::CatalogRow(TTableState& catalog, const std::string& name, std::int32_t id,
                                 std::int32_t parent, int type, std::int32_t flags) {
    TJetRow row(catalog.Def.Columns.size());
    double now = NowAsJetDate();
    row[CatId] = std::int64_t{id};
    row[CatParentId] = std::int64_t{parent};
    row[CatName] = name;
    row[CatType] = std::int64_t{type};
    row[CatDateCreate] = now;
    row[CatDateUpdate] = now;
    // No owner: owner ids are masked per database in a way only the engine knows; Access
    // itself leaves the owner of some system tables empty.
    row[CatFlags] = std::int64_t{flags};
    return row;
}

void TJetDatabase::CreateLink(const std::string& name, const std::string& database,
                              const std::string& foreignName) {
    Statement([&] {
        CheckName("table", name);
        if (FindTablePage(name)) throw EError("Table '" + name + "' already exists.");
        TTableState& catalog = LoadTable(CatalogPage, "MSysObjects");
        // Linked tables get negative ids: one above the highest negative id in the catalogue, or
        // INT32_MIN when there is none. Example: ids -2147483648 and -2147483647 present give
        // -2147483646.
        std::int64_t id = FirstPagelessObjectId;
        ForEachRow(catalog, [&](std::uint32_t, const TRawRow& raw) {
            std::int64_t used = IntOf(DecodeRowValues(catalog, raw)[CatId]);
            if (used < 0) id = std::max(id, used + 1);
        });
        TJetRow row =
            CatalogRow(catalog, name, static_cast<std::int32_t>(id), TablesContainer, LinkedTableObject, 0);
        row[CatDatabase] = database;
        row[CatForeignName] = foreignName;
        InsertRow(catalog, EncodeRowValues(catalog, row));
        return 0;
    });
}

std::uint32_t TJetDatabase::FindTablePage(const std::string& name, TJetBytes* properties) {
    std::uint32_t found = 0;
    TTableState& catalog = LoadTable(CatalogPage, "MSysObjects");
    ForEachRow(catalog, [&](std::uint32_t, const TRawRow& raw) {
        // ForEachRow cannot stop early, so rows after the first match are skipped here.
        if (found) return;
        TJetRow row = DecodeRowValues(catalog, raw);
        if (IntOf(row[CatParentId]) == TablesContainer && IntOf(row[CatType]) == TableObject &&
            SameText(std::get<std::string>(row[CatName]), name)) {
            // Only the low 24 bits of the id hold the definition page.
            found = static_cast<std::uint32_t>(IntOf(row[CatId])) & 0x00FFFFFF;
            if (properties && std::holds_alternative<TJetBytes>(row[CatLvProp]))
                *properties = std::get<TJetBytes>(row[CatLvProp]);
        }
    });
    return found;
}

TJetDatabase::TTableState& TJetDatabase::Table(const std::string& name) {
    // A cached definition is matched by name first, which avoids a catalogue scan.
    for (auto& [page, t] : FTables)
        if (SameText(t->Def.Name, name)) return *t;
    TJetBytes properties;
    std::uint32_t page = FindTablePage(name, &properties);
    if (!page)
        throw EError("The Microsoft Jet database engine cannot find the input table or query '" + name +
                     "'.");
    TTableState& t = LoadNamedTable(page, name);
    // Defaults come from the catalogue's column properties, not from the definition page, and are
    // merged into the cached definition.
    for (const auto& [column, expression] : DecodeDefaultValues(properties)) {
        int i = t.Def.FindColumn(column);
        if (i >= 0) t.Def.Columns[static_cast<std::size_t>(i)].DefaultValue = expression;
    }
    return t;
}

std::vector<std::string> TJetDatabase::TableNames() {
    std::vector<std::string> names;
    TTableState& catalog = LoadTable(CatalogPage, "MSysObjects");
    ForEachRow(catalog, [&](std::uint32_t, const TRawRow& raw) {
        TJetRow row = DecodeRowValues(catalog, raw);
        if (IntOf(row[CatParentId]) == TablesContainer && IntOf(row[CatType]) == TableObject &&
            (IntOf(row[CatFlags]) & 0x80000002) == 0)
            names.push_back(std::get<std::string>(row[CatName]));
    });
    return names;
}

bool TJetDatabase::TableExists(const std::string& name) {
    return FindTablePage(name) != 0;
}

TJetTableDef TJetDatabase::Describe(const std::string& name) {
    return DescribeTable(Table(name).Def);
}

void TJetDatabase::CreateTable(const TJetTableDef& def) {
    Statement([&] {
        if (FindTablePage(def.Name)) throw EError("Table '" + def.Name + "' already exists.");
        CreateTableAt(def, 0, 0);
        return 0;
    });
}

void TJetDatabase::DropTable(const std::string& name) {
    Statement([&] {
        TTableState& t = Table(name);
        if (t.Def.System) throw EError("Cannot drop the system table " + name);
        // A table with any relationship index is refused, on either side of the relationship.
        for (const TJetLogicalIndex& l : t.Def.Indexes)
            if (l.RelatedTable)
                throw EError("Cannot drop table '" + name + "': it takes part in one or more relationships");
        std::uint32_t page = t.Def.TdefPage;
        TTableState& catalog = LoadTable(CatalogPage, "MSysObjects");
        ForEachRow(catalog, [&](std::uint32_t pointer, const TRawRow& raw) {
            TJetRow row = DecodeRowValues(catalog, raw);
            // The catalogue row is removed through RemoveRow, so the catalogue's own index entries
            // change with it.
            if (IntOf(row[CatParentId]) == TablesContainer &&
                (static_cast<std::uint32_t>(IntOf(row[CatId])) & 0xFFFFFF) == page)
                RemoveRow(catalog, pointer, raw);
        });
        // The table's pages stay allocated until Access compacts the file.
        FTables.erase(page);
        return 0;
    });
}

void TJetDatabase::CreateIndex(const std::string& table, const TJetIndexDef& index) {
    Statement([&] {
        TTableState& t = Table(table);
        TJetTableDef def = Describe(table);
        for (const TJetIndexDef& i : def.Indexes)
            if (SameText(i.Name, index.Name)) throw EError("Index " + index.Name + " already exists.");
        // Validation sees the table's columns with only the new index, so the existing indexes are
        // not checked again.
        def.Indexes = {index};
        // Only the new index: columns of a table Access made may lie outside what CREATE TABLE takes.
        ValidateIndexes(def);
        if (index.Primary)
            for (const TJetLogicalIndex& l : t.Def.Indexes)
                if (l.Primary) throw EError("Table " + table + " already has a primary key");
        TJetRealIndex r;
        for (const TJetIndexColumn& k : index.Columns) {
            // ValidateIndexes has checked each column name, so FindColumn cannot return -1 here.
            TJetColumn& c = t.Def.Columns[static_cast<std::size_t>(t.Def.FindColumn(k.Name))];
            r.Columns.push_back({c.Number, k.Ascending});
            // Primary key columns become required. An existing row with a null there makes
            // BuildIndex fail, which undoes the statement.
            if (index.Primary) c.Nullable = false;
        }
        r.Flags = IndexFlags(index);
        // The new index's usage-map row goes on the page of the table's used map while it has
        // room.
        std::uint32_t mapPage = PointerPage(t.Def.UsedMap);
        r.UsedMap = AddMapRow(mapPage, t.Def.TdefPage);
        r.FirstPage = NewIndexRoot(*FFile, t.Def.TdefPage, r.UsedMap);
        TJetLogicalIndex l;
        l.Name = index.Name;
        l.Number = l.RealIndex = static_cast<std::uint32_t>(t.Def.RealIndexes.size());
        // Called before the push, so the new index itself is not renumbered.
        MakeRoomForLogicalIndex(t, l.Number);
        l.Primary = index.Primary;
        t.Def.RealIndexes.push_back(r);
        t.Def.Indexes.push_back(l);
        t.DefDirty = true;
        // Built from the rows already stored; a duplicate, or a null in a required key, fails the
        // statement.
        BuildIndex(t, t.Def.RealIndexes.size() - 1);
        return 0;
    });
}

// Readers pair a real index with the logical index of the same number; relationship indexes
// take the numbers after them. A new real index takes its number from the first relationship
// index, which moves up by one, and so does every index number the related tables keep of it.
void TJetDatabase::MakeRoomForLogicalIndex(TTableState& t, std::uint32_t number) {
    std::map<std::int32_t, std::int32_t> moved;
    std::set<std::uint32_t> related;
    for (TJetLogicalIndex& l : t.Def.Indexes) {
        // Example: real indexes 0 and 1 and a relationship index 2. A new index takes 2, the
        // relationship index moves to 3, and related tables that named 2 now name 3.
        if (l.Number < number) continue;
        moved[static_cast<std::int32_t>(l.Number)] = static_cast<std::int32_t>(l.Number + 1);
        ++l.Number;
        if (l.RelatedTable) related.insert(l.RelatedTable);
    }
    for (std::uint32_t page : related) {
        TTableState& other = LoadTable(page);
        for (TJetLogicalIndex& o : other.Def.Indexes) {
            auto it = moved.find(o.RelatedIndex);
            if (o.RelatedTable != t.Def.TdefPage || it == moved.end()) continue;
            o.RelatedIndex = it->second;
            other.DefDirty = true;
        }
    }
    t.DefDirty = true;
}

// ---- rows

void TJetDatabase::ForEachRow(TTableState& t,
                              const std::function<void(std::uint32_t, const TRawRow&)>& visit) {
    // The page list is taken once, before any row is visited, so pages that the visits add are not
    // scanned.
    std::vector<std::uint32_t> pages = UsageMapPages(*FFile, t.Def.UsedMap);
    for (std::uint32_t page : pages) {
        // Each page is a point to spill large statement index changes and release cached pages,
        // which bounds memory during a long scan.
        SpillStatementIndex();
        FFile->ReleaseMemory();
        if (page >= FFile->PageCount()) continue;
        std::uint16_t rows;
        {
            const TJetPage& p = FFile->Read(page);
            // Pages the map lists that are not data pages of this table are skipped.
            if (p[0] != 0x01 || DataPageOwner(p) != t.Def.TdefPage) continue;
            rows = DataPageRowCount(p);
        }
        for (std::uint16_t r = 0; r < rows; ++r) {
            std::optional<TRawRow> raw = ReadRow(t, page, r);
            if (raw) visit(RowPointer(page, r), *raw);
        }
    }
}

// Indexes name a moved row by its first place, where a pointer to it stays.
std::optional<TJetDatabase::TRawRow> TJetDatabase::ReadRow(TTableState& t, std::uint32_t page,
                                                           std::uint16_t row) {
    std::optional<std::uint32_t> moved;
    {
        const TJetPage& p = FFile->Read(page);
        if (auto bounds = DataPageRow(p, row))
            return DecodeRow(t.Def, &p[bounds->first], bounds->second - bounds->first);
        // A live row is decoded where it stands; otherwise only a row pointer is followed, and a
        // deleted row gives nothing.
        moved = DataPageMovedRow(p, row);
    }
    if (!moved) return std::nullopt;
    if (PointerPage(*moved) >= FFile->PageCount()) throw EError("Damaged row in an Access table");
    const TJetPage& p = FFile->Read(PointerPage(*moved));
    auto bounds = DataPageRowBytes(p, static_cast<std::uint16_t>(PointerRow(*moved)));
    // The target must be a data page of the same table and hold the row; anything else is treated
    // as damage.
    if (p[0] != 0x01 || DataPageOwner(p) != t.Def.TdefPage || !bounds)
        throw EError("Damaged row in an Access table");
    return DecodeRow(t.Def, &p[bounds->first], bounds->second - bounds->first);
}

// A row gone from its page, and from the page Access moved it to.
void TJetDatabase::DeleteStoredRow(std::uint32_t pointer) {
    TJetPage& page = FFile->Write(PointerPage(pointer));
    auto row = static_cast<std::uint16_t>(PointerRow(pointer));
    // The target is read before the entry is flagged deleted, because DataPageMovedRow gives
    // nothing for a deleted entry.
    std::optional<std::uint32_t> moved = DataPageMovedRow(page, row);
    DataPageDeleteRow(page, row);
    if (moved)
        DataPageDeleteRow(FFile->Write(PointerPage(*moved)), static_cast<std::uint16_t>(PointerRow(*moved)));
}

TJetDatabase::TRawRow TJetDatabase::EncodeRowValues(TTableState& t, const TJetRow& row) {
    TRawRow raw(t.Def.Columns.size());
    for (std::size_t i = 0; i < t.Def.Columns.size(); ++i) {
        const TJetColumn& c = t.Def.Columns[i];
        raw[i] = EncodeValue(c, row[i]);
        // A long value is stored apart, and the raw cell is replaced by what StoreLongValue
        // returns.
        if (c.IsLong() && raw[i]) raw[i] = StoreLongValue(*FFile, c, t.LvalPages[c.Number], *raw[i]);
    }
    return raw;
}

TJetRow TJetDatabase::DecodeRowValues(TTableState& t, const TRawRow& raw) {
    TJetRow row(t.Def.Columns.size());
    for (std::size_t i = 0; i < t.Def.Columns.size(); ++i) {
        const TJetColumn& c = t.Def.Columns[i];
        // A long cell holds a reference, so its value is loaded before it is decoded.
        if (c.IsLong() && raw[i])
            row[i] = DecodeValue(c, LoadLongValue(*FFile, *raw[i]));
        else
            row[i] = DecodeValue(c, raw[i]);
    }
    return row;
}

std::uint32_t TJetDatabase::InsertRaw(TTableState& t, const TRawRow& raw) {
    TJetBytes bytes = EncodeRow(t.Def, raw);
    if (bytes.size() > JetMaxRowSize) throw EError("Record is too large.");
    if (!t.InsertPageKnown) {
        std::vector<std::uint32_t> pages = UsageMapPages(*FFile, t.Def.UsedMap);
        // The last page the used map lists is tried first; 0 means there is none yet.
        t.InsertPage = pages.empty() ? 0 : pages.back();
        t.InsertPageKnown = true;
    }
    std::optional<std::uint16_t> row;
    if (t.InsertPage) row = DataPageAddRow(FFile->Write(t.InsertPage), bytes.data(), bytes.size());
    // When no page is set or the row does not fit, a new data page owned by the table is allocated
    // and added to the used map. A row already checked against JetMaxRowSize fits on an empty
    // page.
    if (!row) {
        t.InsertPage = FFile->Allocate();
        InitDataPage(FFile->Write(t.InsertPage), t.Def.TdefPage);
        UsageMapAdd(*FFile, t.Def.UsedMap, t.InsertPage);
        row = DataPageAddRow(FFile->Write(t.InsertPage), bytes.data(), bytes.size());
    }
    t.Def.RowCount++;
    t.DefDirty = true;
    return RowPointer(t.InsertPage, *row);
}

// Entries a statement adds to or removes from an index, kept apart until it succeeds.
void TJetDatabase::ChangeIndexes(TTableState& t, std::uint32_t pointer, const TRawRow& raw, bool add) {
    for (std::size_t k = 0; k < t.Def.RealIndexes.size(); ++k) {
        const TJetRealIndex& r = t.Def.RealIndexes[k];
        // Keys with a null are left out only of indexes that ignore nulls.
        if ((r.Flags & IndexIgnoreNulls) && IndexKeyHasNull(t.Def, r, raw)) continue;
        TIndexChanges& c = FStatementIndex[{t.Def.TdefPage, k}];
        std::string entry = IndexEntry(IndexKey(t.Def, r, raw), pointer);
        std::set<std::string>& undo = add ? c.Removed : c.Added;
        // An entry first cancels its opposite. Example: an update that keeps a row's key removes
        // the entry, then adds it again, and the two cancel, so nothing reaches the tree.
        if (!undo.erase(entry)) (add ? c.Added : c.Removed).insert(entry);
    }
}

void TJetDatabase::KeepStatementIndexChanges() {
    for (auto& [where, statement] : FStatementIndex) {
        TIndexChanges& pending = FPendingIndex[where];
        // Merged into the pending entries by the same cancelling rule, removals first.
        for (const std::string& e : statement.Removed)
            if (!pending.Added.erase(e)) pending.Removed.insert(e);
        for (const std::string& e : statement.Added)
            if (!pending.Removed.erase(e)) pending.Added.insert(e);
    }
    FStatementIndex.clear();
}

void TJetDatabase::CheckUnique(TTableState& t, const TRawRow& raw) {
    for (std::size_t k = 0; k < t.Def.RealIndexes.size(); ++k) {
        const TJetRealIndex& r = t.Def.RealIndexes[k];
        bool hasNull = IndexKeyHasNull(t.Def, r, raw);
        if ((r.Flags & IndexRequired) && hasNull)
            throw EError("Index or primary key cannot contain a Null value.");
        // A key with a null never counts as a duplicate.
        if (!(r.Flags & IndexUnique) || hasNull) continue;
        if (KeyCount(t, k, IndexKey(t.Def, r, raw)) > 0) throw EError(DuplicateKeyMessage);
    }
}

// Entries of an index with this key: the committed tree, the transaction and the statement together.
std::ptrdiff_t TJetDatabase::KeyCount(TTableState& t, std::size_t index, const std::string& key) {
    auto count = static_cast<std::ptrdiff_t>(IndexKeyCount(*FFile, t.Def.RealIndexes[index], key));
    // Example: the tree has 1 entry for the key, pending entries remove it and the statement adds
    // one, so 1 - 1 + 1 = 1.
    for (const auto* changes : {&FPendingIndex, &FStatementIndex}) {
        auto it = changes->find({t.Def.TdefPage, index});
        if (it == changes->end()) continue;
        count += CountKey(it->second.Added, key) - CountKey(it->second.Removed, key);
    }
    return count;
}

void TJetDatabase::BuildIndex(TTableState& t, std::size_t index) {
    TJetRealIndex& r = t.Def.RealIndexes[index];
    std::vector<std::pair<std::string, std::uint32_t>> entries;
    std::vector<std::string> uniqueKeys;
    entries.reserve(t.Def.RowCount);
    ForEachRow(t, [&](std::uint32_t pointer, const TRawRow& raw) {
        bool hasNull = IndexKeyHasNull(t.Def, r, raw);
        if (hasNull && (r.Flags & IndexRequired))
            throw EError("Index or primary key cannot contain a Null value.");
        if (hasNull && (r.Flags & IndexIgnoreNulls)) return;
        entries.emplace_back(IndexKey(t.Def, r, raw), pointer);
        // Unique keys are collected apart and sorted, so that duplicates sit next to each other
        // for adjacent_find.
        if (!hasNull && (r.Flags & IndexUnique)) uniqueKeys.push_back(entries.back().first);
    });
    std::sort(uniqueKeys.begin(), uniqueKeys.end());
    if (std::adjacent_find(uniqueKeys.begin(), uniqueKeys.end()) != uniqueKeys.end())
        throw EError(DuplicateKeyMessage);
    r.RowCount = static_cast<std::uint32_t>(entries.size());
    // The tree is written from scratch from the collected entries and replaces the index's first
    // page.
    r.FirstPage = WriteIndexTree(*FFile, t.Def.TdefPage, r, entries);
    t.DefDirty = true;
}

std::uint32_t TJetDatabase::InsertRow(TTableState& t, const TRawRow& raw) {
    // Uniqueness is checked before the row is stored; the index entries then use the pointer that
    // InsertRaw returns.
    CheckUnique(t, raw);
    std::uint32_t pointer = InsertRaw(t, raw);
    ChangeIndexes(t, pointer, raw, true);
    return pointer;
}

void TJetDatabase::RemoveRow(TTableState& t, std::uint32_t pointer, const TRawRow& raw) {
    DeleteStoredRow(pointer);
    ChangeIndexes(t, pointer, raw, false);
    t.Def.RowCount--;
    t.DefDirty = true;
}

void TJetDatabase::CheckRequired(TTableState& t, const TJetRow& row) {
    for (std::size_t i = 0; i < t.Def.Columns.size(); ++i) {
        const TJetColumn& c = t.Def.Columns[i];
        // Boolean columns are exempt, as they are never nullable in CreateTableAt.
        if (!c.Nullable && c.Type != TJetType::Boolean && IsNull(row[i]))
            throw EError(
                "The field '" + t.Def.Name + "." + c.Name +
                "' cannot contain a Null value because the Required property for this field is set to True. "
                "Enter a value in this field.");
    }
}

std::int64_t TJetDatabase::Insert(const std::string& table, const std::vector<std::string>& columns,
                                  const TJetRow& values) {
    return Statement([&] {
        TTableState& t = Table(table);
        if (columns.size() != values.size())
            throw EError("Number of query values and destination fields are not the same.");
        TJetRow row(t.Def.Columns.size());
        std::vector<bool> given(t.Def.Columns.size(), false);
        for (std::size_t k = 0; k < columns.size(); ++k) {
            int i = t.Def.FindColumn(columns[k]);
            if (i < 0)
                throw EError("The INSERT INTO statement contains the following unknown field name: '" +
                             columns[k] + "'.");
            if (given[static_cast<std::size_t>(i)])
                throw EError("Duplicate output destination '" + columns[k] + "'.");
            given[static_cast<std::size_t>(i)] = true;
            row[static_cast<std::size_t>(i)] = values[k];
        }
        // Returned to the caller: the autonumber generated for this row, or 0 when none was.
        std::int64_t autoNumber = 0;
        for (std::size_t i = 0; i < t.Def.Columns.size(); ++i) {
            const TJetColumn& c = t.Def.Columns[i];
            // Defaults apply only to columns the statement does not name, so an explicit Null
            // stays Null.
            if (!given[i] && !c.DefaultValue.empty()) row[i] = EvaluateDefault(c.DefaultValue);
            if (!c.AutoIncrement) continue;
            if (IsNull(row[i])) {
                // Generated numbers stay within INT32_MAX; the check comes before the increment.
                if (t.Def.LastAutoNumber >= static_cast<std::uint32_t>(INT32_MAX))
                    throw EError("The autonumber of table " + table + " is exhausted");
                row[i] = autoNumber = ++t.Def.LastAutoNumber;
            } else {
                // An explicit value is encoded and decoded to get the integer that is stored. When
                // it is higher it raises LastAutoNumber, so later generated numbers come after it.
                std::int64_t v = std::get<std::int64_t>(DecodeValue(c, EncodeValue(c, row[i])));
                if (v > static_cast<std::int64_t>(t.Def.LastAutoNumber))
                    t.Def.LastAutoNumber = static_cast<std::uint32_t>(v);
            }
            // Reached for each autonumber column, whether its value was generated or given.
            t.DefDirty = true;
        }
        CheckRequired(t, row);
        TRawRow raw = EncodeRowValues(t, row);
        // Parents are checked on the encoded row, before it is stored.
        CheckParentsExist(t, raw, nullptr);
        InsertRow(t, raw);
        return autoNumber;
    });
}

std::size_t TJetDatabase::Update(const std::string& table, const std::function<bool(TJetRow&)>& change) {
    return Statement([&] {
        TTableState& t = Table(table);
        std::size_t count = 0;
        // Rows that must move go to new pages, which the scan's page list does not include, so no
        // row is visited twice.
        MoveRowsPastScan(t);
        ForEachRow(t, [&](std::uint32_t pointer, const TRawRow& oldRaw) {
            TJetRow before = DecodeRowValues(t, oldRaw);
            TJetRow after = before;
            // The callback changes its copy and returns false to leave the row as it is.
            if (!change(after)) return;
            if (after.size() != before.size()) throw EError("An update must keep the row's columns");
            RewriteRow(t, pointer, oldRaw, before, after);
            ++count;
        });
        return count;
    });
}

// Rows that move go to fresh pages, beyond the ones a running scan visits.
void TJetDatabase::MoveRowsPastScan(TTableState& t) {
    // With the page marked known and set to 0, the next InsertRaw allocates a new page instead of
    // reusing the last listed one, and later inserts fill that page.
    t.InsertPageKnown = true;
    t.InsertPage = 0;
}

// A changed row stays in its place when its page has room for it, else it moves.
void TJetDatabase::RewriteRow(TTableState& t, std::uint32_t pointer, const TRawRow& oldRaw,
                              const TJetRow& before, const TJetRow& after) {
    CheckRequired(t, after);
    TRawRow raw = oldRaw;
    for (std::size_t i = 0; i < t.Def.Columns.size(); ++i) {
        // Unchanged columns keep their raw cells, long-value references included.
        if (after[i] == before[i]) continue;
        const TJetColumn& c = t.Def.Columns[i];
        // A changed long value frees its old storage before the new one is stored.
        if (c.IsLong() && oldRaw[i]) FreeLongValue(*FFile, *oldRaw[i]);
        raw[i] = EncodeValue(c, after[i]);
        if (c.IsLong() && raw[i]) raw[i] = StoreLongValue(*FFile, c, t.LvalPages[c.Number], *raw[i]);
    }
    // The old entries are removed before CheckUnique, so a row that keeps its key does not count
    // as its own duplicate.
    ChangeIndexes(t, pointer, oldRaw, false);
    CheckUnique(t, raw);
    TJetBytes bytes = EncodeRow(t.Def, raw);
    std::uint32_t now = pointer;
    if (!DataPageReplaceRow(FFile->Write(PointerPage(pointer)),
                            static_cast<std::uint16_t>(PointerRow(pointer)), bytes.data(), bytes.size())) {
        // Without room on its page the row is deleted and inserted again elsewhere; RowCount is
        // lowered first because InsertRaw raises it.
        DeleteStoredRow(pointer);
        t.Def.RowCount--;
        now = InsertRaw(t, raw);
    }
    ChangeIndexes(t, now, raw, true);
    // Parents are checked only for foreign keys that changed, and child rows follow only after
    // this row's own entries are in place.
    CheckParentsExist(t, raw, &oldRaw);
    for (const TRelation& r : Relations(t, false)) CascadeKeyChange(r, oldRaw, raw);
}

// ---- relationships

std::vector<TJetDatabase::TRelation> TJetDatabase::Relations(TTableState& t, bool asChild) {
    std::vector<TRelation> relations;
    for (std::size_t k = 0; k < t.Def.Indexes.size(); ++k) {
        const TJetLogicalIndex& l = t.Def.Indexes[k];
        // asChild picks indexes where this table refers to another (true) or is referred to
        // (false).
        if (!l.RelatedTable || l.Referencing != asChild) continue;
        TRelation r;
        // The cascade flags are read from fixed bytes of the stored logical index; a shorter entry
        // has neither.
        bool cascadeUpdate = l.Stored.size() > 22 && l.Stored[21] == 0x01;
        bool cascadeDelete = l.Stored.size() > 22 && l.Stored[22] == 0x01;
        std::size_t own = l.RealIndex;
        std::int32_t relatedIndex = l.RelatedIndex;
        TTableState& other = LoadTable(l.RelatedTable);
        auto o = std::find_if(
            other.Def.Indexes.begin(), other.Def.Indexes.end(),
            [&](const TJetLogicalIndex& i) { return static_cast<std::int32_t>(i.Number) == relatedIndex; });
        // A missing related index, or an index number out of range, is reported as a damaged
        // relationship.
        if (o == other.Def.Indexes.end() || o->RealIndex >= other.Def.RealIndexes.size() ||
            own >= t.Def.RealIndexes.size())
            throw EError("Damaged relationship of table '" + NameOf(t) + "'");
        r.Parent = asChild ? &other : &t;
        r.Child = asChild ? &t : &other;
        r.ParentIndex = asChild ? o->RealIndex : own;
        r.ChildIndex = asChild ? own : o->RealIndex;
        r.CascadeUpdate = cascadeUpdate;
        r.CascadeDelete = cascadeDelete;
        relations.push_back(r);
    }
    return relations;
}

// The key of `to`'s index that holds the values of `from`'s index columns in this row; none
// when one of them is NULL (a NULL foreign key refers to nothing).
std::optional<std::string> TJetDatabase::RelatedKey(TTableState& from, std::size_t fromIndex,
                                                    const TRawRow& raw, TTableState& to,
                                                    std::size_t toIndex) {
    const TJetRealIndex& fi = from.Def.RealIndexes[fromIndex];
    const TJetRealIndex& ti = to.Def.RealIndexes[toIndex];
    if (fi.Columns.size() != ti.Columns.size())
        throw EError("Damaged relationship of table '" + NameOf(from) + "'");
    TRawRow target(to.Def.Columns.size());
    for (std::size_t k = 0; k < fi.Columns.size(); ++k) {
        std::size_t own = ColumnPosition(from.Def, fi.Columns[k].Column);
        std::size_t at = ColumnPosition(to.Def, ti.Columns[k].Column);
        // A null in any column gives no key, so a partly null foreign key refers to nothing.
        if (!raw[own]) return std::nullopt;
        // Each value is decoded as the source column's type and encoded as the target's, so keys
        // compare in the target index's form.
        target[at] = EncodeValue(to.Def.Columns[at], DecodeValue(from.Def.Columns[own], raw[own]));
    }
    return IndexKey(to.Def, ti, target);
}

// A new or changed foreign key must name a row of the parent (old: the row before an update,
// whose unchanged keys need no check).
void TJetDatabase::CheckParentsExist(TTableState& t, const TRawRow& raw, const TRawRow* old) {
    for (const TRelation& r : Relations(t, true)) {
        const TJetRealIndex& own = t.Def.RealIndexes[r.ChildIndex];
        if (old && IndexKey(t.Def, own, *old) == IndexKey(t.Def, own, raw)) continue;
        std::optional<std::string> key = RelatedKey(t, r.ChildIndex, raw, *r.Parent, r.ParentIndex);
        // No key (a null foreign key) needs no parent; otherwise the parent index must count the
        // key at least once.
        if (key && KeyCount(*r.Parent, r.ParentIndex, *key) == 0)
            throw EError("You cannot add or change a record because a related record is required in table '" +
                         NameOf(*r.Parent) + "'.");
    }
}

// Calls visit for every row of the child that refers to this key of the parent.
void TJetDatabase::ForEachChildRow(const TRelation& r, const std::string& childKey,
                                   const std::function<void(std::uint32_t, const TRawRow&)>& visit) {
    TTableState& child = *r.Child;
    const TJetRealIndex& index = child.Def.RealIndexes[r.ChildIndex];
    ForEachRow(child, [&](std::uint32_t pointer, const TRawRow& raw) {
        // Scans every row of the child and compares keys, instead of searching the child index.
        if (!IndexKeyHasNull(child.Def, index, raw) && IndexKey(child.Def, index, raw) == childKey)
            visit(pointer, raw);
    });
}

// A parent key that changes takes its child rows along (cascade update) or is refused.
void TJetDatabase::CascadeKeyChange(const TRelation& r, const TRawRow& oldRaw, const TRawRow& raw) {
    TTableState& parent = *r.Parent;
    const TJetRealIndex& key = parent.Def.RealIndexes[r.ParentIndex];
    if (IndexKey(parent.Def, key, oldRaw) == IndexKey(parent.Def, key, raw)) return;
    std::optional<std::string> oldKey = RelatedKey(parent, r.ParentIndex, oldRaw, *r.Child, r.ChildIndex);
    // When no child row holds the old key, nothing else needs to happen.
    if (!oldKey || KeyCount(*r.Child, r.ChildIndex, *oldKey) == 0) return;
    if (!r.CascadeUpdate) throw EError(RelatedRecordsMessage(NameOf(*r.Child)));
    TTableState& child = *r.Child;
    const TJetRealIndex& foreign = child.Def.RealIndexes[r.ChildIndex];
    TJetRow newValues = DecodeRowValues(parent, raw);
    // Child rows that must move go to new pages outside the running scan of the child.
    MoveRowsPastScan(child);
    ForEachChildRow(r, *oldKey, [&](std::uint32_t pointer, const TRawRow& childRaw) {
        TJetRow before = DecodeRowValues(child, childRaw), after = before;
        for (std::size_t k = 0; k < foreign.Columns.size(); ++k)
            after[ColumnPosition(child.Def, foreign.Columns[k].Column)] =
                newValues[ColumnPosition(parent.Def, key.Columns[k].Column)];
        // RewriteRow runs its own cascade step, so a child whose key is also a parent key carries
        // the change further.
        RewriteRow(child, pointer, childRaw, before, after);
    });
}

// Removes a row; the rows that refer to it go too (cascade delete) or the delete is refused.
void TJetDatabase::DeleteRow(TTableState& t, std::uint32_t pointer, const TRawRow& raw) {
    // Long values are freed first, while the raw row still holds their references.
    for (std::size_t i = 0; i < t.Def.Columns.size(); ++i)
        if (t.Def.Columns[i].IsLong() && raw[i]) FreeLongValue(*FFile, *raw[i]);
    RemoveRow(t, pointer, raw);
    for (const TRelation& r : Relations(t, false)) {
        std::optional<std::string> key = RelatedKey(t, r.ParentIndex, raw, *r.Child, r.ChildIndex);
        if (!key || KeyCount(*r.Child, r.ChildIndex, *key) == 0) continue;
        // Cascade deletes go through DeleteRow again, so rows that refer to the children follow as
        // well.
        if (!r.CascadeDelete) throw EError(RelatedRecordsMessage(NameOf(*r.Child)));
        ForEachChildRow(r, *key,
                        [&](std::uint32_t p, const TRawRow& childRaw) { DeleteRow(*r.Child, p, childRaw); });
    }
}

const std::string& TJetDatabase::NameOf(TTableState& t) {
    // A table loaded by page alone has no name; the catalogue supplies it, and when several rows
    // match, the last one scanned wins.
    if (!t.Def.Name.empty()) return t.Def.Name;
    TTableState& catalog = LoadTable(CatalogPage, "MSysObjects");
    ForEachRow(catalog, [&](std::uint32_t, const TRawRow& raw) {
        TJetRow row = DecodeRowValues(catalog, raw);
        if (IntOf(row[CatParentId]) == TablesContainer &&
            (static_cast<std::uint32_t>(IntOf(row[CatId])) & 0xFFFFFF) == t.Def.TdefPage)
            t.Def.Name = std::get<std::string>(row[CatName]);
    });
    return t.Def.Name;
}

std::size_t TJetDatabase::Delete(const std::string& table,
                                 const std::function<bool(const TJetRow&)>& predicate) {
    return Statement([&] {
        TTableState& t = Table(table);
        std::size_t count = 0;
        // Each row is decoded for the predicate, and the matching ones are deleted during the
        // scan.
        ForEachRow(t, [&](std::uint32_t pointer, const TRawRow& raw) {
            if (!predicate(DecodeRowValues(t, raw))) return;
            DeleteRow(t, pointer, raw);
            ++count;
        });
        return count;
    });
}

void TJetDatabase::Scan(const std::string& table, const std::function<void(const TJetRow&)>& visit) {
    // Runs outside Statement, so nothing is committed or undone by it.
    TTableState& t = Table(table);
    ForEachRow(t, [&](std::uint32_t, const TRawRow& raw) { visit(DecodeRowValues(t, raw)); });
}
