#pragma once
// TDBWriter: a writer into a database table described by a destination table structure, with the
// statement builder of its rows. TUniDBWriter: writes through the data access layer with a write
// strategy chosen by kind and load type (Append, Replace, Update, Upsert), and checks the table's
// row count against the rows it wrote.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "write/UDataWriter.h"

class TDBTableStruct;
class TDBWriteExecutor;
class TSqlCreator;
class TUniConnection;
class TUniQuery;

class TDBWriter : public TDataWriter {
  public:
    TDBWriter();
    ~TDBWriter() override;

    // The destination structure (not owned); also handed to the statement builder.
    void SetTableStruct(TDBTableStruct* tableStruct);
    TDBTableStruct* TableStruct() const { return FTableStruct; }
    TSqlCreator& Creator() { return *FCreator; }

    std::vector<std::string> FieldNames() const override;
    // The source structure tells which values come as hexadecimal text (binary source columns).
    void InitBySourceTableStruct(TTableStruct& source) override;
    // True when a column's date format is "auto detect".
    bool NeedsSourceSample() const override;
    void ReadSourceSample(const TSampleRows& rows) override;
    std::string LoadType() const;
    // Replace takes every row or none: its load is one unit of work, and a load that ends short
    // of the source is undone.
    bool AllOrNothing() const;

  protected:
    // The value a binary destination column stores: the bytes of a binary source column's hex text.
    std::string ColumnValue(int index, const std::string& text) const;
    // Whether column index comes as hexadecimal text (a binary source column).
    bool IsHexColumn(int index) const;

    TDBTableStruct* FTableStruct = nullptr;
    std::unique_ptr<TSqlCreator> FCreator;

  private:
    std::vector<bool> FHexColumns;  // by column position
};

class TUniDBWriter : public TDBWriter {
  public:
    TUniDBWriter();
    ~TUniDBWriter() override;

    // The destination connection (not owned); the writer's query runs on it.
    virtual void SetConnection(TUniConnection* connection);

    void BeforeWork() override;
    void AfterWork() override;
    void SetValue(int index, const std::string& text) override;
    void SetNull(int index) override;
    // When the load's strategy prepares values.
    bool PreparesValues() const override;
    void PrepareValue(int index, const std::string& text, TPreparedValue& value) override;
    void PrepareNull(int index, TPreparedValue& value) override;
    void SetPrepared(int index, const std::string& text, const TPreparedValue& value) override;
    void Write() override;
    void SetArraySize(int rows) override { FArraySize = rows; }
    bool HoldsRows() const override;
    int HeldRows() const override;
    void SendHeldRows() override;
    void SetRefusalHandler(TRefusalHandler handler) override { FOnRefused = std::move(handler); }
    // "To Table: " + the qualified table name.
    std::string Desc() const override;
    TUniConnection* Connection() const override;
    void CheckSetup() const override;
    void AbortWork() override;
    int CommittedRows() const override;
    std::vector<std::string> TakeReportLines() override;
    std::string ClassName() const override { return "TUniDBWriter"; }

    // Sets Strategy from the load type: "one_by_one" here.
    virtual void ChooseStrategy();
    const std::string& Strategy() const { return FStrategy; }

  protected:
    // Before the load's last commit: its rows are in, inside its unit of work.
    virtual void BeforeCommit() {}
    void SetStrategy(const std::string& strategy) { FStrategy = strategy; }
    // Whether the load's connection sees its own uncommitted rows, so that the row count is checked
    // before the last commit; otherwise it is checked after it.
    virtual bool CountsBeforeCommit() const { return false; }
    // A line for this item's report.
    void AddReportLine(const std::string& line) { FReportLines.push_back(line); }
    // Rows passed to Write that the destination took.
    int WrittenRows() const { return FWritten; }
    int ArraySize() const { return FArraySize; }

  private:
    void StartExecutor();
    // A refused row held by the executor: no longer written; the rows after it go when the load stops.
    // Without a handler of the caller's, the refusal raises.
    bool OnRefused(int heldIndex, const std::string& message);
    void ClearForReplace();
    // The rows in the destination table, as the load's connection sees them.
    int64_t CountTableRows() const;
    // The rows the table may hold after the load: from the count before it and the rows written.
    std::pair<int64_t, int64_t> ExpectedRows() const;
    void CheckRowCount();
    void ReportRollback();

    std::unique_ptr<TUniQuery> FQuery;
    // Alive between BeforeWork and AfterWork; it may still be executing on the query: it goes first.
    std::unique_ptr<TDBWriteExecutor> FExecutor;
    int FRowCount = 0;
    std::string FStrategy;
    int FCommittedRows = 0;  // of the last executor
    int FUnmatchedRows = 0;
    int FWritten = 0;
    int FArraySize = 1;  // the session sets its own
    TRefusalHandler FOnRefused;
    int64_t FRowsBefore = 0;  // in the table when the work began, before Replace cleared it
    std::vector<std::string> FReportLines;
};
