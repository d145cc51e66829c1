#include "platform/access/UAccessFile.h"

#include <iconv.h>
#include <mdbtools.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <unordered_map>
#include <fstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/access/UAccessValue.h"
#include "platform/access/jet/UJetPageFile.h"
#include "platform/access/jet/UJetRc4.h"
#include "platform/os/UErrors.h"
#include "platform/os/UFolders.h"
#include "platform/os/UTextUtil.h"

namespace {

constexpr int MdbBigInt = 0x13;   // Large Number; libmdb 1.0 has no name for it
constexpr int MdbExtDate = 0x14;  // Date/Time Extended (Access 2019 and later)
// A calculated value: 16 bytes of header, the value's byte count, then the value.
constexpr size_t CalculatedHeader = 20;
constexpr int OffsetMask = 0x1FFF;
constexpr int DeletedRow = 0x4000;

uint32_t Le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

bool IsJet3(MdbHandle* mdb) { return mdb->f->jet_version == MDB_VER_JET3; }

std::string ColumnProp(MdbColumn* col, const char* key) {
    const char* value = mdb_col_get_prop(col, key);
    return value ? value : "";
}

// A calculated column stores its values in the type of its result, which the column's own type
// code does not always tell (a currency result may sit in a column marked double).
int StorageType(MdbColumn* col, bool& calculated) {
    calculated = !ColumnProp(col, "Expression").empty();
    int result = calculated ? StrToIntDef(ColumnProp(col, "ResultType"), 0) : 0;
    return result > 0 ? result : col->col_type;
}

void DescribeColumn(MdbColumn* col, bool jet3, bool useUnicode, TAccessColumn& c) {
    using enum TFieldType;
    c.Name = col->name;
    c.MdbType = StorageType(col, c.Calculated);
    // Complex columns carry the flag too: their hidden numbers are Access's, their values are not.
    c.AutoNumber = col->is_long_auto != 0 && col->col_type == MDB_LONGINT;
    c.DefaultValue = ColumnProp(col, "DefaultValue");
    c.Nullable = c.Calculated ||
                 (!SameText(ColumnProp(col, "Required"), "yes") && !c.AutoNumber && col->col_type != MDB_BOOL);
    TFieldType type = ftUnknown;
    switch (c.MdbType) {
        case MDB_TEXT:
            c.TypeName = "varchar";
            c.Length = jet3 ? col->col_size : col->col_size / 2;
            type = useUnicode ? ftWideString : ftString;
            break;
        case MDB_MEMO: c.TypeName = "longchar"; type = useUnicode ? ftWideMemo : ftMemo; break;
        case MDB_BYTE: c.TypeName = "byte"; type = ftByte; break;
        case MDB_INT: c.TypeName = "smallint"; type = ftSmallint; break;
        case MDB_LONGINT:
            c.TypeName = c.AutoNumber ? "counter" : "integer";
            type = c.AutoNumber ? ftAutoInc : ftInteger;
            break;
        case MDB_COMPLEX: c.TypeName = "integer"; type = ftInteger; break;
        // Large Number lands on the 64-bit integer of the destination through "integer".
        case MdbBigInt: c.TypeName = "integer"; type = ftLargeint; break;
        case MDB_FLOAT: c.TypeName = "real"; type = ftSingle; break;
        case MDB_DOUBLE: c.TypeName = "double"; type = ftFloat; break;
        case MDB_NUMERIC:
            c.TypeName = "numeric";
            if (c.Calculated) {
                // Each calculated decimal carries its own scale; the column takes Access's widest precision.
                c.Precision = 28;
                c.Scale = 10;
            } else {
                // libmdb 1.0 swaps the two; precision is never below scale.
                c.Precision = std::max(col->col_prec, col->col_scale);
                c.Scale = std::min(col->col_prec, col->col_scale);
            }
            type = ftFMTBcd;
            break;
        case MDB_MONEY: c.TypeName = "currency"; c.Precision = 19; c.Scale = 4; type = ftCurrency; break;
        case MDB_REPID: c.TypeName = "guid"; c.Length = 38; type = ftString; break;
        case MDB_DATETIME: c.TypeName = "datetime"; type = ftDateTime; break;
        case MdbExtDate: c.TypeName = "datetime2"; type = ftTimeStamp; break;
        case MDB_BOOL: c.TypeName = "bit"; type = ftBoolean; break;
        case MDB_OLE: c.TypeName = "longbinary"; type = ftBlob; break;
        case MDB_BINARY: c.TypeName = "binary"; c.Length = col->col_size; type = ftVarBytes; break;
        default:
            // A kind this reader does not know: its bytes as they are stored.
            c.TypeName = "binary";
            c.Length = col->col_size;
            type = ftVarBytes;
            break;
    }
    c.Desc.Name = c.Name;
    c.Desc.DataType = type;
    c.Desc.Size = c.Length;
    c.Desc.Precision = c.Precision;
    c.Desc.Scale = c.Scale;
    c.Desc.Required = !c.Nullable;
}

// A column of a primary key or of an index that refuses NULL keys is never NULL, whatever its own
// Required property says.
void RequireIndexedColumns(TAccessTableDef& def) {
    for (const TAccessIndex& index : def.Indexes) {
        if (!index.Required) continue;
        for (TAccessColumn& c : def.Columns)
            if (std::find(index.Columns.begin(), index.Columns.end(), c.Name) != index.Columns.end())
                c.Nullable = c.Desc.Required = false;
    }
}

// Converts Jet3 text from the file's code page to UTF-8.
class TCodePage {
public:
    explicit TCodePage(int codePage) {
        std::string name = "CP" + std::to_string(codePage > 0 ? codePage : 1252);
        FConv = iconv_open("UTF-8", name.c_str());
        if (FConv == reinterpret_cast<iconv_t>(-1)) FConv = iconv_open("UTF-8", "CP1252");
    }
    ~TCodePage() {
        if (FConv != reinterpret_cast<iconv_t>(-1)) iconv_close(FConv);
    }
    TCodePage(const TCodePage&) = delete;
    TCodePage& operator=(const TCodePage&) = delete;

