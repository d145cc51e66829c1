#pragma once
// Jet DDL and DML (CREATE TABLE, CREATE INDEX, DROP TABLE, INSERT, UPDATE, DELETE) run against an
// Access file through the Jet writer. Values, SET expressions and WHERE conditions are evaluated by
// SQLite after the Jet-SQL rewrite, so writes know the same functions and operators as queries.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dal/UDalTypes.h"

class TJetDatabase;

// True when the statement's first word makes it one of the writing statements above (or another
// statement that would write, which Prepare then refuses).
bool IsJetWriteStatement(const std::string& sql);

class TJetWriteStatement {
public:
    // Parses sql ("?" markers numbered in text order); fails with an EUniError on bad syntax or a
    // statement that is not supported. fileName names the database in messages.
    TJetWriteStatement(const std::string& sql, const std::string& fileName);
    ~TJetWriteStatement();
    TJetWriteStatement(const TJetWriteStatement&) = delete;
    TJetWriteStatement& operator=(const TJetWriteStatement&) = delete;

    bool IsDdl() const;
    // Runs the statement once; returns the rows it inserted, changed or deleted (0 for DDL).
    // schemaVersion changes whenever a table definition may have changed since the last call.
    int64_t Execute(TJetDatabase& db, const std::vector<const TDalParam*>& params, int schemaVersion);

private:
    struct TImpl;
    std::unique_ptr<TImpl> F;
};
