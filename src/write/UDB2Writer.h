#pragma once
// TDB2Writer: the writer into DB2 tables with a prepared statement: blocks of ArraySize rows sent as
// arrays, or row by row (ArraySize 1, an Update by a key that is not unique, or large-object columns).
// Identity columns that received copied values restart after the largest of them.
#include <string>
#include <vector>

#include "write/UUniDBWriter.h"

class TDB2Writer : public TUniDBWriter {
  public:
    std::string ClassName() const override { return "TDB2Writer"; }
    // "batch_operate" where arrays can carry the rows; else the base's. An Update counts the rows
    // that matched none, which needs each row's count of changed rows: an array gives only its sum,
    // which tells them only where the key is unique. Large objects have no bound size to lay an
    // array out by.
    void ChooseStrategy() override;

  protected:
    bool CountsBeforeCommit() const override { return true; }
    void BeforeCommit() override;

  private:
    bool HasLobColumns() const;
    bool UpdateKeyIsUnique();
    // The written columns of the table that are identity columns.
    std::vector<std::string> WrittenIdentityColumns() const;
    void RestartIdentity(const std::string& column);
};