    void Convert(const unsigned char* raw, size_t len, std::string& out) {
        out.clear();
        if (FConv == reinterpret_cast<iconv_t>(-1)) {
            out.assign(reinterpret_cast<const char*>(raw), len);
            return;
        }
        out.resize(len * 4);
        char* in = const_cast<char*>(reinterpret_cast<const char*>(raw));
        size_t inLeft = len;
        char* dst = out.data();
        size_t outLeft = out.size();
        iconv(FConv, nullptr, nullptr, nullptr, nullptr);
        while (inLeft > 0) {
            if (iconv(FConv, &in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1)) break;
            if (errno == E2BIG) break;
            // A byte without a character in the code page.
            ++in;
            --inLeft;
            if (outLeft > 0) {
                *dst++ = '?';
                --outLeft;
            }
        }
        out.resize(out.size() - outLeft);
    }

private:
    iconv_t FConv;
};

}  // namespace

struct TAccessFile::THandle {
    MdbHandle* Mdb = nullptr;
    ~THandle() {
        if (Mdb) mdb_close(Mdb);
    }
};

// ---- TAccessFile ----

TAccessFile::TAccessFile(const std::string& path, bool useUnicode, bool probe, bool followLinks)
    : FPath(path), FUseUnicode(useUnicode), FHandle(std::make_unique<THandle>()), FFollowLinks(followLinks) {
    RollBackUnfinishedWrite();
    CheckHeader();
    if (probe) ProbeInChild();
    FHandle->Mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
    if (!FHandle->Mdb) Fail("the file is not an Access database");
    ReadCatalog();
    if (followLinks) ReadLinks();
}

TAccessFile::~TAccessFile() = default;

void TAccessFile::Fail(const std::string& reason) const {
    throw EUniError("Cannot open Access database " + FPath + ": " + reason);
}

// A journal beside the file: a writer of ours died in the middle of a commit, or is writing
// now. Its changes are not committed; the first is undone here, the second refused.
void TAccessFile::RollBackUnfinishedWrite() {
    if (!std::filesystem::exists(TJetPageFile::JournalName(FPath))) return;
    try {
        TJetPageFile undo(FPath, false);
    } catch (const EError& e) {
        Fail(std::string("a write to the file is unfinished (") + e.what() + ")");
    }
}

// libmdb loops for ever or crashes on some damaged catalogs and table definitions (seen with
// flipped bits in property blocks). A separate program reads them first; if it dies or stalls, the
// file is refused here instead of taking the program down. A program, not a fork: other threads
// may hold locks a forked child would wait on for ever.
void TAccessFile::ProbeInChild() {
    // A large catalog takes longer; a stall is measured in seconds per megabyte.
    std::string seconds = std::to_string(10 + FFileSize / (1 << 20));
    std::string program = AccessProbeProgram(), unicode = FUseUnicode ? "1" : "0";
    char* args[] = {program.data(), FPath.data(), unicode.data(), seconds.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) Fail("cannot run " + program + ": " + std::strerror(spawned));
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // 3: the probe could not open the file; opening it here gives the reason.
    bool readable = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 3);
    if (!readable) Fail("the file is damaged");
}

std::string AccessProbeProgram() { return ExecutableFolder() + "/marrowgate-access-probe"; }

// The database password of a Jet file: 20 code page bytes (Jet3) or 40 bytes of UTF-16 further
// masked with the whole days of the creation date (Jet4), at 0x42 of the unmasked header.
void TAccessFile::ReadDatabasePassword(const unsigned char* page0, bool jet3) {
    unsigned char header[0x98];
    std::memcpy(header, page0, sizeof header);
    JetMaskHeader(header + 0x18, sizeof header - 0x18);
    const unsigned char* stored = header + 0x42;
    if (jet3) {
        size_t n = 0;
        while (n < 20 && stored[n]) ++n;
        TCodePage(1252).Convert(stored, n, FDatabasePassword);
        return;
    }
    double created;
    std::memcpy(&created, header + 0x72, 8);
    auto days = std::isfinite(created) && std::fabs(created) < 2e9 ? static_cast<int32_t>(created) : 0;
    unsigned char mask[4];
    std::memcpy(mask, &days, 4);
    unsigned char clear[40];
    for (size_t i = 0; i < 40; ++i) clear[i] = stored[i] ^ mask[i % 4];
    size_t units = 0;
    while (units < 20 && (clear[2 * units] || clear[2 * units + 1])) ++units;
    FDatabasePassword.clear();
    AppendUtf16ToUtf8(clear, units, FDatabasePassword);
}

void TAccessFile::CheckPassword(const std::string& password) const {
    if (FDatabasePassword.empty() || password == FDatabasePassword) return;
    Fail(password.empty() ? "the file has a database password and none was given"
                          : "the file has a database password and the password given is not it");
}

