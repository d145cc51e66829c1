/*
 * Opens an Access file for reading. The constructor reads page 0 directly, checks the password,
 * picks a page cipher and (for Jet3) a code page, opens a TJetPageFile, and reads the catalogue at
 * page 2 into FTables. Later lookups search FTables by name without regard to case, decode a
 * table's definition and column properties, and give each TJetTableReader a page file of its own
 * that shares the cipher and the writer. ComplexValuesTable reads MSysComplexColumns on its first
 * call and keeps the result.
 */
#include "platform/access/jet/UJetReader.h"

#include <cstdio>
#include <filesystem>

#include "platform/access/jet/UJetHeader.h"
#include "platform/access/jet/UJetOfficeCrypt.h"
#include "platform/access/jet/UJetPageFile.h"
#include "platform/access/jet/UJetProperties.h"
#include "platform/access/jet/UJetRc4.h"
#include "platform/access/jet/UJetTableDef.h"
#include "platform/os/UErrors.h"
#include "platform/os/UTextUtil.h"

namespace {

constexpr std::uint32_t CatalogPage = 2;
constexpr std::int64_t TableObject = 1;
// TableNames leaves out any entry with either of these bits set.
constexpr std::int64_t SystemFlags = 0x80000002;

bool TrueProperty(const std::map<std::string, TJetBytes>& properties, const char* name) {
    auto it = properties.find(name);
    // True only when the value exists, is non-empty and its first byte is non-zero.
    return it != properties.end() && !it->second.empty() && it->second[0] != 0;
}

// Access keeps a column's Required setting, default and calculation among the column's
// properties; calculated columns store their values in the expression's result type.
void ApplyColumnProperties(TJetTable& table, const TJetBytes& blob, TJetCodePage* codePage) {
    TJetPropertyMap properties = DecodeProperties(blob, codePage);
    for (TJetColumn& c : table.Columns) {
        auto it = properties.find(c.Name);
        // A column without properties, or without a true Required, is nullable.
        c.Nullable = it == properties.end() || !TrueProperty(it->second, "Required");
        if (it == properties.end()) continue;
        auto def = it->second.find("DefaultValue");
        if (def != it->second.end())
            c.DefaultValue = codePage ? codePage->ToUtf8(def->second.data(), def->second.size())
                                      : JetTextToUtf8(def->second.data(), def->second.size());
        // A column is calculated when it has an Expression; without a usable ResultType it keeps
        // the type its definition gave.
        if (!it->second.count("Expression")) continue;
        c.Calculated = true;
        auto result = it->second.find("ResultType");
        if (result != it->second.end() && !result->second.empty())
            c.Type = JetTypeFromCode(result->second[0]);
    }
}

std::string TextOf(const TJetField& f) {
    // Any non-text value, such as a null name, gives "".
    return f.Kind == TJetValueKind::Text ? f.Data : "";
}

// What decodes the pages after the first; null for a plain file.
std::shared_ptr<const TJetPageCipher> PageCipher(const TJetHeaderInfo& info, const TJetPage& head,
                                                 const std::string& password) {
    // An encrypted file takes this path even when it also has a database key.
    if (info.Encrypted) return JetEncryptedPages(head, info.DatabaseKey, password);
    return info.DatabaseKey ? JetEncodedPages(info.DatabaseKey) : nullptr;
}

}  // namespace

std::unique_ptr<TJetReader> TJetReader::Open(const std::string& fileName, const std::string& password) {
    return Open(fileName, password, nullptr);
}

std::unique_ptr<TJetReader> TJetReader::Open(const TJetPageFile& writer, const std::string& password) {
    return Open(writer.FileName(), password, &writer);
}

std::unique_ptr<TJetReader> TJetReader::Open(const std::string& fileName, const std::string& password,
                                             const TJetPageFile* writer) {
    try {
        // Any failure while opening is reported with the file name in front.
        return std::unique_ptr<TJetReader>(new TJetReader(fileName, password, writer));
    } catch (const EError& e) {
        throw EError("Cannot open Access database " + fileName + ": " + e.what());
    }
}

