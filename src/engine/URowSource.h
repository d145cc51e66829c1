#pragma once
// TSourceRow: one source row as the row loop uses it, read whole, with its own position, and the
// writer's values of it when the writer prepares them.
// TRowSource: the rows of the loop's reader; TDirectRowSource reads them on the loop's own thread.
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "write/UPreparedValue.h"

class TDataReader;
class TDataWriter;

struct TSourceRow {
    int Index = 0;                    // the reader's RowIndex on this row
    std::string Position;             // the reader's RowPositionText on this row
    std::vector<std::string> Values;  // FilteredValue of every column; "" where NULL or reading failed
    std::vector<char> Nulls;          // by column: whether the value is NULL
    std::vector<std::pair<int, std::string>> Failures;  // columns that could not be read, and why
    bool IsPrepared = false;
    // The writer's values, in column order up to the first column that could not be read or
    // prepared; PrepareFailure is what preparing column PrepareFailedAt raised.
    std::vector<TPreparedValue> Prepared;
    std::exception_ptr PrepareFailure;
    int PrepareFailedAt = -1;

    // Reads every column of the reader's current row.
    void Read(TDataReader& reader, int fieldCount);
    // Has the writer prepare the columns, in order, as the loop would hand them over.
    void Prepare(TDataWriter& writer);
    // Hands column i to the writer: its prepared value, or its text (or NULL) when the row is not
    // prepared.
    // Raises what the writer's SetValue would.
    void SetInto(TDataWriter& writer, int i) const;
    // Why column i could not be read; nullptr when it was.
    const std::string* Failure(int i) const;
    // The text held for the row, counting values, reasons, prepared values and their overhead.
    size_t Bytes() const;
};

class TRowSource {
  public:
    virtual ~TRowSource() = default;
    // True while there is a current row; a failure of the reader arrives here or in Next, where the
    // reader raised it.
    virtual bool HasNext() = 0;
    virtual void Next() = 0;
    // The current row; valid until Next.
    virtual const TSourceRow& Row() = 0;
    // The reader's RowIndex at the loop's position (past the last row once the rows ended).
    virtual int RowIndex() const = 0;
    // The unfiltered text of column i of the current row (bad file, failure report); raises like
    // the reader.
    virtual std::string Value(int i) = 0;
    // Whether column i of the current row is NULL.
    virtual bool IsNull(int i) = 0;
    // No more rows are wanted; the reader is left alone afterwards. Safe to call again.
    virtual void Finish() {}
};

class TDirectRowSource : public TRowSource {
  public:
    // preparer: the writer whose values each row is prepared for; none when it does not prepare.
    TDirectRowSource(TDataReader& reader, int fieldCount, TDataWriter* preparer = nullptr)
        : FReader(reader), FFieldCount(fieldCount), FPreparer(preparer) {}

    bool HasNext() override;
    void Next() override;
    const TSourceRow& Row() override;
    int RowIndex() const override;
    std::string Value(int i) override;
    bool IsNull(int i) override;

  private:
    TDataReader& FReader;
    int FFieldCount;
    TDataWriter* FPreparer;
    TSourceRow FRow;
    bool FRowRead = false;
};
