#pragma once
// An Access file of any version (Access 97 to 2019: Jet3, Jet4, ACE) opened for reading only,
// and the rows of its tables as a stream. A read gives exactly what the file holds or fails
// naming the file, the table and the page; nothing is printed.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/access/jet/UJetTypes.h"

class TJetPageFile;
class TJetPageCipher;
class TJetCodePage;
class TJetTableReader;
struct TJetTable;

class TJetReader {
  public:
    // Fails with "Not a valid password." when the file has a database password and it is not
    // `password`. An encrypted file (Access 2007 and later) opens with its password and fails
    // saying the password is missing or wrong.
    static std::unique_ptr<TJetReader> Open(const std::string& fileName, const std::string& password = "");
    // The file as the writer's transaction has changed it so far (TJetDatabase::OpenReader).
    static std::unique_ptr<TJetReader> Open(const TJetPageFile& writer, const std::string& password);
    ~TJetReader();

    TJetFormat Format() const;
    std::string VersionText() const;              // "Jet3", "Jet4", "ACE12" ... "ACE17"
    std::vector<std::string> TableNames() const;  // user tables, in catalogue order
    // Every table of the catalogue counts, system tables and the hidden tables behind attachment
    // and multi-valued columns included. Names compare without regard to case.
    bool TableExists(const std::string& name) const;
    TJetTableDef Describe(const std::string& table);
    std::unique_ptr<TJetTableReader> OpenTable(const std::string& table);
    // The hidden table holding the values of an attachment or multi-valued column; empty for
    // any other column.
    std::string ComplexValuesTable(const std::string& table, const std::string& column);

  private:
    struct TEntry {
        std::string Name;
        std::uint32_t Page = 0;  // of the table definition
        std::int64_t Flags = 0;
        TJetBytes Properties;
        std::string PropertiesError;  // why they could not be read
    };
    static std::unique_ptr<TJetReader> Open(const std::string& fileName, const std::string& password,
                                            const TJetPageFile* writer);
    TJetReader(const std::string& fileName, const std::string& password, const TJetPageFile* writer);
    std::unique_ptr<TJetPageFile> OpenPages() const;
    void ReadCatalog();
    const TEntry& Entry(const std::string& name) const;
    TJetTable LoadTable(const TEntry& entry);
    std::string TableAtPage(std::uint32_t page) const;

    std::unique_ptr<TJetPageFile> FFile;
    std::shared_ptr<const TJetPageCipher> FCipher;  // null for a plain file
    const TJetPageFile* FWriter = nullptr;          // whose transaction the reads see
    std::unique_ptr<TJetCodePage> FCodePage;        // Jet3 only
    TJetFormat FFormat = TJetFormat::Jet4;
    int FVersion = 1;
    std::vector<TEntry> FTables;
    struct TComplexColumn {
        std::string Column;
        std::uint32_t TablePage = 0, FlatTablePage = 0;
    };
    std::optional<std::vector<TComplexColumn>> FComplexColumns;  // read on first need
};

// The rows of one table in file order; memory stays that of a page and a value.
class TJetTableReader {
  public:
    ~TJetTableReader();
    TJetTableReader(const TJetTableReader&) = delete;
    TJetTableReader& operator=(const TJetTableReader&) = delete;

    const TJetTableDef& Def() const;
    // Moves to the next row; false after the last, once the rows read match the count the table
    // definition keeps.
    bool Next();
    // One column of the current row (columns a caller does not ask for are not decoded).
    void Read(std::size_t column, TJetField& value);
    // Next, then every column into row.
    bool Next(std::vector<TJetField>& row);
    // Reads on past damaged data pages, moved rows that cannot be found and a short row count,
    // naming each (file, table, page and why) in skipped instead of failing. For a user who asked to
    // save what can be saved.
    void PassOverDamage(std::vector<std::string>& skipped);

  private:
    friend class TJetReader;
    TJetTableReader(std::unique_ptr<TJetPageFile> file, TJetTable table, TJetCodePage* codePage);
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
