#pragma once
// A parsed Jet DDL or DML statement (CREATE TABLE, CREATE INDEX, DROP TABLE, INSERT ... VALUES or SELECT,
// UPDATE, DELETE) run against an Access file through the Jet writer. Values, SET expressions and WHERE
// conditions are translated as queries are and evaluated by SQLite, so writes know the same functions
// and operators.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/access/UJetSqlTree.h"
#include "platform/dal/UDalTypes.h"

class TAccessSqlEngine;
class TJetDatabase;

class TJetWriteStatement {
  public:
    // statement: sql as the parser gave it. sql and fileName name the statement and the database in
    // messages.
    TJetWriteStatement(TJetWrite statement, const std::string& sql, const std::string& fileName);
    ~TJetWriteStatement();
    TJetWriteStatement(const TJetWriteStatement&) = delete;
    TJetWriteStatement& operator=(const TJetWriteStatement&) = delete;

    bool IsDdl() const;
    // INSERT ... SELECT: its rows come from the file's read side.
    bool ReadsFile() const;
    // Runs the statement once; returns the rows it inserted, changed or deleted (0 for DDL). reader:
    // the read side of the file as it is now, for a statement that ReadsFile(); null for others.
    // schemaVersion changes whenever a table definition may have changed since the last call.
    int64_t Execute(TJetDatabase& db, TAccessSqlEngine* reader, const std::vector<const TDalParam*>& params,
                    int schemaVersion);

  private:
    struct TImpl;
    std::unique_ptr<TImpl> F;
};
