#pragma once
// An Access database file (.mdb Jet4, .accdb ACE12) opened for writing: creates new files,
// tables and indexes and inserts, updates and deletes rows. Each call is one statement: it
// changes the file completely or, when it fails, not at all. Nothing outside this class and its
// internal helpers knows the page layout.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/access/jet/UJetTypes.h"

class TJetPageFile;
class TJetReader;
struct TJetTable;

class TJetDatabase {
  public:
    // A new file with the system tables of an empty database; fails when the file exists.
    static std::unique_ptr<TJetDatabase> Create(const std::string& fileName, TJetFormat format,
                                                const std::string& password = "");
    // Fails with "Not a valid password." when the file has a password and it is not `password`.
    static std::unique_ptr<TJetDatabase> Open(const std::string& fileName, const std::string& password = "");
    ~TJetDatabase();

    TJetFormat Format() const { return FFormat; }
    std::vector<std::string> TableNames();  // user tables, in catalogue order
    bool TableExists(const std::string& name);
    TJetTableDef Describe(const std::string& table);

    void CreateTable(const TJetTableDef& def);
    void CreateIndex(const std::string& table, const TJetIndexDef& index);
    void DropTable(const std::string& name);
    // A linked table: `name` stands for table `foreignName` of the Access file `database`.
    void CreateLink(const std::string& name, const std::string& database, const std::string& foreignName);

    // One row: `columns` names the columns `values` fill; the others get their default, the
    // next autonumber or NULL. Returns the autonumber given, or 0.
    std::int64_t Insert(const std::string& table, const std::vector<std::string>& columns,
                        const TJetRow& values);
    // Rows come in the column order of Describe. `change` edits a row and says whether it did.
    std::size_t Update(const std::string& table, const std::function<bool(TJetRow&)>& change);
    std::size_t Delete(const std::string& table, const std::function<bool(const TJetRow&)>& predicate);
    void Scan(const std::string& table, const std::function<void(const TJetRow&)>& visit);

    // Groups statements; without one, every statement commits on its own.
    void BeginTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return FInTransaction; }
    // A reader of the file as this writer has changed it so far, the transaction's uncommitted
    // changes included (a rollback takes them back). It reads from this writer's memory: use it
    // while this writer is open and makes no change, and open a new one after each change.
    std::unique_ptr<TJetReader> OpenReader(const std::string& password) const;

    // Pages kept in memory (JetDefaultCachePages unless set); past them, changed pages go to the file early,
    // their originals to the journal first, so a statement of any size runs in bounded memory.
    void SetCachePages(std::size_t pages);

  private:
    struct TTableState;
    using TRawRow = std::vector<std::optional<TJetBytes>>;  // stored bytes of each column
    TJetDatabase(std::unique_ptr<TJetPageFile> file, TJetFormat format);
    template <typename F>
    auto Statement(F&& body);
    void CommitFile();
    void ForgetTables();

    TTableState& Table(const std::string& name);
    TTableState& LoadTable(std::uint32_t tdefPage, const std::string& name = "");
    TTableState& LoadNamedTable(std::uint32_t tdefPage, const std::string& name);
    std::uint32_t FindTablePage(const std::string& name, TJetBytes* properties = nullptr);
    void CreateTableAt(const TJetTableDef& def, std::uint32_t tdefPage, std::int32_t catalogFlags);
    std::uint32_t AddMapRow(std::uint32_t& mapPage, std::uint32_t windowStart);
    void WriteTableDef(TJetTable& table);
    void WriteDirtyTables();
    void BuildIndex(TTableState& t, std::size_t index);
    void MakeRoomForLogicalIndex(TTableState& t, std::uint32_t number);
    void CheckUnique(TTableState& t, const TRawRow& raw);
    void ChangeIndexes(TTableState& t, std::uint32_t pointer, const TRawRow& raw, bool add);
    void KeepStatementIndexChanges();
    std::uint32_t InsertRow(TTableState& t, const TRawRow& raw);
    void RemoveRow(TTableState& t, std::uint32_t pointer, const TRawRow& raw);
    void CheckRequired(TTableState& t, const TJetRow& row);
    std::ptrdiff_t KeyCount(TTableState& t, std::size_t index, const std::string& key);
    void MoveRowsPastScan(TTableState& t);
    void RewriteRow(TTableState& t, std::uint32_t pointer, const TRawRow& oldRaw, const TJetRow& before,
                    const TJetRow& after);
    void DeleteRow(TTableState& t, std::uint32_t pointer, const TRawRow& raw);

    // Enforced relationships, kept as Access keeps them: restrict, cascade update, cascade delete.
    struct TRelation;
    std::vector<TRelation> Relations(TTableState& t, bool asChild);
    std::optional<std::string> RelatedKey(TTableState& from, std::size_t fromIndex, const TRawRow& raw,
                                          TTableState& to, std::size_t toIndex);
    void CheckParentsExist(TTableState& t, const TRawRow& raw, const TRawRow* old);
    void ForEachChildRow(const TRelation& r, const std::string& childKey,
                         const std::function<void(std::uint32_t, const TRawRow&)>& visit);
    void CascadeKeyChange(const TRelation& r, const TRawRow& oldRaw, const TRawRow& raw);
    const std::string& NameOf(TTableState& t);

    std::uint32_t InsertRaw(TTableState& t, const TRawRow& raw);
    TRawRow EncodeRowValues(TTableState& t, const TJetRow& row);
    TJetRow DecodeRowValues(TTableState& t, const TRawRow& raw);
    void ForEachRow(TTableState& t, const std::function<void(std::uint32_t, const TRawRow&)>& visit);
    std::optional<TRawRow> ReadRow(TTableState& t, std::uint32_t page, std::uint16_t row);
    void DeleteStoredRow(std::uint32_t pointer);
    TJetRow CatalogRow(TTableState& catalog, const std::string& name, std::int32_t id, std::int32_t parent,
                       int type, std::int32_t flags);
    void AddCatalogEntry(const std::string& name, std::int32_t id, std::int32_t parent, int type,
                         std::int32_t flags, const TJetBytes& properties = {});
    void CreateSystemTables();
    void UpdateGlobalMap();

    std::unique_ptr<TJetPageFile> FFile;
    TJetFormat FFormat;
    bool FInTransaction = false;
    std::map<std::uint32_t, std::unique_ptr<TTableState>> FTables;  // by definition page
    // Index entries added and removed, by table definition page and index, applied at commit.
    struct TIndexChanges {
        std::set<std::string> Added, Removed;
    };
    using TIndexChangeMap = std::map<std::pair<std::uint32_t, std::size_t>, TIndexChanges>;
    TIndexChangeMap FPendingIndex;    // of the transaction's finished statements
    TIndexChangeMap FStatementIndex;  // of the running statement
    void ApplyIndexChanges(const TIndexChangeMap::key_type& where, const TIndexChanges& changes);
    void SpillStatementIndex();
    std::size_t FIndexSpillEntries = 0;
};
