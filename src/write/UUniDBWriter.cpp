#include "write/UUniDBWriter.h"

#include "db/UDBObjectFactory.h"
#include "db/URttiUtil.h"
#include "platform/dal/UDalTypes.h"
#include "platform/dal/UFieldType.h"
#include "platform/dal/UUniQuery.h"
#include "platform/os/UTextUtil.h"
#include "read/UTableStruct.h"
#include "write/UDBWriteExecutor.h"
#include "write/USqlCreator.h"

TDBWriter::TDBWriter() : FCreator(std::make_unique<TSqlCreator>()) {}
TDBWriter::~TDBWriter() = default;

void TDBWriter::SetTableStruct(TDBTableStruct* tableStruct) {
    FTableStruct = tableStruct;
    FCreator->SetTableStruct(tableStruct);
}

void TDBWriter::InitBySourceTableStruct(TTableStruct& source) {
    FHexColumns.clear();
    for (const std::string& name : source.FieldNames) {
        const TFieldType type = source.FieldType(name);
        FHexColumns.push_back(type == TFieldType::ftBytes || type == TFieldType::ftVarBytes);
    }
}

bool TDBWriter::IsHexColumn(int index) const {
    return index < static_cast<int>(FHexColumns.size()) && FHexColumns[index];
}

std::string TDBWriter::ColumnValue(int index, const std::string& text) const {
    if (!IsHexColumn(index)) return text;
    const TFieldType type = FCreator->FieldType(index);
    if (type != TFieldType::ftBytes && !IsBinaryLobType(type)) return text;
    return HexToBytes(text);
}

std::vector<std::string> TDBWriter::FieldNames() const {
    return FTableStruct ? FTableStruct->FieldNames : std::vector<std::string>();
}

bool TDBWriter::NeedsSourceSample() const {
    return FTableStruct && FTableStruct->NeedsAutoDetect();
}

void TDBWriter::ReadSourceSample(const TSampleRows& rows) {
    FTableStruct->DetectAutoDetectFormats(rows);
}

std::string TDBWriter::LoadType() const {
    return FTableStruct ? FTableStruct->LoadType : std::string();
}

bool TDBWriter::AllOrNothing() const {
    return SameText(LoadType(), "replace");
}

TUniDBWriter::TUniDBWriter() : FQuery(std::make_unique<TUniQuery>()) {}

TUniDBWriter::~TUniDBWriter() = default;

void TUniDBWriter::SetConnection(TUniConnection* connection) {
    FQuery->SetConnection(connection);
}

void TUniDBWriter::ChooseStrategy() {
    FStrategy = "one_by_one";
}

std::string TUniDBWriter::Desc() const {
    return "To Table: " + (FTableStruct ? FCreator->QualifiedTable() : "");
}

TUniConnection* TUniDBWriter::Connection() const {
    return FQuery->Connection();
}

void TUniDBWriter::CheckSetup() const {
    if (FieldNames().empty()) throw EError("FieldNames is not init.");
    FCreator->CheckUpdateKey();
}

// The statement is prepared and the unit of work begun before Replace clears the table, inside that
// unit of work; a Replace commits only at the end, so a load that cannot start or does not finish
// leaves the old rows.
void TUniDBWriter::BeforeWork() {
    FRowCount = 0;
    FWritten = 0;
    CheckSetup();
    AbortWork();
    StartExecutor();
    try {
        FRowsBefore = CountTableRows();
    } catch (...) {
        AbortWork();
        throw;
    }
    if (AllOrNothing()) ClearForReplace();
}

void TUniDBWriter::StartExecutor() {
    ChooseStrategy();
    FExecutor = TDBWriteExecutor::Create(FStrategy, FArraySize);
    FExecutor->SetRefusalHandler(
        [this](int heldIndex, const std::string& message) { return OnRefused(heldIndex, message); });
    FExecutor->SetCreator(FCreator.get());
    FExecutor->SetQuery(FQuery.get());
    FExecutor->SetOneUnitOfWork(AllOrNothing());
    try {
        FExecutor->Begin();
    } catch (...) {
        FExecutor.reset();
        throw;
    }
}

void TUniDBWriter::ClearForReplace() {
    const std::string statement = FCreator->DeleteSql();
    try {
        TUniQuery clear(FQuery->Connection());
        clear.SetSQL(statement);
        clear.Execute();
    } catch (const std::exception& e) {
        AbortWork();
        throw EError(statement + "\r\n" + e.what());
    }
}

int64_t TUniDBWriter::CountTableRows() const {
    TUniQuery count(FQuery->Connection());
    count.SetSQL("select count(*) from " + FCreator->QualifiedTable());
    count.Open();
    return count.Fields(0).AsLargeInt();
}

std::pair<int64_t, int64_t> TUniDBWriter::ExpectedRows() const {
    const std::string loadType = LowerCase(LoadType());
    if (loadType == "replace") return {FWritten, FWritten};
    if (loadType == "update") return {FRowsBefore, FRowsBefore};
    if (loadType == "upsert") return {FRowsBefore, FRowsBefore + FWritten};  // some rows were updates
    return {FRowsBefore + FWritten, FRowsBefore + FWritten};
}