void TAccessFile::CheckHeader() {
    struct stat st{};
    if (stat(FPath.c_str(), &st) != 0) Fail("file not found");
    if (!S_ISREG(st.st_mode)) Fail("not a file");
    FFileSize = st.st_size;
    std::ifstream in(FPath, std::ios::binary);
    if (!in) Fail(std::string("cannot read the file: ") + std::strerror(errno));
    unsigned char head[0x98] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) Fail("the file is not an Access database");
    bool jet = std::memcmp(head + 4, "Standard Jet DB", 15) == 0;
    bool ace = std::memcmp(head + 4, "Standard ACE DB", 15) == 0;
    if (head[0] != 0 || (!jet && !ace)) Fail("the file is not an Access database");
    // Only the low byte names the engine (Access 2010 writes 03 01).
    uint32_t version = head[0x14];
    if (version > MDB_VER_ACCDB_2019) Fail("unknown file version " + std::to_string(version));
    FPageSize = version == MDB_VER_JET3 ? 2048 : 4096;
    if (FFileSize < 3LL * FPageSize || FFileSize % FPageSize != 0) Fail("the file is truncated or damaged");
    ReadDatabasePassword(head, version == MDB_VER_JET3);
    // The table of system objects sits on page 2; an encrypted file hides it. An encoded Jet file
    // (Access 97 to 2003) codes every page after the first, as libmdb knows.
    in.seekg(2LL * FPageSize);
    unsigned char type = 0xFF;
    in.read(reinterpret_cast<char*>(&type), 1);
    const uint32_t key = JetDatabaseKey(head);
    if (jet && key != 0)
        JetCodePage(key, 2, &type, 1);  // the page's first byte needs the stream's first byte only
    if (type != MDB_PAGE_TABLE) Fail(ace ? "the file is encrypted or damaged" : "the file is damaged");
}

namespace {

[[noreturn]] void Damaged(const TAccessFile& file, const TAccessTableDef& def, const std::string& what) {
    throw EUniError("Cannot read table " + def.Name + " of Access database " + file.Path() + ": " + what);
}

void CheckPageInFile(const TAccessFile& file, const TAccessTableDef& def, uint32_t page) {
    if (page >= file.PageCount())
        Damaged(file, def, "page " + std::to_string(page) + " is beyond the end of the file; the file is truncated or damaged");
}

// The rows holding the table's usage maps (the definition points at them): libmdb takes a map
// on a page past the end for an empty one.
void CheckMapRowPages(const TAccessFile& file, const TAccessTableDef& def, const MdbTableDef* table) {
    const MdbCatalogEntry* entry = table->entry;
    MdbHandle* mdb = entry->mdb;
    // Read through libmdb, which decodes the pages of an encoded file.
    if (entry->table_pg >= file.PageCount() || mdb_read_alt_pg(mdb, entry->table_pg) != file.PageSize())
        Damaged(file, def, "an unreadable table definition");
    const unsigned char* pointers = mdb->alt_pg_buf + mdb->fmt->tab_usage_map_offset;
    for (size_t at : {0, 4}) CheckPageInFile(file, def, Le32(pointers + at) >> 8);
}

// The pages the table's usage map names, in file order. libmdb ends a scan quietly at a page it
// cannot read, so a truncated file would give part of the table: each must lie inside the file.
std::vector<uint32_t> TablePages(const TAccessFile& file, const TAccessTableDef& def,
                                 const MdbTableDef* table) {
    CheckMapRowPages(file, def, table);
    std::vector<uint32_t> pages;
    const auto add = [&](uint32_t page) {
        CheckPageInFile(file, def, page);
        pages.push_back(page);
    };
    const unsigned char* map = table->usage_map;
    size_t size = table->map_sz;
    if (!map || size < 5) return pages;
    if (map[0] == 0) {
        uint32_t start = Le32(map + 1);
        for (uint32_t i = 0; i < (size - 5) * 8; ++i)
            if (map[5 + i / 8] & (1u << (i % 8))) add(start + i);
        return pages;
    }
    if (map[0] != 1) Damaged(file, def, "a damaged page usage map");
    MdbHandle* mdb = table->entry->mdb;
    const auto pageSize = static_cast<uint32_t>(file.PageSize());
    const uint32_t bitsPerPage = (pageSize - 4) * 8;
    for (uint32_t slot = 0; slot < (size - 1) / 4; ++slot) {
        uint32_t mapPage = Le32(map + 1 + 4 * slot);
        if (!mapPage) continue;
        CheckPageInFile(file, def, mapPage);
        if (mdb_read_alt_pg(mdb, mapPage) != file.PageSize())
            Damaged(file, def, "an unreadable page usage map");
        const unsigned char* bits = mdb->alt_pg_buf;
        for (uint32_t i = 0; i < bitsPerPage; ++i)
            if (bits[4 + i / 8] & (1u << (i % 8))) add(slot * bitsPerPage + i);
    }
    return pages;
}

}  // namespace

void TAccessFile::ReadCatalog() {
    MdbHandle* mdb = FHandle->Mdb;
    if (!mdb_read_catalog(mdb, MDB_TABLE)) Fail("cannot read the table catalog; the file is damaged");
    // The catalog is a table too: a cut file must not lose tables from it without a word.
    MdbCatalogEntry catalog{};
    catalog.mdb = mdb;
    std::strcpy(catalog.object_name, "MSysObjects");
    catalog.object_type = MDB_TABLE;
    catalog.table_pg = 2;
    if (MdbTableDef* table = mdb_read_table(&catalog)) {
        try {
            TablePages(*this, TAccessTableDef{catalog.object_name, {}, {}}, table);  // for its checks
        } catch (const EUniError&) {
            mdb_free_tabledef(table);
            Fail("the table catalog names pages beyond the end of the file; the file is truncated or damaged");
        }
        mdb_free_tabledef(table);
    }
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry)) FTableNames.emplace_back(entry->object_name);
    }
}