TJetReader::TJetReader(const std::string& fileName, const std::string& password, const TJetPageFile* writer)
    : FWriter(writer) {
    // Changes of an unfinished write are in the file; only a writer's next open undoes them. The
    // journal of the writer read through is its own transaction's.
    if (!writer && std::filesystem::exists(TJetPageFile::JournalName(fileName)))
        throw EError("a write to the file is unfinished");
    // A whole 4 KB page 0: an encrypted file describes its encryption beyond the first 2 KB (of a
    // Jet3 file these are its first two pages).
    TJetPage head(JetPageSize);
    std::FILE* f = std::fopen(fileName.c_str(), "rb");
    if (!f) throw EError("cannot open the file");
    // head shrinks to what was read, so a file under 2 KB fails just below.
    head.resize(std::fread(head.data(), 1, head.size(), f));
    std::fclose(f);
    if (head.size() < JetJet3PageSize) throw EError("the file is not an Access database");
    TJetHeaderInfo info = ReadHeaderInfo(head);
    // Checked only when the header holds a password.
    if (!info.Password.empty() && info.Password != password) throw EError("Not a valid password.");
    FFormat = info.Format;
    FVersion = info.Version;
    if (FFormat == TJetFormat::Jet3) FCodePage = std::make_unique<TJetCodePage>(info.CodePage);
    FCipher = PageCipher(info, head, password);
    FFile = std::make_unique<TJetPageFile>(fileName, info.PageSize, FCipher, FWriter);
    // The file must have more than 2 pages and page 2 must start with byte 2.
    if (FFile->PageCount() <= CatalogPage || FFile->Read(CatalogPage)[0] != 0x02)
        throw EError("page 2 does not hold the catalogue; the file is damaged");
    ReadCatalog();
}

TJetReader::~TJetReader() = default;

TJetFormat TJetReader::Format() const {
    return FFormat;
}

std::string TJetReader::VersionText() const {
    static const char* const names[] = {"Jet3", "Jet4", "ACE12", "ACE14", "ACE15", "ACE16", "ACE17"};
    return names[FVersion];
}

// The catalogue is a table too, read like any other.
void TJetReader::ReadCatalog() {
    // The catalogue has no entry of its own; an empty property blob leaves all its columns
    // nullable.
    TEntry catalog{"MSysObjects", CatalogPage, 0, {}};
    TJetTableReader rows(OpenPages(), LoadTable(catalog), FCodePage.get());
    const TJetTableDef& def = rows.Def();
    auto column = [&](const char* name) {
        for (std::size_t i = 0; i < def.Columns.size(); ++i)
            if (SameText(def.Columns[i].Name, name)) return i;
        throw EError("page " + std::to_string(CatalogPage) + ": the catalogue lacks its column " +
                     std::string(name));
    };
    const std::size_t id = column("Id"), name = column("Name"), type = column("Type"),
                      flags = column("Flags"), properties = column("LvProp");
    TJetField f;
    while (rows.Next()) {
        rows.Read(type, f);
        if (f.Kind != TJetValueKind::Integer || f.Int != TableObject) continue;
        TEntry e;
        rows.Read(name, f);
        e.Name = TextOf(f);
        rows.Read(id, f);
        // The low 24 bits of the Id are the definition page: Id 0x01000005 gives page 5.
        e.Page = static_cast<std::uint32_t>(f.Int) & 0x00FFFFFF;
        rows.Read(flags, f);
        // Non-integer flags count as 0, so such a table is listed as a user table.
        e.Flags = f.Kind == TJetValueKind::Integer ? f.Int : 0;
        // Damaged properties fail their table, not the file.
        try {
            rows.Read(properties, f);
            if (f.Kind == TJetValueKind::Bytes) e.Properties.assign(f.Data.begin(), f.Data.end());
        } catch (const EError& error) {
            const std::string about =
                "Cannot read table MSysObjects of Access database " + FFile->FileName() + ": ";
            e.PropertiesError = error.what();
            if (StartsWith(e.PropertiesError, about)) e.PropertiesError.erase(0, about.size());
        }
        // Entries keep catalogue order; lookups by name return the first match.
        FTables.push_back(std::move(e));
    }
}

std::vector<std::string> TJetReader::TableNames() const {
    std::vector<std::string> names;
    for (const TEntry& e : FTables)
        if ((e.Flags & SystemFlags) == 0) names.push_back(e.Name);
    return names;
}

