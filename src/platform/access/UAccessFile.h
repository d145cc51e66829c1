#pragma once
// TAccessFile: one open Access database file (.mdb/.accdb; Jet3, Jet4, ACE) as the data access
// layer sees it: its user tables and links, their column and index definitions, its relationships,
// and row readers that stream a table as typed values. The Jet layer reads the file.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/access/jet/UJetTypes.h"
#include "platform/dal/UDalProvider.h"

// One column as the file defines it.
struct TAccessColumn {
    std::string Name;
    TJetType Type = TJetType::Text;  // of the stored values
    std::string TypeName;            // "varchar", "longchar", "integer", "counter", ...
    int Length = 0;                  // characters of text, bytes of binary
    int Precision = 0, Scale = 0;
    bool Nullable = true;
    bool AutoNumber = false;
    bool Calculated = false;  // values computed by Access from an expression; Type is the result's type
    std::string DefaultValue;
    // An attachment or multi-valued column: its values are the rows of a hidden table whose key
    // column holds the number stored in the row; ComplexValue is the file name or value column.
    // Desc.Attachment: ComplexTable holds files (FileName, FileType, FileData).
    std::string ComplexTable, ComplexKey, ComplexValue;
    TDalFieldDesc Desc;  // name and TFieldType of the column as a result field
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
    std::string Name;  // the link's name in this file
    std::string
        Database;  // the target file as found, else as stored; an ODBC link's connection without its password
    std::string ForeignName;  // the table's name there
    bool TargetExists = false;
};

class TAccessTableReader;
class TJetDatabase;
class TJetReader;

class TAccessFile {
  public:
    // Opens and checks the file; fails with an EUniError naming the file when it is missing, not an
    // Access database or damaged, or when it has a database password or is encrypted with a
    // password and password is not it. Text columns come out as wide types with useUnicode.
    // followLinks: linked tables whose target exists are tables of this file (a target's own links are not).
    // readDamaged: tables are read past damaged data pages, which TakeSkipped names.
    // writer: the file's writer in a transaction; the file reads as the transaction has changed it
    // (see TJetDatabase::OpenReader).
    TAccessFile(const std::string& path, bool useUnicode, const std::string& password = "",
                bool followLinks = true, bool readDamaged = false, const TJetDatabase* writer = nullptr);
    ~TAccessFile();
    TAccessFile(const TAccessFile&) = delete;
    TAccessFile& operator=(const TAccessFile&) = delete;

    const std::string& Path() const { return FPath; }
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
    // A reader of its own, so that several tables can be read interleaved; a link's reader reads
    // the target file.
    std::unique_ptr<TAccessTableReader> OpenTable(const std::string& name);
    // The enforced relationships between tables of the file (from MSysRelationships), read on first use.
    const std::vector<TAccessRelationship>& Relationships();
    // What reads with readDamaged passed over since the last call, each named once; any thread.
    std::vector<std::string> TakeSkipped();

  private:
    friend class TAccessTableReader;
    [[noreturn]] void Fail(const std::string& reason) const;
    void CheckHeader(const std::string& password);
    void RollBackUnfinishedWrite();
    void ReadLinks();
    TAccessFile& LinkedFile(const TAccessLink& link);
    TAccessTableDef ReadTableDef(const std::string& name);
    void FindComplexValues(const std::string& table, TAccessColumn& column);

    void NoteSkipped(std::vector<std::string>& skipped);

    std::string FPath;
    bool FUseUnicode;
    bool FReadDamaged;
    std::unique_ptr<TJetReader> FJet;
    std::mutex FSkippedLock;
    std::vector<std::string> FSkipped;
    std::vector<std::string> FTableNames;
    std::vector<TAccessLink> FLinks;
    std::map<std::string, std::unique_ptr<TAccessFile>> FLinkedFiles;  // by path
    std::optional<std::vector<TAccessRelationship>> FRelationships;
    std::map<std::string, TAccessTableDef, TDalNameLess> FDefs;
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
    // naming the file, the table and the page.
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
    void Convert(const TAccessColumn& column, TJetField& field, TDalValue& value);

    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
    TAccessFile& FFile;
    const TAccessTableDef& FDef;
};