std::string TAccessFile::VersionText() const {
    switch (FHandle->Mdb->f->jet_version) {
        case MDB_VER_JET3: return "Jet3";
        case MDB_VER_JET4: return "Jet4";
        case MDB_VER_ACCDB_2007: return "ACE12";
        case MDB_VER_ACCDB_2010: return "ACE14";
        case MDB_VER_ACCDB_2013: return "ACE15";
        case MDB_VER_ACCDB_2016: return "ACE16";
        default: return "ACE17";
    }
}

const TAccessTableDef& TAccessFile::TableDef(const std::string& name) {
    auto it = FDefs.find(name);
    if (it != FDefs.end()) return it->second;
    const TAccessLink* link = LinkOf(name);
    if (!link) return FDefs.emplace(name, ReadTableDef(name)).first->second;
    TAccessTableDef def;
    try {
        def = LinkedFile(*link).TableDef(link->ForeignName);
    } catch (const EUniError& e) {
        throw EUniError("Cannot read linked table " + link->Name + " (" + link->ForeignName + " of " + link->Database +
                        "): " + e.what());
    }
    def.Name = link->Name;
    return FDefs.emplace(name, std::move(def)).first->second;
}

// ---- links

namespace {

// The file a link names: the stored path when it exists here, else a file of the same name (in any
// case, as Windows names are) in the folder of the linking file; empty when neither exists.
std::string FindLinkTarget(const std::string& stored, const std::string& linkingFile) {
    std::error_code ec;
    if (!stored.empty() && std::filesystem::is_regular_file(stored, ec)) return stored;
    std::string name = stored.substr(stored.find_last_of("\\/") + 1);
    if (name.empty()) return "";
    std::filesystem::path folder = std::filesystem::path(linkingFile).parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, ec))
        if (SameText(entry.path().filename().string(), name) && entry.is_regular_file(ec)) return entry.path().string();
    return "";
}

// An ODBC connection text without the password it may carry.
std::string WithoutPassword(const std::string& connect) {
    std::string kept;
    for (const std::string& part : SplitString(connect, ';'))
        if (!StartsWith(LowerCase(Trim(part)), "pwd=")) kept += (kept.empty() ? "" : ";") + part;
    return kept;
}

constexpr int LinkedAccessTable = 6, LinkedOdbcTable = 4;

}  // namespace

// MSysObjects keeps each link: its name, the target file (Database) or ODBC connection (Connect) and
// the table's name there. A file whose catalogue cannot be read as a table has no links to offer.
void TAccessFile::ReadLinks() {
    try {
        auto objects = OpenTable("MSysObjects");
        while (objects->Next()) {
            int type = StrToIntDef(objects->Text("Type"), 0);
            if (type != LinkedAccessTable && type != LinkedOdbcTable) continue;
            TAccessLink link{objects->Text("Name"), "", objects->Text("ForeignName"), false};
            if (type == LinkedAccessTable) {
                std::string stored = objects->Text("Database");
                link.Database = FindLinkTarget(stored, FPath);
                link.TargetExists = !link.Database.empty();
                if (!link.TargetExists) link.Database = stored;
            } else {
                link.Database = WithoutPassword(objects->Text("Connect"));
            }
            FLinks.push_back(std::move(link));
        }
    } catch (const EUniError&) {
        FLinks.clear();
    }
    for (const TAccessLink& link : FLinks)
        if (link.TargetExists) FTableNames.push_back(link.Name);
}

const TAccessLink* TAccessFile::LinkOf(const std::string& name) const {
    for (const TAccessLink& link : FLinks)
        if (link.TargetExists && SameText(link.Name, name)) return &link;
    return nullptr;
}

// A target is opened once, at its first use, and without its own links (which might lead back here).
TAccessFile& TAccessFile::LinkedFile(const TAccessLink& link) {
    auto& file = FLinkedFiles[link.Database];
    if (!file) file = std::make_unique<TAccessFile>(link.Database, FUseUnicode, true, false);
    return *file;
}

// ---- relationships

namespace {

// MSysRelationships grbit: Access does not check the relationship; it cascades key changes, deletes.
constexpr int64_t NotEnforced = 0x2, CascadesUpdates = 0x100, CascadesDeletes = 0x1000;

}  // namespace

// One row per column pair, numbered by icolumn; the rows of a relationship share its name.
const std::vector<TAccessRelationship>& TAccessFile::Relationships() {
    if (FRelationships) return *FRelationships;
    FRelationships.emplace();
    std::map<std::string, std::map<int64_t, std::pair<std::string, std::string>>> pairs;
    try {
        auto rows = OpenTable("MSysRelationships");
        while (rows->Next()) {
            int64_t flags = StrToIntDef(rows->Text("grbit"), 0);
            if (flags & NotEnforced) continue;
            std::string name = rows->Text("szRelationship");
            if (!pairs.count(name))
                FRelationships->push_back({name, rows->Text("szObject"), {}, rows->Text("szReferencedObject"), {},
                                           (flags & CascadesUpdates) != 0, (flags & CascadesDeletes) != 0});
            pairs[name][StrToIntDef(rows->Text("icolumn"), 0)] = {rows->Text("szColumn"), rows->Text("szReferencedColumn")};
        }
    } catch (const EUniError&) {
        // A file without the table (Access makes it with the first relationship) has none.
    }
    for (TAccessRelationship& r : *FRelationships)
        for (const auto& [position, columns] : pairs[r.Name]) {
            r.Columns.push_back(columns.first);
            r.RefColumns.push_back(columns.second);
        }
    return *FRelationships;
}