bool TJetReader::TableExists(const std::string& name) const {
    for (const TEntry& e : FTables)
        if (SameText(e.Name, name)) return true;
    return false;
}

const TJetReader::TEntry& TJetReader::Entry(const std::string& name) const {
    for (const TEntry& e : FTables)
        if (SameText(e.Name, name)) return e;
    throw EError("Table not found: " + name);
}

TJetTable TJetReader::LoadTable(const TEntry& entry) {
    // A property failure recorded while reading the catalogue surfaces only when this table is
    // used.
    if (!entry.PropertiesError.empty())
        throw EError("Cannot read table " + entry.Name + " of Access database " + FFile->FileName() +
                     ": its properties in the catalogue are damaged: " + entry.PropertiesError);
    try {
        // Any failure in decoding gains the table, file and definition page in its message.
        TJetTable t = DecodeTableDef(ReadTableDefBlock(*FFile, entry.Page), FFormat, FCodePage.get());
        t.Name = entry.Name;
        t.TdefPage = entry.Page;
        ApplyColumnProperties(t, entry.Properties, FCodePage.get());
        return t;
    } catch (const EError& e) {
        throw EError("Cannot read table " + entry.Name + " of Access database " + FFile->FileName() +
                     ": page " + std::to_string(entry.Page) + ": " + e.what());
    }
}

TJetTableDef TJetReader::Describe(const std::string& table) {
    return DescribeTable(LoadTable(Entry(table)));
}

// Each reader pages through a file handle of its own, so that readers of one file can run on
// separate threads.
std::unique_ptr<TJetTableReader> TJetReader::OpenTable(const std::string& table) {
    TJetTable t = LoadTable(Entry(table));
    return std::unique_ptr<TJetTableReader>(new TJetTableReader(OpenPages(), std::move(t), FCodePage.get()));
}

std::unique_ptr<TJetPageFile> TJetReader::OpenPages() const {
    // A new handle each time, as the comment above OpenTable requires.
    return std::make_unique<TJetPageFile>(FFile->FileName(), FFile->PageSize(), FCipher, FWriter);
}

std::string TJetReader::TableAtPage(std::uint32_t page) const {
    for (const TEntry& e : FTables)
        if (e.Page == page) return e.Name;
    // "" when no catalogue entry has that definition page.
    return "";
}

// MSysComplexColumns names the hidden table of each attachment and multi-valued column by the
// definition pages of the two tables. A file without it (or with a damaged one) has none.
std::string TJetReader::ComplexValuesTable(const std::string& table, const std::string& column) {
    if (!FComplexColumns) {
        // Set before reading, so a failed read leaves an empty list and is not tried again.
        FComplexColumns.emplace();
        try {
            auto rows = OpenTable("MSysComplexColumns");
            const TJetTableDef& def = rows->Def();
            auto at = [&](const char* name) {
                for (std::size_t i = 0; i < def.Columns.size(); ++i)
                    if (SameText(def.Columns[i].Name, name)) return i;
                throw EError(std::string("MSysComplexColumns lacks ") + name);
            };
            const std::size_t name = at("ColumnName"), owner = at("ConceptualTableID"),
                              flat = at("FlatTableID");
            TJetField f, o, h;
            while (rows->Next()) {
                rows->Read(name, f);
                rows->Read(owner, o);
                rows->Read(flat, h);
                if (f.Kind == TJetValueKind::Text && o.Kind == TJetValueKind::Integer &&
                    h.Kind == TJetValueKind::Integer)
                    FComplexColumns->push_back({f.Data, static_cast<std::uint32_t>(o.Int) & 0x00FFFFFF,
                                                static_cast<std::uint32_t>(h.Int) & 0x00FFFFFF});
            }
        } catch (const EError&) {
            FComplexColumns->clear();
        }
    }
    // Fails with "Table not found" when the table is not in the catalogue.
    const std::uint32_t page = Entry(table).Page;
    for (const TComplexColumn& c : *FComplexColumns)
        if (c.TablePage == page && SameText(c.Column, column)) return TableAtPage(c.FlatTablePage);
    return "";
}
