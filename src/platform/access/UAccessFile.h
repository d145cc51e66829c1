#pragma once
// TAccessFile: one open Access database file (.mdb/.accdb; Jet3, Jet4, ACE) read through libmdb:
// its user tables and links, their column and index definitions, its relationships, and row readers
// that stream a table.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dal/UDalProvider.h"


// One column as the file defines it.
struct TAccessColumn {
    std::string Name;
    int MdbType = 0;          // type code of the stored values (MDB_TEXT, ...; 0x13 Large Number, 0x14 Date/Time Extended)
    std::string TypeName;     // "varchar", "longchar", "integer", "counter", ...
    int Length = 0;           // characters of text, bytes of binary
    int Precision = 0, Scale = 0;
    bool Nullable = true;
    bool AutoNumber = false;
    bool Calculated = false;  // values computed by Access from an expression; MdbType is the result's type
    bool UnknownKind = false; // a type code this reader does not know: read as its stored bytes
    std::string DefaultValue;
    // An attachment or multi-valued column: its values are the rows of a hidden table whose key
    // column holds the number stored in the row; ComplexValue is the file name or value column.
    // Desc.Attachment: ComplexTable holds files (FileName, FileType, FileData).
    std::string ComplexTable, ComplexKey, ComplexValue;
    TDalFieldDesc Desc;       // name and TFieldType of the column as a result field
};

struct TAccessIndex {
    std::string Name;
    bool Unique = false;
    bool PrimaryKey = false;
    bool IgnoreNulls = false;  // rows whose key is NULL stay out of the index
    bool Required = false;     // no key column may be NULL
    std::vector<std::string> Columns;
    std::vector<bool> Descending;
};

// One file of an attachment column.
struct TAccessAttachment {
    std::string FileName;
    std::string Contents;
};

struct TAccessTableDef {
    std::string Name;
    std::vector<TAccessColumn> Columns;
    std::vector<TAccessIndex> Indexes;
};

// A relationship whose integrity Access enforces: Columns of Table refer to RefColumns of RefTable.
struct TAccessRelationship {
    std::string Name;
    std::string Table;
    std::vector<std::string> Columns;  // in key order
    std::string RefTable;
    std::vector<std::string> RefColumns;
    bool CascadeUpdate = false, CascadeDelete = false;
};

// A table of another database that the file links to: an Access file, or an ODBC data source.
struct TAccessLink {
    std::string Name;         // the link's name in this file
    std::string Database;     // the target file as found, else as stored; an ODBC link's connection without its password
    std::string ForeignName;  // the table's name there
    bool TargetExists = false;
};

class TAccessTableReader;

// The program that reads a file's catalogue before this process does: beside the executable.
std::string AccessProbeProgram();

class TAccessFile {
public:
    // Opens and checks the file; fails with an EUniError naming the file when it is missing, not an
    // Access database, damaged or encrypted. Text columns come out as wide types with useUnicode.
    // probe: read the catalog and table definitions in the probe program first (see ProbeInChild).
    // followLinks: linked tables whose target exists are tables of this file (a target's own links are not).
    TAccessFile(const std::string& path, bool useUnicode, bool probe = true, bool followLinks = true);
    ~TAccessFile();
    TAccessFile(const TAccessFile&) = delete;
    TAccessFile& operator=(const TAccessFile&) = delete;

    const std::string& Path() const { return FPath; }
    int PageSize() const { return FPageSize; }
    uint32_t PageCount() const { return static_cast<uint32_t>(FFileSize / FPageSize); }
    // Fails with "... not a valid password" when the file has a database password and this is not it.
    void CheckPassword(const std::string& password) const;
    // "Jet3", "Jet4", "ACE12", ...: the engine that wrote the file.
    std::string VersionText() const;
    // User tables, then the links whose target exists.
    const std::vector<std::string>& TableNames() const { return FTableNames; }
    // Every linked table, whether its target exists or not.
    const std::vector<TAccessLink>& Links() const { return FLinks; }
    // The link of that name; null for a table of the file itself.
    const TAccessLink* LinkOf(const std::string& name) const;
    // Fails with "Table not found: " + name. Names compare without regard to case. A link's
    // definition is its target table's under the link's name.
    const TAccessTableDef& TableDef(const std::string& name);
    // A reader with its own libmdb handle, so that several tables can be read interleaved; a link's
    // reader reads the target file.
    std::unique_ptr<TAccessTableReader> OpenTable(const std::string& name);
    // The enforced relationships between tables of the file (from MSysRelationships), read on first use.
    const std::vector<TAccessRelationship>& Relationships();

private:
    friend class TAccessTableReader;
    [[noreturn]] void Fail(const std::string& reason) const;
    void CheckHeader();
    void RollBackUnfinishedWrite();
    void ProbeInChild();
    void ReadDatabasePassword(const unsigned char* page0, bool jet3);
    void ReadCatalog();
    void ReadLinks();
    TAccessFile& LinkedFile(const TAccessLink& link);
    TAccessTableDef ReadTableDef(const std::string& name);
    void FindComplexValues(unsigned long tablePage, TAccessColumn& column);
    std::string TableNameAt(unsigned long page) const;

    std::string FPath;
    bool FUseUnicode;
    std::string FDatabasePassword;
    int FPageSize = 0;
    long long FFileSize = 0;
    struct THandle;
    std::unique_ptr<THandle> FHandle;
    bool FFollowLinks;
    std::vector<std::string> FTableNames;
    std::vector<TAccessLink> FLinks;
    std::map<std::string, std::unique_ptr<TAccessFile>> FLinkedFiles;  // by path
    std::optional<std::vector<TAccessRelationship>> FRelationships;
    std::map<std::string, TAccessTableDef, TDalNameLess> FDefs;
    struct TComplexColumn {
        std::string Column;
        unsigned long TablePage = 0, FlatTablePage = 0;
    };
    std::optional<std::vector<TComplexColumn>> FComplexColumns;  // read on first need
};

// Streams the rows of one table, decoded into typed values; memory stays that of one row.
class TAccessTableReader {
public:
    TAccessTableReader(TAccessFile& file, const TAccessTableDef& def);
    ~TAccessTableReader();
    TAccessTableReader(const TAccessTableReader&) = delete;
    TAccessTableReader& operator=(const TAccessTableReader&) = delete;

    const TAccessTableDef& Def() const { return FDef; }
    // Moves to the next row; false at the end. Damaged pages or values fail with an EUniError
    // naming the file and table.
    bool Next();
    // Decodes one column of the current row (only the columns a query uses are decoded).
    void Read(size_t column, TDalValue& value);
    // Next, then every column into row.
    bool Next(TDalRow& row);
    // The current row's value of the named column as text (integers in decimal); empty for NULL and
    // for a column the table lacks. For the system tables.
    std::string Text(const std::string& column);
    // The files of an attachment column in the current row, in file order; the column reads as
    // their names. Fails for a column that is not an attachment column.
    std::vector<TAccessAttachment> ReadAttachments(size_t column);

private:
    void ReadComplex(size_t column, int64_t id, TDalValue& value);

    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
    TAccessFile& FFile;
    const TAccessTableDef& FDef;
};
