#pragma once
// TPartRowDataReader: a window of the rows of another reader: inner rows start .. start+count-1,
// numbered from 1. It ends the window itself, so it delivers its rows whatever the inner count says.
#include "read/UFilterDataReader.h"

class TPartRowDataReader : public TFilterDataReader {
  public:
    // start = rows to skip + 1.
    TPartRowDataReader(TDataReader& inner, int count, int start);

    int Start() const { return FStart; }
    int Count() const { return FCount; }

    int RowIndex() const override { return Inner().RowIndex() - FStart + 1; }
    void GotoIndex(int index) override { Inner().GotoIndex(index + FStart - 1); }
    // False past the window; the first call moves the inner reader to the window's first row.
    bool HasNext() override;
    // min(inner total + 1 - start, count), 0 when negative; -1 when the inner count failed.
    int TotalRows() const override;
    bool IgnoreTotalRows() const override { return true; }
    std::string ClassName() const override { return "TPartRowDataReader"; }

  private:
    int FCount;
    int FStart;
};
