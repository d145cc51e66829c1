#pragma once
// TAccessFile: one open Access database file (.mdb/.accdb; Jet3, Jet4, ACE) read through libmdb:
// its user tables, their column and index definitions, and row readers that stream a table.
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

class TAccessTableReader;

// The program that reads a file's catalogue before this process does: beside the executable.
std::string AccessProbeProgram();

class TAccessFile {
public:
    // Opens and checks the file; fails with an EUniError naming the file when it is missing, not an
    // Access database, damaged or encrypted. Text columns come out as wide types with useUnicode.
    // probe: read the catalog and table definitions in the probe program first (see ProbeInChild).
    TAccessFile(const std::string& path, bool useUnicode, bool probe = true);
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
    const std::vector<std::string>& TableNames() const { return FTableNames; }
    // Fails with "Table not found: " + name. Names compare without regard to case.
    const TAccessTableDef& TableDef(const std::string& name);
    // A reader with its own libmdb handle, so that several tables can be read interleaved.
    std::unique_ptr<TAccessTableReader> OpenTable(const std::string& name);

private:
    friend class TAccessTableReader;
    [[noreturn]] void Fail(const std::string& reason) const;
    void CheckHeader();
    void RollBackUnfinishedWrite();
    void ProbeInChild();
    void ReadDatabasePassword(const unsigned char* page0, bool jet3);
    void ReadCatalog();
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
    std::vector<std::string> FTableNames;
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
