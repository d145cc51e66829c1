#include "platform/access/UAccessFile.h"

#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unordered_map>

#include "platform/access/UAccessValue.h"
#include "platform/access/jet/UJetDatabase.h"
#include "platform/access/jet/UJetHeader.h"
#include "platform/access/jet/UJetPageFile.h"
#include "platform/access/jet/UJetReader.h"
#include "platform/os/UErrors.h"
#include "platform/os/UTextUtil.h"

namespace {

void DescribeColumn(const TJetColumnDef& col, bool useUnicode, TAccessColumn& c) {
    using enum TFieldType;
    c.Name = col.Name;
    c.Type = col.Type;
    c.Calculated = col.Calculated;
    c.AutoNumber = col.AutoIncrement && col.Type == TJetType::Long;
    c.DefaultValue = col.DefaultValue;
    c.Nullable = c.Calculated || (!col.NotNull && !c.AutoNumber && col.Type != TJetType::Boolean);
    TFieldType type = ftUnknown;
    switch (col.Type) {
        case TJetType::Text:
            c.TypeName = "varchar";
            c.Length = col.Size;
            type = useUnicode ? ftWideString : ftString;
            break;
        case TJetType::Memo:
            c.TypeName = "longchar";
            type = useUnicode ? ftWideMemo : ftMemo;
            break;
        case TJetType::Byte:
            c.TypeName = "byte";
            type = ftByte;
            break;
        case TJetType::Short:
            c.TypeName = "smallint";
            type = ftSmallint;
            break;
        case TJetType::Long:
            c.TypeName = c.AutoNumber ? "counter" : "integer";
            type = c.AutoNumber ? ftAutoInc : ftInteger;
            break;
        case TJetType::Complex:
            c.TypeName = "integer";
            type = ftInteger;
            break;
        // Large Number lands on the 64-bit integer of the destination through "integer".
        case TJetType::BigInt:
            c.TypeName = "integer";
            type = ftLargeint;
            break;
        case TJetType::Single:
            c.TypeName = "real";
            type = ftSingle;
            break;
        case TJetType::Double:
            c.TypeName = "double";
            type = ftFloat;
            break;
        case TJetType::Decimal:
            c.TypeName = "numeric";
            // Each calculated decimal carries its own scale; the column takes Access's widest precision.
            c.Precision = c.Calculated ? 28 : std::max(col.Precision, col.Scale);
            c.Scale = c.Calculated ? 10 : std::min(col.Precision, col.Scale);
            type = ftFMTBcd;
            break;
        case TJetType::Currency:
            c.TypeName = "currency";
            c.Precision = 19;
            c.Scale = 4;
            type = ftCurrency;
            break;
        case TJetType::Guid:
            c.TypeName = "guid";
            c.Length = 38;
            type = ftString;
            break;
        case TJetType::DateTime:
            c.TypeName = "datetime";
            type = ftDateTime;
            break;
        case TJetType::DateTimeExtended:
            c.TypeName = "datetime2";
            c.Scale = 7;  // digits of second fractions: 100 ns steps
            type = ftTimeStamp;
            break;
        case TJetType::Boolean:
            c.TypeName = "bit";
            type = ftBoolean;
            break;
        case TJetType::OleObject:
            c.TypeName = "longbinary";
            type = ftBlob;
            break;
        case TJetType::Binary:
        case TJetType::Unknown:
            // A kind this reader does not know: its bytes as they are stored.
            c.TypeName = "binary";
            c.Length = col.Size;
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

bool HasComplexColumn(const TJetIndexDef& index, const std::vector<TAccessColumn>& columns) {
    return std::any_of(index.Columns.begin(), index.Columns.end(), [&](const TJetIndexColumn& k) {
        return std::any_of(columns.begin(), columns.end(), [&](const TAccessColumn& c) {
            return c.Name == k.Name && c.Type == TJetType::Complex;
        });
    });
}

// The Jet layer says EError; the data access layer's callers catch EUniError.
template <typename F>
auto Jet(F&& read) {
    try {
        return read();
    } catch (const EUniError&) {
        throw;
    } catch (const EError& e) {
        throw EUniError(e.what());
    }
}

}  // namespace

// ---- TAccessFile ----

TAccessFile::TAccessFile(const std::string& path, bool useUnicode, const std::string& password,
                         bool followLinks, bool readDamaged, const TJetDatabase* writer)
    : FPath(path), FUseUnicode(useUnicode), FReadDamaged(readDamaged) {
    if (!writer) RollBackUnfinishedWrite();
    CheckHeader(password);
    FJet = Jet([&] { return writer ? writer->OpenReader(password) : TJetReader::Open(path, password); });
    FTableNames = FJet->TableNames();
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

// What a user can act on, before the Jet layer reads the file: a missing or unreadable file, a
// wrong kind, a cut one, and the database password (an encrypted file's password is checked as
// the Jet layer opens it).
void TAccessFile::CheckHeader(const std::string& password) {
    struct stat st {};
    if (stat(FPath.c_str(), &st) != 0) Fail("file not found");
    if (!S_ISREG(st.st_mode)) Fail("not a file");
    std::ifstream in(FPath, std::ios::binary);
    if (!in) Fail(std::string("cannot read the file: ") + std::strerror(errno));
    TJetPage head(JetJet3PageSize);
    if (!in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size())))
        Fail("the file is not an Access database");
    TJetHeaderInfo info;
    try {
        info = ReadHeaderInfo(head);
    } catch (const EError& e) {
        Fail(e.what());
    }
    const auto size = static_cast<long long>(st.st_size);
    if (size < 3LL * info.PageSize || size % info.PageSize != 0) Fail("the file is truncated or damaged");
    if (info.Password.empty() || password == info.Password) return;
    Fail(password.empty() ? "the file has a database password and none was given"
                          : "the file has a database password and the password given is not it");
}

std::string TAccessFile::VersionText() const {
    return FJet->VersionText();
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
        throw EUniError("Cannot read linked table " + link->Name + " (" + link->ForeignName + " of " +
                        link->Database + "): " + e.what());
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
        if (SameText(entry.path().filename().string(), name) && entry.is_regular_file(ec))
            return entry.path().string();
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
    if (!file) file = std::make_unique<TAccessFile>(link.Database, FUseUnicode, "", false, FReadDamaged);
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
                FRelationships->push_back({name,
                                           rows->Text("szObject"),
                                           {},
                                           rows->Text("szReferencedObject"),
                                           {},
                                           (flags & CascadesUpdates) != 0,
                                           (flags & CascadesDeletes) != 0});
            pairs[name][StrToIntDef(rows->Text("icolumn"), 0)] = {rows->Text("szColumn"),
                                                                  rows->Text("szReferencedColumn")};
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
    if (!FJet->TableExists(name)) throw EUniError("Table not found: " + name);
    const TJetTableDef jet = Jet([&] { return FJet->Describe(name); });
    TAccessTableDef def;
    def.Name = jet.Name;
    for (const TJetColumnDef& col : jet.Columns) {
        TAccessColumn c;
        DescribeColumn(col, FUseUnicode, c);
        def.Columns.push_back(std::move(c));
    }
    for (const TJetIndexDef& index : jet.Indexes) {
        // Access's own index of the hidden numbers behind attachment and multi-valued columns,
        // which read as their values instead.
        if (index.ForeignKey || HasComplexColumn(index, def.Columns)) continue;
        TAccessIndex x;
        x.Name = index.Name;
        x.PrimaryKey = index.Primary;
        x.Unique = index.Unique || index.Primary;
        x.IgnoreNulls = index.IgnoreNulls;
        x.Required = index.Required || index.Primary;
        for (const TJetIndexColumn& k : index.Columns) {
            x.Columns.push_back(k.Name);
            x.Descending.push_back(!k.Ascending);
        }
        def.Indexes.push_back(std::move(x));
    }
    RequireIndexedColumns(def);
    for (TAccessColumn& c : def.Columns)
        if (c.Type == TJetType::Complex) FindComplexValues(def.Name, c);
    return def;
}

// The hidden table's rows refer to the column's row by a key column whose name starts with "_";
// an attachment's value is its file name. Kinds without such a value (the version history of an
// append-only memo, unknown value types) stay the stored number.
void TAccessFile::FindComplexValues(const std::string& table, TAccessColumn& column) {
    const std::string flat = Jet([&] { return FJet->ComplexValuesTable(table, column.Name); });
    if (flat.empty()) return;
    const TAccessTableDef& def = TableDef(flat);
    std::string key, value;
    for (const TAccessColumn& c : def.Columns) {
        if (StartsWith(c.Name, "_") && c.Type == TJetType::Long) key = c.Name;
        if (SameText(c.Name, "FileName") ||
            (SameText(c.Name, "Value") && c.Desc.DataType != TFieldType::ftVarBytes))
            value = c.Name;
    }
    if (key.empty() || value.empty()) return;
    column.Desc.Attachment = SameText(value, "FileName");
    column.ComplexTable = flat;
    column.ComplexKey = key;
    column.ComplexValue = value;
    column.TypeName = "longchar";
    column.Desc.DataType = FUseUnicode ? TFieldType::ftWideMemo : TFieldType::ftMemo;
}

void TAccessFile::NoteSkipped(std::vector<std::string>& skipped) {
    std::lock_guard<std::mutex> hold(FSkippedLock);
    for (std::string& s : skipped)
        if (std::find(FSkipped.begin(), FSkipped.end(), s) == FSkipped.end())
            FSkipped.push_back(std::move(s));
    skipped.clear();
}

std::vector<std::string> TAccessFile::TakeSkipped() {
    std::vector<std::string> taken;
    for (auto& [path, file] : FLinkedFiles) {
        std::vector<std::string> linked = file->TakeSkipped();
        NoteSkipped(linked);
    }
    std::lock_guard<std::mutex> hold(FSkippedLock);
    taken.swap(FSkipped);
    return taken;
}

std::unique_ptr<TAccessTableReader> TAccessFile::OpenTable(const std::string& name) {
    if (const TAccessLink* link = LinkOf(name)) return LinkedFile(*link).OpenTable(link->ForeignName);
    return std::make_unique<TAccessTableReader>(*this, TableDef(name));
}

// ---- TAccessTableReader ----

struct TAccessTableReader::TImpl {
    std::unique_ptr<TJetTableReader> Rows;
    TJetField Field;
    std::vector<std::string> Skipped;  // handed to the file at the end of the rows
    // Per attachment or multi-valued column: the joined values of each key, read on first use.
    std::map<size_t, std::unordered_map<int64_t, std::string>> Complex;
};

TAccessTableReader::TAccessTableReader(TAccessFile& file, const TAccessTableDef& def)
    : FImpl(std::make_unique<TImpl>()), FFile(file), FDef(def) {
    FImpl->Rows = Jet([&] { return file.FJet->OpenTable(def.Name); });
    if (FImpl->Rows->Def().Columns.size() != def.Columns.size())
        throw EUniError("Cannot read table " + def.Name + " of Access database " + file.Path() +
                        ": the file changed");
    if (file.FReadDamaged) FImpl->Rows->PassOverDamage(FImpl->Skipped);
}

TAccessTableReader::~TAccessTableReader() {
    FFile.NoteSkipped(FImpl->Skipped);
}

bool TAccessTableReader::Next() {
    const bool more = Jet([&] { return FImpl->Rows->Next(); });
    if (!more) FFile.NoteSkipped(FImpl->Skipped);
    return more;
}

bool TAccessTableReader::Next(TDalRow& row) {
    if (!Next()) return false;
    row.resize(FDef.Columns.size());
    for (size_t i = 0; i < row.size(); ++i) Read(i, row[i]);
    return true;
}

void TAccessTableReader::Read(size_t colIndex, TDalValue& v) {
    TJetField& f = FImpl->Field;
    Jet([&] { FImpl->Rows->Read(colIndex, f); });
    const TAccessColumn& col = FDef.Columns[colIndex];
    if (col.Type == TJetType::Complex && !col.ComplexTable.empty() && f.Kind == TJetValueKind::Integer) {
        ReadComplex(colIndex, f.Int, v);
        return;
    }
    Convert(col, f, v);
}

// The text buffers move between the two values, so that a row's reads reuse their room.
void TAccessTableReader::Convert(const TAccessColumn& col, TJetField& f, TDalValue& v) {
    switch (f.Kind) {
        case TJetValueKind::Null:
            v.SetNull();
            return;
        case TJetValueKind::Boolean:
        case TJetValueKind::Integer:
            v.SetInteger(f.Int);
            return;
        case TJetValueKind::Double:
            if (col.Type != TJetType::DateTime) {
                v.SetDouble(f.Dbl);
                return;
            }
            {
                // No date: the stored day number goes on as text, so that this value fails, not the table.
                char text[32];
                v.SetText(std::string(text, std::to_chars(text, text + sizeof text, f.Dbl).ptr));
            }
            return;
        case TJetValueKind::DateTime: {
            const TJetDateTime& d = f.Date;
            v.SetDateTime(TDalDateTime{d.Year, d.Month, d.Day, d.Hour, d.Minute, d.Second, d.Nanosecond});
            return;
        }
        case TJetValueKind::Decimal:
            v.SetDecimal(f.Data);
            return;
        case TJetValueKind::Text:
            v.Kind = TDalValueKind::Text;
            break;
        case TJetValueKind::Bytes:
            v.Kind = TDalValueKind::Bytes;
            break;
    }
    std::swap(v.Data, f.Data);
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
    auto it = std::find_if(columns.begin(), columns.end(),
                           [&](const TAccessColumn& c) { return SameText(c.Name, column); });
    if (it == columns.end()) return "";
    TDalValue v;
    Read(static_cast<size_t>(it - columns.begin()), v);
    return v.Kind == TDalValueKind::Null      ? ""
           : v.Kind == TDalValueKind::Integer ? std::to_string(v.Int)
                                              : v.Data;
}

// The hidden table is read again for each call: contents can be large, and only callers that
// ask for them pay for them.
std::vector<TAccessAttachment> TAccessTableReader::ReadAttachments(size_t colIndex) {
    const TAccessColumn& col = FDef.Columns.at(colIndex);
    if (!col.Desc.Attachment)
        throw EUniError("Column " + col.Name + " of table " + FDef.Name + " is not an attachment column");
    TJetField& f = FImpl->Field;
    Jet([&] { FImpl->Rows->Read(colIndex, f); });
    std::vector<TAccessAttachment> files;
    if (f.Kind != TJetValueKind::Integer) return files;
    // The row holds the key of the column's rows in the hidden table.
    const int64_t wanted = f.Int;
    auto reader = FFile.OpenTable(col.ComplexTable);
    const std::vector<TAccessColumn>& columns = reader->Def().Columns;
    auto indexOf = [&](const std::string& name) {
        for (size_t i = 0; i < columns.size(); ++i)
            if (SameText(columns[i].Name, name)) return i;
        throw EUniError("The attachments of column " + col.Name + " of table " + FDef.Name + " lack " + name);
    };
    size_t keyColumn = indexOf(col.ComplexKey), nameColumn = indexOf("FileName"),
           dataColumn = indexOf("FileData");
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
