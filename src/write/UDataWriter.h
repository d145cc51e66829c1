#pragma once
// TDataWriter: the row sink of a conversion. The row loop hands it each row as texts, column by
// column (BeginRecord, SetValue for every column, Write), between one BeforeWork and one AfterWork.
#include <functional>
#include <string>
#include <vector>

#include "platform/os/UErrors.h"
#include "platform/os/UObject.h"

class TTableStruct;
class TUniConnection;
struct TPreparedValue;

// Hears of a row the destination refused after Write had taken it: the row's place among the rows
// the writer held (from 0) and the failure's text. Answers false when the load stops at that row:
// the writer then takes back the rows it held after it, as if they had never been written.
using TRefusalHandler = std::function<bool(int heldIndex, const std::string& message)>;

// Sample rows of a source: up to ten rows, each the value texts of the source's columns.
using TSampleRows = std::vector<std::vector<std::string>>;  // same alias as the date parser's

// A write failure that lost the writer's unit of work (a failed commit, a deadlock or timeout, a
// broken connection): not one bad row but the item's failure. The rows written since the last
// commit are gone; CommittedRows of the writer tells how many rows are known to be stored.
class EWriteAborted : public EError {
  public:
    explicit EWriteAborted(const std::string& message) : EError(message) {}
};

class TDataWriter : public TObject {
  public:
    // The written column names, in order.
    virtual std::vector<std::string> FieldNames() const = 0;
    // Once before the first row and once after the last one (a shared writer: first and last item).
    virtual void BeforeWork() {}
    virtual void AfterWork() {}
    virtual void BeginRecord() {}
    virtual void SetValue(int index, const std::string& text) = 0;
    // Column index is NULL. A writer without a NULL of its own writes it as the empty text.
    virtual void SetNull(int index) { SetValue(index, ""); }
    // A writer that can make each value from its text apart from the row lets the loop do that
    // work ahead, on its reader thread: PrepareValue for the columns of every row in row order
    // (raising what SetValue would), then SetPrepared on the loop's thread instead of SetValue.
    // Asked once the work has begun.
    virtual bool PreparesValues() const { return false; }
    virtual void PrepareValue(int index, const std::string& text, TPreparedValue& value);
    virtual void PrepareNull(int index, TPreparedValue& value);
    virtual void SetPrepared(int index, const std::string& text, const TPreparedValue& value);
    // The row is complete. EWriteAborted when the unit of work is lost.
    virtual void Write() = 0;
    // Writers that send rows in blocks: rows a block (1: row by row), set before BeforeWork; whether
    // Write may hold rows; the rows held, not yet sent; and their sending. A row refused when its
    // block is sent goes to the handler, not to the caller of Write.
    virtual void SetArraySize(int /*rows*/) {}
    virtual bool HoldsRows() const { return false; }
    virtual int HeldRows() const { return 0; }
    virtual void SendHeldRows() {}
    virtual void SetRefusalHandler(TRefusalHandler /*handler*/) {}
    virtual std::string Desc() const { return ""; }
    // The database connection the rows go to; none for a file.
    virtual TUniConnection* Connection() const { return nullptr; }
    virtual void InitBySourceTableStruct(TTableStruct& /*source*/) {}
    virtual bool NeedsSourceSample() const { return false; }
    virtual void ReadSourceSample(const TSampleRows& /*rows*/) {}

    // Raises, with the reason, when the writer's set-up cannot work (an update key that names no
    // written column). Called when the item is prepared; BeforeWork checks again before it clears
    // or writes anything.
    virtual void CheckSetup() const {}
    // After a load that did not reach AfterWork (the item failed): undoes what is not stored and
    // ends the work, so the next BeforeWork starts clean. Does nothing when no work is open.
    virtual void AbortWork() {}
    // Rows known to be stored so far (committed, or written to a file); -1 when the writer cannot
    // tell.
    virtual int CommittedRows() const { return -1; }
    // The lines this item adds to the run's report ("12 rows matched no row", values read as
    // NULL); the counts restart after each call, so a shared writer reports per item.
    virtual std::vector<std::string> TakeReportLines() { return {}; }

    virtual std::string ClassName() const = 0;
    // "DataWriter class " + class name + CR LF + " Desc: " + Desc.
    std::string Description() const;
};