TAccessTableDef TAccessFile::ReadTableDef(const std::string& name) {
    MdbHandle* mdb = FHandle->Mdb;
    MdbCatalogEntry* entry = nullptr;
    for (unsigned i = 0; i < mdb->num_catalog && !entry; ++i) {
        auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (e->object_type == MDB_TABLE && SameText(e->object_name, name)) entry = e;
    }
    if (!entry) throw EUniError("Table not found: " + name);
    CheckPageInFile(*this, TAccessTableDef{entry->object_name, {}, {}}, static_cast<uint32_t>(entry->table_pg));
    MdbTableDef* table = mdb_read_table(entry);
    if (!table) throw EUniError("Cannot read table " + name + " of Access database " + FPath + ": the file is damaged");
    TAccessTableDef def;
    def.Name = entry->object_name;
    try {
        if (!mdb_read_columns(table) || table->num_cols == 0)
            throw EUniError("Cannot read the columns of table " + name + " of Access database " + FPath);
        for (unsigned i = 0; i < table->num_cols; ++i) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
            TAccessColumn c;
            DescribeColumn(col, IsJet3(mdb), FUseUnicode, c);
            def.Columns.push_back(std::move(c));
        }
        mdb_read_indices(table);
        for (unsigned i = 0; table->indices && i < table->indices->len; ++i) {
            auto* idx = static_cast<MdbIndex*>(g_ptr_array_index(table->indices, i));
            if (idx->index_type == 2) continue;  // the far side of a relationship, not an index
            TAccessIndex x;
            x.Name = idx->name;
            x.PrimaryKey = idx->index_type == 1;
            x.Unique = (idx->flags & MDB_IDX_UNIQUE) != 0 || x.PrimaryKey;
            x.IgnoreNulls = (idx->flags & MDB_IDX_IGNORENULLS) != 0;
            x.Required = (idx->flags & MDB_IDX_REQUIRED) != 0 || x.PrimaryKey;
            bool complex = false;
            for (unsigned k = 0; k < idx->num_keys && k < MDB_MAX_IDX_COLS; ++k) {
                int colNum = idx->key_col_num[k] - 1;
                if (colNum < 0 || colNum >= static_cast<int>(def.Columns.size())) continue;
                const TAccessColumn& c = def.Columns[static_cast<size_t>(colNum)];
                complex = complex || c.MdbType == MDB_COMPLEX;
                x.Columns.push_back(c.Name);
                x.Descending.push_back(idx->key_col_order[k] == MDB_DESC);
            }
            // Access's own index of the hidden numbers behind attachment and multi-valued columns,
            // which read as their values instead.
            if (complex) continue;
            def.Indexes.push_back(std::move(x));
        }
        RequireIndexedColumns(def);
        // Last: reading other tables moves the handle's page buffer, which libmdb reads the indexes from.
        for (TAccessColumn& c : def.Columns)
            if (c.MdbType == MDB_COMPLEX) FindComplexValues(entry->table_pg, c);
    } catch (...) {
        mdb_free_tabledef(table);
        throw;
    }
    mdb_free_tabledef(table);
    return def;
}

std::string TAccessFile::TableNameAt(unsigned long page) const {
    MdbHandle* mdb = FHandle->Mdb;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (e->object_type == MDB_TABLE && e->table_pg == page) return e->object_name;
    }
    return "";
}

// MSysComplexColumns names the hidden table of each attachment and multi-valued column (by the
// pages of the two tables). Its rows refer to the column's row by a key column named "_" and the
// column's first name; an attachment's value is its file name. Kinds without such a value (the
// version history of an append-only memo, unknown value types) stay the stored number.
void TAccessFile::FindComplexValues(unsigned long tablePage, TAccessColumn& column) {
    if (!FComplexColumns) {
        FComplexColumns.emplace();
        try {
            auto reader = OpenTable("MSysComplexColumns");
            TDalRow row;
            while (reader->Next(row))
                if (row[0].Kind == TDalValueKind::Text && row[2].Kind == TDalValueKind::Integer &&
                    row[3].Kind == TDalValueKind::Integer)
                    FComplexColumns->push_back({row[0].Data, static_cast<unsigned long>(row[3].Int & 0xFFFFFF),
                                                static_cast<unsigned long>(row[2].Int & 0xFFFFFF)});
        } catch (const EUniError&) {
            // A file without the table (or with a damaged one) has no complex values to offer.
        }
    }
    for (const TComplexColumn& complex : *FComplexColumns) {
        if (complex.TablePage != tablePage || !SameText(complex.Column, column.Name)) continue;
        std::string flat = TableNameAt(complex.FlatTablePage);
        if (flat.empty()) return;
        const TAccessTableDef& def = TableDef(flat);
        std::string key, value;
        for (const TAccessColumn& c : def.Columns) {
            if (StartsWith(c.Name, "_") && c.MdbType == MDB_LONGINT) key = c.Name;
            if (SameText(c.Name, "FileName") || (SameText(c.Name, "Value") && c.Desc.DataType != TFieldType::ftVarBytes))
                value = c.Name;
        }
        if (key.empty() || value.empty()) return;
        column.Desc.Attachment = SameText(value, "FileName");
        column.ComplexTable = flat;
        column.ComplexKey = key;
        column.ComplexValue = value;
        column.TypeName = "longchar";
        column.Desc.DataType = FUseUnicode ? TFieldType::ftWideMemo : TFieldType::ftMemo;
        return;
    }
}

std::unique_ptr<TAccessTableReader> TAccessFile::OpenTable(const std::string& name) {
    if (const TAccessLink* link = LinkOf(name)) return LinkedFile(*link).OpenTable(link->ForeignName);
    return std::make_unique<TAccessTableReader>(*this, TableDef(name));
}

// ---- TAccessTableReader ----

