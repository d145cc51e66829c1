#pragma once
// TSimpleUpsertExecutor: upsert for kinds without a MERGE statement: each row runs an UPDATE by
// key with literal values and, when it changed no row, the INSERT.
#include <string>
#include <vector>

#include "write/UDBWriteExecutor.h"
#include "write/USqlTemplate.h"

class TSimpleUpsertExecutor : public TDBWriteExecutor {
  public:
    void Begin() override;
    void End() override;
    void ExecuteRow(int row) override;
    void SetValue(int row, int column, const std::string& text) override;
    void SetNull(int row, int column) override;

  private:
    // Runs one literal statement; the rows it changed.
    int64_t Run(const std::string& statement);

    TSqlTemplate FUpdate;
    TSqlTemplate FInsert;
    std::vector<std::string> FLiterals;  // the current row's literal of each column
};
