#include "write/UDBWriteExecutor.h"

#include "base/ULogger.h"
#include "db/UDBObjectFactory.h"
#include "platform/dal/UDalTypes.h"
#include "platform/dal/UUniQuery.h"
#include "platform/os/UTextUtil.h"
#include "write/UBatchOperateExecutor.h"
#include "write/UOneByOneExecutor.h"
#include "write/USimpleUpsertExecutor.h"

TDBWriteExecutor::TDBWriteExecutor() = default;
TDBWriteExecutor::~TDBWriteExecutor() = default;

std::unique_ptr<TDBWriteExecutor> TDBWriteExecutor::Create(const std::string& strategy, int arraySize) {
    if (strategy == "simple_upsert") return std::make_unique<TSimpleUpsertExecutor>();
    if (strategy == "batch_operate") return std::make_unique<TBatchOperateExecutor>(arraySize);
    return std::make_unique<TOneByOneExecutor>();
}

void TDBWriteExecutor::PrepareValue(int /*column*/, const std::string& /*text*/, TPreparedValue& /*value*/) {
    throw EError("This write strategy does not prepare values");
}

void TDBWriteExecutor::PrepareNull(int /*column*/, TPreparedValue& /*value*/) {
    throw EError("This write strategy does not prepare values");
}

void TDBWriteExecutor::SetPrepared(int /*row*/, int /*column*/, const std::string& /*text*/,
                                   const TPreparedValue& /*value*/) {
    throw EError("This write strategy does not prepare values");
}

void TDBWriteExecutor::SetQuery(TUniQuery* query) {
    FQuery = query;
    FHelper = TDBObjectFactory::CreateDBHelper(query->Connection()->ProviderName);
}

void TDBWriteExecutor::StartWork() {
    FBatchSize = FHelper->GetCommitCount();
    FUseTransaction = FHelper->UseTransaction();
    FCommitted = FUncommitted = FUnmatched = 0;
    FAbortMessage.clear();
    if (!FUseTransaction) return;
    if (FQuery->Connection()->InTransaction())
        throw EError("A transaction is already open on the destination connection; the load does not start");
    FQuery->Connection()->StartTransaction();
}

void TDBWriteExecutor::Commit() {
    Committed(CommitOnly());
}

std::string TDBWriteExecutor::CommitOnly() {
    try {
        FQuery->Connection()->Commit();
    } catch (const std::exception& e) {
        return "Commit failed: " + std::string(e.what());
    }
    return {};
}

void TDBWriteExecutor::Committed(const std::string& failure) {
    if (!failure.empty()) Aborted(failure);
    FCommitted += FUncommitted;
    FUncommitted = 0;
}

void TDBWriteExecutor::BlocksCommitted(const std::string& failure) {
    Committed(failure);
    StartTransaction();
}

void TDBWriteExecutor::StartTransaction() {
    try {
        FQuery->Connection()->StartTransaction();
    } catch (const std::exception& e) {
        Aborted(e.what());
    }
}

void TDBWriteExecutor::RowDone(int row) {
    if (!FUseTransaction) {
        ++FCommitted;  // the statement committed itself
        return;
    }
    ++FUncommitted;
    if (FOneUnitOfWork || (row + 1) % FBatchSize != 0) return;
    Commit();
    StartTransaction();
}

void TDBWriteExecutor::BlockStored(int rows) {
    if (FUseTransaction)
        FUncommitted += rows;
    else
        FCommitted += rows;  // the statement committed itself
}

void TDBWriteExecutor::CommitBlocks() {
    if (!CommitsBlocks() || FUncommitted == 0) return;
    BlocksCommitted(CommitOnly());
}

void TDBWriteExecutor::UndoBlock() {
    FUncommitted = 0;
    try {
        FQuery->Connection()->Rollback();
    } catch (const std::exception& e) {
        Aborted("Rollback failed: " + std::string(e.what()));
    }
    StartTransaction();
}

void TDBWriteExecutor::FinishWork() {
    CheckNotAborted();
    if (FUseTransaction) Commit();
}

void TDBWriteExecutor::Abort() {
    FUncommitted = 0;
    TUniConnection* connection = FQuery ? FQuery->Connection() : nullptr;
    if (!connection || !connection->Connected() || !connection->InTransaction()) return;
    try {
        connection->Rollback();
    } catch (const std::exception& e) {
        TLog::GetLogger().Error("TDBWriteExecutor.Abort: " + std::string(e.what()));
    }
}

void TDBWriteExecutor::Aborted(const std::string& message) {
    FAbortMessage = message;
    FUncommitted = 0;
    throw EWriteAborted(message);
}

void TDBWriteExecutor::CheckNotAborted() const {
    if (!FAbortMessage.empty())
        throw EWriteAborted("The load stopped after an earlier failure: " + FAbortMessage);
}

std::string TDBWriteExecutor::RowFailure(const std::string& statement, const std::exception& error) {
    const std::string message = statement + "\r\n" + error.what();
    const auto* dbError = dynamic_cast<const EUniError*>(&error);
    const bool lost =
        (dbError && (StartsWith(dbError->SqlState, "40") || StartsWith(dbError->SqlState, "08"))) ||
        !FQuery->Connection()->Connected();
    if (lost) Aborted(message);
    return message;
}

void TDBWriteExecutor::Fail(const std::string& statement, const std::exception& error) {
    throw EError(RowFailure(statement, error));
}

int TDBWriteExecutor::TakeUnmatchedRows() {
    const int unmatched = FUnmatched;
    FUnmatched = 0;
    return unmatched;
}
