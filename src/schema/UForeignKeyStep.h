#pragma once
// TForeignKeyStep adds the foreign keys of the tables a run created, once the run has loaded all its
// tables: each reference of a created table to a table the run also loaded becomes ALTER TABLE ...
// ADD CONSTRAINT ... FOREIGN KEY. The keys already between the run's tables are dropped before its
// first load and added again with them. A key the loaded rows violate is reported with their count.
#include <string>
#include <vector>

#include "db/USqlExecutor.h"
#include "db/UTableInfo.h"
#include "schema/USchemaReport.h"
#include "schema/UTableCreator.h"

class TUniConnection;

// One foreign key to add: the destination tables of both ends, the reference, and the key's name
// and rules in the destination (DB2's letters: Cascade, set Null, Restrict, no Action).
struct TForeignKeyPlan {
    std::string ChildSchema, ChildTable;
    std::string ParentSchema, ParentTable;
    TForeignKeyInfo Key;
    std::string Constraint;
    char DeleteRule = 'A';
    char UpdateRule = 'A';
    bool Existed = false;  // dropped for the run's loads, to be added again
};

class TForeignKeyStep {
  public:
    // The creator names and quotes as its kind does; the executor runs the statements and the
    // connection counts the rows that violate a key. None is owned.
    TForeignKeyStep(const TTableCreator& creator, TSqlExecutor& executor, TUniConnection& connection);

    struct TLoadedTable {
        std::string Source, Schema, Table;
    };
    struct TCreatedTable {
        std::string Schema, Table;
        std::vector<TForeignKeyInfo> Keys;
    };
    // What the loads noted so far, handed from a lane of a parallel run to the run's own step.
    struct TTables {
        std::vector<TLoadedTable> Loaded;
        std::vector<TCreatedTable> Created;
        bool Empty() const { return Loaded.empty() && Created.empty(); }
    };

    // A table the run loaded, by the source table's name.
    void AddLoaded(const std::string& sourceTable, const std::string& destSchema,
                   const std::string& destTable);
    // The references (to source tables) of a destination table the run created and loaded.
    void AddCreated(const std::string& destSchema, const std::string& destTable,
                    const std::vector<TForeignKeyInfo>& keys);
    // Drops the keys between two of the tables of the schema (the current one when empty), whoever
    // made them, so that no load cascades into a table the run loaded or is refused by it.
    TSchemaReport DropBetween(const std::string& schema, const std::vector<std::string>& tables);
    // The dropped keys, then those of created tables whose referenced table was loaded (a name
    // already planned for the table once); the others are noted in the report.
    std::vector<TForeignKeyPlan> Plans(TSchemaReport& report) const;
    // Adds the planned keys; then forgets every table and key for the next run.
    TSchemaReport Run();
    // The loaded and created tables noted since the last call, forgotten here.
    TTables TakeTables();
    // Notes them as if the loads had run here, after those noted before.
    void AddTables(TTables tables);

    std::string AddSql(const TForeignKeyPlan& plan) const;
    std::string DropSql(const TForeignKeyPlan& plan) const;
    // The count of child rows whose key, all of it not null, matches no parent row.
    std::string ViolationsSql(const TForeignKeyPlan& plan) const;

  private:
    const TLoadedTable* FindLoaded(const std::string& sourceTable) const;
    void Add(const TForeignKeyPlan& plan, TSchemaReport& report);
    int64_t CountViolations(const TForeignKeyPlan& plan) const;
    std::string KeyText(const TForeignKeyPlan& plan) const;

    const TTableCreator& FCreator;
    TSqlExecutor& FExecutor;
    TUniConnection& FConnection;
    std::vector<TLoadedTable> FLoaded;
    std::vector<TCreatedTable> FCreated;
    std::vector<TForeignKeyPlan> FDropped;
};