struct TAccessTableReader::TImpl {
    MdbHandle* Mdb = nullptr;
    MdbCatalogEntry Entry{};
    MdbTableDef* Table = nullptr;
    std::vector<MdbField> Fields;
    std::vector<int> FieldOfColumn;  // index into Fields of each column of the current row
    std::unique_ptr<TCodePage> CodePage;
    std::string Scratch;
    // Per attachment or multi-valued column: the joined values of each key, read on first use.
    std::map<size_t, std::unordered_map<int64_t, std::string>> Complex;
    std::vector<uint32_t> Pages;  // the table's, from its usage map
    size_t NextPage = 0;
    static constexpr uint32_t ReadAheadPages = 32;
    std::vector<unsigned char> Ahead;  // pages AheadFirst.. of the file, AheadCount of them
    uint32_t AheadFirst = 0, AheadCount = 0;
    bool Done = false;
    unsigned Row = 0;
    // The current row's place on the page; decoded on the first read of a value, so that counting
    // rows costs no decoding.
    int RowStart = 0;
    size_t RowSize = 0;
    bool Decoded = false;

    // Reads the table's next data page into the handle's buffer; false after the last. The page
    // list is walked here rather than by libmdb, which reads the usage map page again for every page.
    bool NextDataPage(const TAccessFile& file, const TAccessTableDef& def) {
        while (NextPage < Pages.size()) {
            LoadPage(NextPage++, file, def);
            // A map may name a page the table no longer owns; libmdb passes over it too.
            if (Mdb->pg_buf[0] == MDB_PAGE_DATA && Le32(Mdb->pg_buf + 4) == Entry.table_pg) return true;
        }
        return false;
    }

    // Puts Pages[index] in the handle's buffer as mdb_read_pg would. Pages that follow one another in
    // the file are read ahead with one system call where libmdb makes four for each; a file whose
    // pages libmdb decodes (a database key) is read through libmdb.
    void LoadPage(size_t index, const TAccessFile& file, const TAccessTableDef& def) {
        const uint32_t page = Pages[index];
        const auto size = static_cast<size_t>(Mdb->fmt->pg_size);
        if (Mdb->f->db_key != 0) {
            if (mdb_read_pg(Mdb, page) != Mdb->fmt->pg_size) Damaged(file, def, "an unreadable page");
            return;
        }
        if (page < AheadFirst || page - AheadFirst >= AheadCount) {
            uint32_t count = 1;
            while (count < ReadAheadPages && index + count < Pages.size() &&
                   Pages[index + count] == page + count)
                ++count;
            Ahead.resize(count * size);
            const ssize_t got = pread(fileno(Mdb->f->stream), Ahead.data(), Ahead.size(),
                                      static_cast<off_t>(page) * static_cast<off_t>(size));
            if (got < static_cast<ssize_t>(size)) Damaged(file, def, "an unreadable page");
            AheadFirst = page;
            AheadCount = static_cast<uint32_t>(static_cast<size_t>(got) / size);
        }
        std::memcpy(Mdb->pg_buf, Ahead.data() + (page - AheadFirst) * size, size);
        Mdb->cur_pg = page;
        Mdb->cur_pos = 0;
    }

    const MdbField& Field(size_t colIndex, const TAccessFile& file, const TAccessTableDef& def) {
        if (!Decoded) {
            if (mdb_crack_row(Table, RowStart, RowSize, Fields.data()) < 0)
                Damaged(file, def, "a damaged row");
            std::fill(FieldOfColumn.begin(), FieldOfColumn.end(), -1);
            for (size_t i = 0; i < Fields.size(); ++i) {
                auto column = static_cast<size_t>(Fields[i].colnum);
                if (column >= FieldOfColumn.size()) Damaged(file, def, "a damaged row");
                FieldOfColumn[column] = static_cast<int>(i);
            }
            Decoded = true;
        }
        if (colIndex >= FieldOfColumn.size() || FieldOfColumn[colIndex] < 0)
            Damaged(file, def, "a damaged row");
        return Fields[static_cast<size_t>(FieldOfColumn[colIndex])];
    }

    ~TImpl() {
        if (Table) mdb_free_tabledef(Table);
        if (Mdb) mdb_close(Mdb);
    }
};

TAccessTableReader::TAccessTableReader(TAccessFile& file, const TAccessTableDef& def)
    : FImpl(std::make_unique<TImpl>()), FFile(file), FDef(def) {
    MdbHandle* main = file.FHandle->Mdb;
    TImpl& m = *FImpl;
    for (unsigned i = 0; i < main->num_catalog; ++i) {
        auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(main->catalog, i));
        if (e->object_type == MDB_TABLE && def.Name == e->object_name) m.Entry = *e;
    }
    // Each reader pages through its own handle: libmdb keeps one page buffer per handle.
    m.Mdb = mdb_clone_handle(main);
    if (!m.Mdb) throw EUniError("Cannot read table " + def.Name + " of Access database " + file.Path());
    m.Entry.mdb = m.Mdb;
    m.Table = mdb_read_table(&m.Entry);
    if (!m.Table || !mdb_read_columns(m.Table) || m.Table->num_cols != def.Columns.size())
        throw EUniError("Cannot read table " + def.Name + " of Access database " + file.Path() + ": the file is damaged");
    m.Pages = TablePages(file, def, m.Table);
    m.Fields.resize(m.Table->num_cols);
    m.FieldOfColumn.resize(m.Table->num_cols);
    if (IsJet3(m.Mdb)) m.CodePage = std::make_unique<TCodePage>(m.Mdb->f->code_page);
}

TAccessTableReader::~TAccessTableReader() = default;

