#pragma once
// TOneByOneExecutor: the row-by-row strategy: one prepared statement with a parameter per column,
// typed values bound per row, a commit every GetCommitCount rows.
#include <string>
#include <vector>

#include "platform/dal/UFieldType.h"
#include "write/UDBWriteExecutor.h"

class TUniParam;

class TOneByOneExecutor : public TDBWriteExecutor {
  public:
    void Begin() override;
    void End() override;
    void ExecuteRow(int row) override;
    void SetValue(int row, int column, const std::string& text) override;

  private:
    void PrepareStatement();
    void SetNumber(TUniParam& param, TFieldType type, int column, const std::string& text);
    void SetLob(TUniParam& param, TFieldType type, const std::string& text);

    std::string FDateTrace;  // the dates of the row, logged when one of the first rows fails
    bool FUseUnicode = false;
    bool FCountUnmatched = false;  // Update: rows that change nothing are counted
    std::vector<TUniParam*> FParams;
    std::vector<TFieldType> FTypes;
};
