#pragma once
// TDB2Writer: the writer into DB2 tables: always row by row with a prepared statement (the base's
// strategy). Identity columns that received copied values restart after the largest of them.
#include <string>
#include <vector>

#include "write/UUniDBWriter.h"

class TDB2Writer : public TUniDBWriter {
  public:
    std::string ClassName() const override { return "TDB2Writer"; }

  protected:
    bool CountsBeforeCommit() const override { return true; }
    void BeforeCommit() override;

  private:
    // The written columns of the table that are identity columns.
    std::vector<std::string> WrittenIdentityColumns() const;
    void RestartIdentity(const std::string& column);
};