namespace {

// The bytes of a Memo or OLE value: inline, on one page, or in a chain of pages.
bool ReadLongValue(MdbHandle* mdb, const unsigned char* field, size_t len, std::string& out) {
    out.clear();
    if (len < MDB_MEMO_OVERHEAD) return len == 0;
    uint32_t head = Le32(field);
    uint32_t total = head & 0x3FFFFFFF;
    if (head & 0x80000000) {
        out.assign(reinterpret_cast<const char*>(field) + MDB_MEMO_OVERHEAD, len - MDB_MEMO_OVERHEAD);
        return true;
    }
    auto pgRow = static_cast<int>(Le32(field + 4));
    void* buf = nullptr;
    int start = 0;
    size_t size = 0;
    auto readRow = [&](int pr) {
        return mdb_find_pg_row(mdb, pr, &buf, &start, &size) == 0 && start >= 0 &&
               static_cast<size_t>(start) + size <= static_cast<size_t>(mdb->fmt->pg_size);
    };
    if (head & 0x40000000) {
        if (!readRow(pgRow)) return false;
        out.assign(static_cast<const char*>(buf) + start, std::min<size_t>(size, total));
        return true;
    }
    if (head & 0xFF000000) return false;
    // A chain: each row starts with the page/row of the next one.
    while (out.size() < total) {
        if (!readRow(pgRow) || size < 4) return false;
        const auto* row = static_cast<const unsigned char*>(buf) + start;
        out.append(reinterpret_cast<const char*>(row) + 4, std::min<size_t>(size - 4, total - out.size()));
        pgRow = static_cast<int>(Le32(row));
        if (pgRow == 0) break;
    }
    return out.size() == total;
}

// The value inside the wrapper of a calculated value; false when the wrapper is damaged.
bool UnwrapCalculated(const unsigned char*& raw, size_t& len) {
    if (len < CalculatedHeader) {
        len = 0;
        return true;
    }
    size_t inner = Le32(raw + CalculatedHeader - 4);
    if (inner > len - CalculatedHeader) return false;
    raw += CalculatedHeader;
    len = inner;
    return true;
}

}  // namespace

bool TAccessTableReader::Next() {
    TImpl& m = *FImpl;
    if (m.Done) return false;
    MdbHandle* mdb = m.Mdb;
    for (;;) {
        // No page yet, or the rows of this one are done.
        if (m.NextPage == 0 ||
            m.Row >= static_cast<unsigned>(mdb_get_int16(mdb->pg_buf, mdb->fmt->row_count_offset))) {
            m.Row = 0;
            if (!m.NextDataPage(FFile, FDef)) return !(m.Done = true);
            continue;
        }
        int start = 0;
        size_t size = 0;
        unsigned r = m.Row++;
        if (mdb_find_row(mdb, static_cast<int>(r), &start, &size) != 0 || size == 0 || (start & DeletedRow)) continue;
        m.RowStart = start & OffsetMask;
        m.RowSize = size;
        m.Decoded = false;
        return true;
    }
}

bool TAccessTableReader::Next(TDalRow& row) {
    if (!Next()) return false;
    row.resize(FDef.Columns.size());
    for (size_t i = 0; i < row.size(); ++i) Read(i, row[i]);
    return true;
}

void TAccessTableReader::Read(size_t colIndex, TDalValue& v) {
    TImpl& m = *FImpl;
    MdbHandle* mdb = m.Mdb;
    const MdbField& f = m.Field(colIndex, FFile, FDef);
    const TAccessColumn& col = FDef.Columns[colIndex];
    const unsigned char* page = mdb->pg_buf;
    if (col.MdbType == MDB_BOOL && !col.Calculated) {
        // Yes/No keeps its value in the null mask.
        v.SetInteger(f.is_null ? 0 : 1);
        return;
    }
    if (f.is_null) {
        v.SetNull();
        return;
    }
    if (f.start < 0 || f.siz < 0 || f.start + f.siz > mdb->fmt->pg_size) Damaged(FFile, FDef, "a damaged value");
    const unsigned char* raw = page + f.start;
    auto len = static_cast<size_t>(f.siz);
    if (col.MdbType == MDB_MEMO || col.MdbType == MDB_OLE) {
        if (!ReadLongValue(mdb, raw, len, m.Scratch)) Damaged(FFile, FDef, "a damaged long value in column " + col.Name);
        raw = reinterpret_cast<const unsigned char*>(m.Scratch.data());
        len = m.Scratch.size();
    }
    if (col.Calculated) {
        if (!UnwrapCalculated(raw, len)) Damaged(FFile, FDef, "a damaged value in column " + col.Name);
        // A calculated value without bytes has no value.
        if (len == 0) {
            v.SetNull();
            return;
        }
    }
    auto need = [&](size_t n) {
        if (len < n) Damaged(FFile, FDef, "a damaged value in column " + col.Name);
    };
    switch (col.MdbType) {
        case MDB_BYTE: need(1); v.SetInteger(raw[0]); break;
        case MDB_INT: need(2); v.SetInteger(static_cast<int16_t>(raw[0] | raw[1] << 8)); break;
        case MDB_LONGINT: need(4); v.SetInteger(static_cast<int32_t>(Le32(raw))); break;
        case MDB_COMPLEX:
            need(4);
            if (col.ComplexTable.empty())
                v.SetInteger(static_cast<int32_t>(Le32(raw)));
            else
                ReadComplex(colIndex, static_cast<int32_t>(Le32(raw)), v);
            break;
        case MdbBigInt: {
            need(8);
            int64_t x;
            std::memcpy(&x, raw, 8);
            v.SetInteger(x);
            break;
        }
        case MDB_FLOAT: {
            need(4);
            float x;
            std::memcpy(&x, raw, 4);
            v.SetDouble(x);
            break;
        }
        case MDB_DOUBLE: {
            need(8);
            double x;
            std::memcpy(&x, raw, 8);
            v.SetDouble(x);
            break;
        }
        case MDB_DATETIME: {
            need(8);
            double x;
            std::memcpy(&x, raw, 8);
            TDalDateTime dt;
            if (AccessDateToDateTime(x, dt)) {
                v.SetDateTime(dt);
            } else {
                // No date: the stored day number goes on as text, so that this value fails, not the table.
                char text[32];
                v.SetText(std::string(text, std::to_chars(text, text + sizeof text, x).ptr));
            }
            break;
        }
        case MDB_MONEY: need(8); v.SetDecimal(MoneyToText(raw)); break;
        case MDB_NUMERIC:
            need(col.Calculated ? 16 : 17);
            if (col.Calculated && raw[2] > 28) Damaged(FFile, FDef, "a damaged value in column " + col.Name);
            v.SetDecimal(col.Calculated ? OleDecimalToText(raw) : NumericToText(raw, col.Scale));
            break;
        case MDB_BOOL: need(1); v.SetInteger(raw[0] != 0); break;
        case MdbExtDate: {
            TDalDateTime dt;
            if (ExtendedDateToDateTime(raw, len, dt))
                v.SetDateTime(dt);
            else  // as above: the stored text goes on
                v.SetText(std::string(reinterpret_cast<const char*>(raw), strnlen(reinterpret_cast<const char*>(raw), len)));
            break;
        }
        case MDB_REPID: need(16); v.SetText(GuidToText(raw)); break;
        case MDB_MEMO:
        case MDB_TEXT:
            if (m.CodePage) {
                m.CodePage->Convert(raw, len, v.Data);
                v.Kind = TDalValueKind::Text;
            } else {
                JetUnicodeToUtf8(raw, len, v.Data);
                v.Kind = TDalValueKind::Text;
            }
            break;
        default:  // OLE, Binary, and kinds this reader does not know
            v.SetBytes(std::string(reinterpret_cast<const char*>(raw), len));
            break;
    }
}

