#pragma once
// TOneByOneExecutor: the row-by-row strategy: one prepared statement with a parameter per column,
// typed values bound per row, a commit every GetCommitCount rows.
#include <optional>
#include <string>
#include <vector>

#include "platform/dal/UFieldType.h"
#include "write/UDBWriteExecutor.h"
#include "write/UPreparedValue.h"

class TUniParam;

class TOneByOneExecutor : public TDBWriteExecutor {
  public:
    void Begin() override;
    void End() override;
    void ExecuteRow(int row) override;
    void SetValue(int row, int column, const std::string& text) override;
    void SetNull(int row, int column) override;
    // PrepareValue changes only the statement builder's number state, so the loop's reader thread
    // may run it while this thread writes the rows before.
    bool PreparesValues() const override { return true; }
    void PrepareValue(int column, const std::string& text, TPreparedValue& value) override;
    void PrepareNull(int column, TPreparedValue& value) override;
    void SetPrepared(int row, int column, const std::string& text, const TPreparedValue& value) override;

  protected:
    // What SetValue does with a column's text, decided once per load.
    enum class TValueClass { Lob, Number, Boolean, Date, Text };
    struct TColumn {
        TUniParam* Param = nullptr;
        TFieldType Type = TFieldType::ftUnknown;
        TValueClass Class = TValueClass::Text;
        const std::string* Name = nullptr;  // the structure's column name
        std::optional<std::string> NullIf;  // the column's NULLIF text
    };

    void PrepareStatement();
    // Notes the dates of the first rows, logged when one of them fails.
    void NoteValue(int row, int column, const std::string& text, const TPreparedValue& value);
    // Logs the dates of one of the first rows when it failed.
    static void LogDates(int row, const std::string& dates);

    std::string FDateTrace;  // the dates of the row, logged when one of the first rows fails
    std::vector<TColumn> FColumns;
    bool FCountUnmatched = false;  // Update: rows that change nothing are counted

  private:
    TColumn DescribeColumn(int i);
    // The texts that stand for NULL in the column: its NULLIF text, and the null words where the
    // column takes no text.
    static bool IsNullText(const TColumn& column, const std::string& text);
    void SetNumber(TUniParam& param, TFieldType type, int column, const std::string& text);
    void SetLob(TUniParam& param, TFieldType type, const std::string& text);

    bool FUseUnicode = false;
    TPreparedValue FValue;  // SetValue's
};