// A row that the table did not take, or took twice, while its statement reported success, fails the
// load (before its last commit where the connection can count it there).
void TUniDBWriter::CheckRowCount() {
    int64_t rows = 0;
    try {
        rows = CountTableRows();
    } catch (const std::exception& e) {
        throw EWriteAborted("The rows of the load could not be counted: " + std::string(e.what()));
    }
    AddReportLine("Destination rows: " + std::to_string(rows) + "; before the load: " +
                  std::to_string(FRowsBefore) + "; written: " + std::to_string(FWritten));
    const auto [low, high] = ExpectedRows();
    if (rows >= low && rows <= high) return;
    throw EError("Row count check failed: the table holds " + std::to_string(rows) + " rows where " +
                 std::to_string(low) + (high == low ? "" : " to " + std::to_string(high)) + " were expected");
}

void TUniDBWriter::AbortWork() {
    if (!FExecutor) return;
    FCommittedRows = FExecutor->CommittedRows();
    FUnmatchedRows += FExecutor->TakeUnmatchedRows();
    FExecutor->Abort();
    FExecutor.reset();
    if (AllOrNothing()) ReportRollback();
}

void TUniDBWriter::ReportRollback() {
    try {
        AddReportLine("Replace rolled back: the table keeps its " + std::to_string(CountTableRows()) +
                      " rows");
    } catch (const std::exception& e) {
        AddReportLine(
            "Replace rolled back: the table keeps its old rows (not counted: " + std::string(e.what()) + ")");
    }
}

void TUniDBWriter::AfterWork() {
    if (!FExecutor) return;
    try {
        FExecutor->CheckNotAborted();
        if (CountsBeforeCommit()) CheckRowCount();
        BeforeCommit();
        FExecutor->End();
    } catch (...) {
        AbortWork();
        throw;
    }
    FCommittedRows = FExecutor->CommittedRows();
    FUnmatchedRows += FExecutor->TakeUnmatchedRows();
    FExecutor.reset();
    if (!CountsBeforeCommit()) CheckRowCount();
}

void TUniDBWriter::SetValue(int index, const std::string& text) {
    if (!FExecutor) throw EError("TUniDBWriter.SetValue: the work has not begun");
    if (IsHexColumn(index))
        FExecutor->SetValue(FRowCount, index, ColumnValue(index, text));
    else
        FExecutor->SetValue(FRowCount, index, text);
}

void TUniDBWriter::SetNull(int index) {
    if (!FExecutor) throw EError("TUniDBWriter.SetValue: the work has not begun");
    FExecutor->SetNull(FRowCount, index);
}

bool TUniDBWriter::PreparesValues() const {
    return FExecutor && FExecutor->PreparesValues();
}

// Runs on the loop's reader thread: touches nothing the row's writing uses.
void TUniDBWriter::PrepareValue(int index, const std::string& text, TPreparedValue& value) {
    if (!FExecutor) throw EError("TUniDBWriter.SetValue: the work has not begun");
    if (IsHexColumn(index))
        FExecutor->PrepareValue(index, ColumnValue(index, text), value);
    else
        FExecutor->PrepareValue(index, text, value);
}

void TUniDBWriter::PrepareNull(int index, TPreparedValue& value) {
    if (!FExecutor) throw EError("TUniDBWriter.SetValue: the work has not begun");
    FExecutor->PrepareNull(index, value);
}

void TUniDBWriter::SetPrepared(int index, const std::string& text, const TPreparedValue& value) {
    if (!FExecutor) throw EError("TUniDBWriter.SetValue: the work has not begun");
    FExecutor->SetPrepared(FRowCount, index, text, value);
}

void TUniDBWriter::Write() {
    if (!FExecutor) throw EError("TUniDBWriter.Write: the work has not begun");
    const int row = FRowCount++;
    FExecutor->ExecuteRow(row);
    ++FWritten;
}

bool TUniDBWriter::OnRefused(int heldIndex, const std::string& message) {
    --FWritten;
    if (!FOnRefused) throw EError(message);
    if (FOnRefused(heldIndex, message)) return true;
    FWritten -= FExecutor->HeldRows() - heldIndex - 1;
    return false;
}

bool TUniDBWriter::HoldsRows() const {
    return FExecutor && FExecutor->HoldsRows();
}

int TUniDBWriter::HeldRows() const {
    return FExecutor ? FExecutor->HeldRows() : 0;
}

void TUniDBWriter::SendHeldRows() {
    if (FExecutor) FExecutor->SendHeldRows();
}

int TUniDBWriter::CommittedRows() const {
    return FExecutor ? FExecutor->CommittedRows() : FCommittedRows;
}

std::vector<std::string> TUniDBWriter::TakeReportLines() {
    std::vector<std::string> lines = FCreator->TakeReportLines();
    if (FExecutor) FUnmatchedRows += FExecutor->TakeUnmatchedRows();
    if (FUnmatchedRows > 0) lines.push_back(std::to_string(FUnmatchedRows) + " rows matched no row");
    FUnmatchedRows = 0;
    lines.insert(lines.end(), FReportLines.begin(), FReportLines.end());
    FReportLines.clear();
    return lines;
}

std::unique_ptr<TUniDBWriter> TDBConvertObjectFactory::CreateWriter() const {
    auto writer = CreateRoleObject<TUniDBWriter>(GetDBType(), "Writer", "TUniDBWriter");
    writer->SetConnection(FConnection);
    return writer;
}