// The values of the hidden table's rows with this key, joined with "; " in file order; null when none.
void TAccessTableReader::ReadComplex(size_t colIndex, int64_t id, TDalValue& v) {
    auto [joined, first] = FImpl->Complex.try_emplace(colIndex);
    if (first) {
        const TAccessColumn& col = FDef.Columns[colIndex];
        auto reader = FFile.OpenTable(col.ComplexTable);
        const std::vector<TAccessColumn>& columns = reader->Def().Columns;
        auto indexOf = [&columns](const std::string& name) {
            size_t i = 0;
            while (i < columns.size() && columns[i].Name != name) ++i;
            return i;
        };
        size_t keyColumn = indexOf(col.ComplexKey), valueColumn = indexOf(col.ComplexValue);
        TDalValue key, value;
        while (reader->Next()) {
            reader->Read(keyColumn, key);
            reader->Read(valueColumn, value);
            if (key.Kind != TDalValueKind::Integer || value.Kind == TDalValueKind::Null) continue;
            std::string& text = joined->second[key.Int];
            if (!text.empty()) text += "; ";
            text += DalValueText(value, columns[valueColumn].Desc.DataType);
        }
    }
    auto it = joined->second.find(id);
    if (it == joined->second.end())
        v.SetNull();
    else
        v.SetText(it->second);
}

std::string TAccessTableReader::Text(const std::string& column) {
    const std::vector<TAccessColumn>& columns = FDef.Columns;
    auto it = std::find_if(columns.begin(), columns.end(), [&](const TAccessColumn& c) { return SameText(c.Name, column); });
    if (it == columns.end()) return "";
    TDalValue v;
    Read(static_cast<size_t>(it - columns.begin()), v);
    return v.Kind == TDalValueKind::Null ? "" : v.Kind == TDalValueKind::Integer ? std::to_string(v.Int) : v.Data;
}

// The hidden table is read again for each call: contents can be large, and only callers that
// ask for them pay for them.
std::vector<TAccessAttachment> TAccessTableReader::ReadAttachments(size_t colIndex) {
    const TAccessColumn& col = FDef.Columns.at(colIndex);
    if (!col.Desc.Attachment)
        throw EUniError("Column " + col.Name + " of table " + FDef.Name + " is not an attachment column");
    TImpl& m = *FImpl;
    const MdbField& f = m.Field(colIndex, FFile, FDef);
    std::vector<TAccessAttachment> files;
    if (f.is_null) return files;
    if (f.start < 0 || f.siz < 4 || f.start + f.siz > m.Mdb->fmt->pg_size)
        Damaged(FFile, FDef, "a damaged value in column " + col.Name);
    // The row holds the key of the column's rows in the hidden table.
    auto wanted = static_cast<int32_t>(Le32(m.Mdb->pg_buf + f.start));
    auto reader = FFile.OpenTable(col.ComplexTable);
    const std::vector<TAccessColumn>& columns = reader->Def().Columns;
    auto indexOf = [&](const std::string& name) {
        for (size_t i = 0; i < columns.size(); ++i)
            if (SameText(columns[i].Name, name)) return i;
        throw EUniError("The attachments of column " + col.Name + " of table " + FDef.Name + " lack " + name);
    };
    size_t keyColumn = indexOf(col.ComplexKey), nameColumn = indexOf("FileName"), dataColumn = indexOf("FileData");
    TDalValue key, name, data;
    while (reader->Next()) {
        reader->Read(keyColumn, key);
        if (key.Kind != TDalValueKind::Integer || key.Int != wanted) continue;
        reader->Read(nameColumn, name);
        reader->Read(dataColumn, data);
        files.push_back({name.Data, data.IsNull() ? std::string() : AttachmentFileContents(data.Data)});
    }
    return files;
}
