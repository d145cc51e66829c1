#pragma once
// TDBWriteExecutor: a write strategy of the database writer: how the rows' statements run. It
// keeps the load's unit of work: a transaction committed every BatchSize rows and at the end (or
// at the end only), so it knows which rows are stored and when a failure has lost the uncommitted
// ones.
#include <memory>
#include <string>

#include "write/UDataWriter.h"

class TDBHelper;
class TSqlCreator;
class TUniQuery;
struct TPreparedValue;

class TDBWriteExecutor {
  public:
    TDBWriteExecutor();
    virtual ~TDBWriteExecutor();

    // "simple_upsert" gives the update-then-insert strategy, "batch_operate" the array strategy with
    // arraySize rows a block; every other name the row-by-row one.
    static std::unique_ptr<TDBWriteExecutor> Create(const std::string& strategy, int arraySize);

    void SetCreator(TSqlCreator* creator) { FCreator = creator; }
    // The whole load is one unit of work, committed by End alone (set before Begin).
    void SetOneUnitOfWork(bool one) { FOneUnitOfWork = one; }
    // The writer's query, on the destination connection (not owned).
    virtual void SetQuery(TUniQuery* query);

    // Prepares the statements and starts the unit of work. An open transaction found on the
    // connection is someone else's work: a fault reported, not rolled back.
    virtual void Begin() = 0;
    // Commits the rest. EWriteAborted when the commit fails.
    virtual void End() = 0;
    virtual void ExecuteRow(int row) = 0;
    virtual void SetValue(int row, int column, const std::string& text) = 0;
    virtual void SetNull(int row, int column) = 0;
    // SetValue in two steps, the first apart from the row (see TDataWriter::PreparesValues); text
    // is the column's value as the loop read it.
    virtual bool PreparesValues() const { return false; }
    virtual void PrepareValue(int column, const std::string& text, TPreparedValue& value);
    virtual void PrepareNull(int column, TPreparedValue& value);
    virtual void SetPrepared(int row, int column, const std::string& text, const TPreparedValue& value);
    // Strategies that send rows in blocks: the rows ExecuteRow took that are not sent yet, and the
    // sending of them; refused rows go to the handler (see TDataWriter::SetRefusalHandler).
    virtual bool HoldsRows() const { return false; }
    virtual int HeldRows() const { return 0; }
    virtual void SendHeldRows() {}
    void SetRefusalHandler(TRefusalHandler handler) { FOnRefused = std::move(handler); }
    // Rolls back what is not committed (the load did not reach its end).
    virtual void Abort();
    // EWriteAborted when an earlier failure lost the unit of work.
    void CheckNotAborted() const;

    int CommittedRows() const { return FCommitted; }
    // Update rows that found no destination row since the last call.
    int TakeUnmatchedRows();

  protected:
    void StartWork();
    // Counts a row done and commits after every BatchSize rows.
    void RowDone(int row);
    // Counts the stored rows of a block, not yet committed.
    void BlockStored(int rows);
    // Commits the rows since the last commit and begins again, unless the load is one unit of work.
    void CommitBlocks();
    // Whether CommitBlocks commits after each block (not when the load is one unit of work).
    bool CommitsBlocks() const { return FUseTransaction && !FOneUnitOfWork; }
    // The commit alone, for another thread while this one goes on: the failure's message, or
    // nothing. BlocksCommitted takes it in on this thread.
    std::string CommitOnly();
    // After CommitOnly: counts the rows since the last commit as committed and begins again, or
    // aborts with its failure.
    void BlocksCommitted(const std::string& failure);
    // Rolls back the rows since the last commit and begins again; only where blocks are committed
    // one by one (not one unit of work).
    void UndoBlock();
    bool OneUnitOfWork() const { return FOneUnitOfWork; }
    void FinishWork();
    // Raises the failure of a statement: EWriteAborted when it lost the unit of work (SQLSTATE
    // class 40 or 08, or the connection is gone), a row failure otherwise.
    [[noreturn]] void Fail(const std::string& statement, const std::exception& error);
    // The text of a row's failure (statement, CR LF, error); EWriteAborted as Fail.
    std::string RowFailure(const std::string& statement, const std::exception& error);
    // Raises EWriteAborted with the message.
    [[noreturn]] void Aborted(const std::string& message);
    void NoteUnmatched(int rows = 1) { FUnmatched += rows; }
    TDBHelper& Helper() const { return *FHelper; }

    TUniQuery* FQuery = nullptr;
    TSqlCreator* FCreator = nullptr;
    int FBatchSize = 1000;
    TRefusalHandler FOnRefused;
    int FRowIndex = 0;

  private:
    void Commit();
    // Counts the rows since the last commit as committed, or aborts with CommitOnly's failure.
    void Committed(const std::string& failure);
    void StartTransaction();

    std::unique_ptr<TDBHelper> FHelper;  // of the connection's provider
    bool FUseTransaction = false;
    bool FOneUnitOfWork = false;
    int FCommitted = 0;
    int FUncommitted = 0;
    int FUnmatched = 0;
    std::string FAbortMessage;
};
