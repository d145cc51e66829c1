#include "engine/UGridDataConverter.h"

#include <algorithm>

#include "base/ULogger.h"
#include "engine/UReadAheadRowSource.h"
#include "platform/dal/UUniConnection.h"
#include "platform/os/UErrors.h"
#include "platform/os/UTextUtil.h"
#include "read/UDataReader.h"
#include "session/UConvertItem.h"
#include "write/UBadFileCreator.h"
#include "write/UDataWriter.h"
#include "write/UUniDBWriter.h"

TGridDataConverter::TGridDataConverter() = default;
TGridDataConverter::~TGridDataConverter() = default;

namespace {

void Debug(const std::string& text) {
    TLog::GetLogger().Debug(text);
}

// Characters, not bytes, of a UTF-8 text.
size_t CharacterCount(const std::string& text) {
    return std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; });
}

// Inside a handler: whether the failure being handled lost the writer's unit of work.
bool FailureLostWork() {
    try {
        throw;
    } catch (const EWriteAborted&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

// A shared writer works from the first item to the last; every other writer works per item.
bool TGridDataConverter::StartsWork() const {
    return !FItem->ShareWriter() || FItem->IsFirstItem() || !FWorkOpen;
}

bool TGridDataConverter::EndsWork() const {
    return !FItem->ShareWriter() || FItem->IsLastItem();
}

bool TGridDataConverter::LoadsAllOrNothing() const {
    const auto* writer = dynamic_cast<const TDBWriter*>(FDataWriter);
    return writer && writer->AllOrNothing();
}

void TGridDataConverter::Init() {
    // Nothing of the previous item may be touched again: its reader may be gone.
    FDataReader = nullptr;
    FDataWriter = nullptr;
    FBadFileCreator = nullptr;
    FRows.reset();
    FFieldNames.clear();
    FHeldCount = 0;
    FKeptRows = 0;
    FLoopBegan = false;
    Status().Converted = 0;
    Status().Errors = 0;
    if (!FItem) throw EError("TGridDataConverter.Init: no convert item.");
    if (!FItem->ShareWriter() || FItem->IsFirstItem()) FSharedWorkLost = false;

    Debug("TGridDataConverter.Init ConvertItem.Prepare");
    FItem->Prepare();
    Debug("TGridDataConverter.Init DataReader");
    FDataReader = FItem->DataReader();
    Debug("TGridDataConverter.Init DataWriter");
    FDataWriter = FItem->DataWriter();
    Debug("TGridDataConverter.Init BadFileCreator");
    FBadFileCreator = &FItem->BadFileCreator();
    if (!FDataReader || !FDataWriter)
        throw EError("TGridDataConverter.Init: the item has no reader or writer.");
    SetErrorsToAllow(FItem->ErrorsToAllow());
    Status().SourceDesc = FDataReader->Desc();
    Status().DestDesc = FDataWriter->Desc();
    Debug("TGridDataConverter.Init DataReader.Open");
    FDataReader->Open();
    Debug("TGridDataConverter.Init ConvertItem.DoAfterDataReaderOpen");
    FItem->DoAfterDataReaderOpen();
    Debug("TGridDataConverter.Init BadFileCreator.StartCreate");
    FBadFileCreator->StartCreate();
    FFieldCount = FDataReader->FieldCount();
    for (int i = 0; i < FFieldCount; ++i) FFieldNames.push_back(FDataReader->FieldName(i));
}

void TGridDataConverter::CalcTotalRows() {
    Status().Total = FDataReader->TotalRows();
    FSourceRows = Status().Total;
    FLoopBegan = true;
    Debug("CalcTotalRows: " + std::to_string(Status().Total));
}

std::string TGridDataConverter::SourceRowsLine() {
    if (!FLoopBegan) return "";
    const TConvertStatus& status = Status();
    return "Source rows: " + (FSourceRows < 0 ? std::string("unknown") : std::to_string(FSourceRows)) +
           "; read: " + std::to_string(status.Converted + status.Errors) +
           "; rejected: " + std::to_string(status.Errors);
}

void TGridDataConverter::CheckRowsRead() {
    const int read = Status().Converted + Status().Errors;
    if (EndedShort() || FSourceRows < 0 || read == FSourceRows) return;
    throw EError("Row count check failed: the source holds " + std::to_string(FSourceRows) + " rows, " +
                 std::to_string(read) + " were read");
}

void TGridDataConverter::StartConvert() {
    TIterativeConverter::StartConvert();
    try {
        if (FItem->ShareWriter() && FSharedWorkLost)
            throw EError("The load into the shared destination was lost with an earlier item: " +
                         Status().DestDesc);
        FDataWriter->SetRefusalHandler(
            [this](int heldIndex, const std::string& message) { return OnRefused(heldIndex, message); });
        if (StartsWork()) {
            Debug("TGridDataConverter.StartConvert DataWriter.BeforeWork");
            FWorkOpen = true;  // a half-begun work is ended by AbortWork too
            FLoadWritten = 0;
            FDataWriter->BeforeWork();
        }
        Debug("TGridDataConverter.StartConvert DataReader.GotoIndex");
        FDataReader->GotoIndex(1);
        FRows = MakeRowSource();
        Debug("TGridDataConverter.StartConvert Done");
    } catch (const std::exception& e) {
        ReportLoopFailure(e.what());
        throw;
    }
}

std::unique_ptr<TRowSource> TGridDataConverter::MakeRowSource() const {
    const TUniConnection* from = FDataReader->Connection();
    const TUniConnection* to = FDataWriter->Connection();
    const bool oneEngine = from && to && SameText(from->ProviderName, to->ProviderName);
    TDataWriter* preparer = FDataWriter->PreparesValues() ? FDataWriter : nullptr;
    if (oneEngine || !FDataReader->FilteredIsValue())
        return std::make_unique<TDirectRowSource>(*FDataReader, FFieldCount, preparer);
    return std::make_unique<TReadAheadRowSource>(*FDataReader, FFieldCount, preparer);
}

// The reader thread ends before anything else touches the reader or the writer's work ends.
void TGridDataConverter::FinishReading() {
    if (FRows) FRows->Finish();
}

bool TGridDataConverter::HasNext() {
    return FRows->HasNext();
}

void TGridDataConverter::Next() {
    FRows->Next();
}

int TGridDataConverter::RecordIndex() {
    if (FRows) return FRows->RowIndex() - TakenBackRows();
    return FDataReader ? FDataReader->RowIndex() : 0;
}

void TGridDataConverter::ConvertOneRecord() {
    const TSourceRow& row = FRows->Row();
    FDataWriter->BeginRecord();
    for (int i = 0; i < FFieldCount; ++i) {
        if (const std::string* failure = row.Failure(i)) {
            Debug("TGridDataConverter.ConvertOneRecord DataReader.FilteredValue(" + std::to_string(i) + ")");
            if (SendHeldRows()) HandleReadFailure(row, *failure);
            return;
        }
        try {
            row.SetInto(*FDataWriter, i);
        } catch (const EWriteAborted&) {
            throw;
        } catch (const std::exception& e) {
            Debug("TGridDataConverter.ConvertOneRecord DataWriter.SetValue(" + std::to_string(i) + ")");
            if (SendHeldRows()) HandleSetValueFailure(row, i, e.what());
            return;
        }
    }
    Write(row);
}

void TGridDataConverter::Write(const TSourceRow& row) {
    // A writer that holds rows reports their refusals later: their source rows are kept until then.
    const bool holds = FDataWriter->HoldsRows();
    if (holds) {
        KeepRow(row, NextHeldRow());
    }
    try {
        FDataWriter->Write();
    } catch (const EWriteAborted&) {
        throw;  // not one bad row: the item's work is gone
    } catch (const std::exception& e) {
        HandleWriteFailure(KeepRow(row), e.what());
    }
    if (holds) ForgetSettledRows();
}

TGridDataConverter::TKeptRow& TGridDataConverter::HeldRow(size_t index) {
    return FHeld[(FHeldFirst + index) % FHeld.size()];
}

TGridDataConverter::TKeptRow& TGridDataConverter::NextHeldRow() {
    if (FHeldCount == FHeld.size()) {
        // Full: more room, after the rows in order.
        std::rotate(FHeld.begin(), FHeld.begin() + static_cast<std::ptrdiff_t>(FHeldFirst), FHeld.end());
        FHeldFirst = 0;
        FHeld.emplace_back();
    }
    return HeldRow(FHeldCount++);
}

void TGridDataConverter::ForgetSettledRows() {
    const auto held = static_cast<size_t>(FDataWriter->HeldRows());
    if (held >= FHeldCount) return;
    // The unsettled rows are the last ones kept; the settled ones' room serves the next rows.
    FHeldFirst = (FHeldFirst + FHeldCount - held) % FHeld.size();
    FHeldCount = held;
}

bool TGridDataConverter::SendHeldRows() {
    if (FDataWriter->HeldRows() > 0) FDataWriter->SendHeldRows();
    FHeldCount = 0;
    if (!OverAllowance()) return true;
    StopBefore(1);  // the current row: the loop would have stopped before it
    return false;
}

bool TGridDataConverter::OnRefused(int heldIndex, const std::string& message) {
    HandleWriteFailure(HeldRow(static_cast<size_t>(heldIndex)), message);
    if (!OverAllowance()) return true;
    StopBefore(static_cast<int>(FHeldCount) - heldIndex - 1);
    return false;
}

void TGridDataConverter::KeepRow(const TSourceRow& row, TKeptRow& kept) {
    kept.Position = row.Position;
    kept.Values.resize(static_cast<size_t>(FFieldCount));
    kept.Nulls.resize(static_cast<size_t>(FFieldCount));
    // The row as read holds the values, unless large objects went to files: then the bad file has
    // their text, which only the reader gives.
    const bool asRead = FDataReader->FilteredIsValue();
    for (int i = 0; i < FFieldCount; ++i) {
        const auto at = static_cast<size_t>(i);
        if (!asRead) {
            kept.Values[at] = FRows->Value(i);
            kept.Nulls[at] = FRows->IsNull(i);
            continue;
        }
        if (const std::string* failure = row.Failure(i)) throw EError(*failure);
        kept.Values[at].assign(row.Values[at]);  // into the room of a row kept before
        kept.Nulls[at] = row.Nulls[at];
    }
}

TGridDataConverter::TKeptRow TGridDataConverter::KeepRow(const TSourceRow& row) {
    TKeptRow kept;
    KeepRow(row, kept);
    return kept;
}

void TGridDataConverter::WriteBadRow(const TKeptRow& row) {
    FBadFileCreator->WriteRow([&row](int i) -> std::optional<std::string> {
        if (row.Nulls.at(static_cast<size_t>(i))) return std::nullopt;
        return row.Values.at(static_cast<size_t>(i));
    });
}

void TGridDataConverter::HandleReadFailure(const TSourceRow& row, const std::string& message) {
    ReportRowFailure("Read Data Error, at: " + row.Position, message);
}

void TGridDataConverter::HandleSetValueFailure(const TSourceRow& row, int column,
                                               const std::string& message) {
    WriteBadRow(KeepRow(row));
    ReportRowFailure("Set Value Error, at " + row.Position + ", Col: " + std::to_string(column) + " [" +
                         FFieldNames[static_cast<size_t>(column)] + "]" +
                         ", Value: " + row.Values[static_cast<size_t>(column)],
                     message);
}

void TGridDataConverter::HandleWriteFailure(const TKeptRow& row, const std::string& message) {
    // Detail for the first 20 failed rows only, so millions of bad rows do not flood the log.
    int errors = Status().Errors;
    if (errors < 20)
        Debug("TGridDataConverter.ConvertOneRecord DataWriter.Write " + row.Position + ": " + message);
    else if (errors == 20)
        Debug("TGridDataConverter.ConvertOneRecord DataWriter.Write Error Count>20");
    WriteBadRow(row);
    std::string text = "Write Data Error, at: " + row.Position + "\r\n";
    for (int i = 0; i < FFieldCount; ++i) {
        std::string value = Trim(row.Values[static_cast<size_t>(i)]);
        text += "Col: " + std::to_string(i) + "  Value: " + value +
                "  Length: " + std::to_string(CharacterCount(value)) + "\r\n";
    }
    ReportRowFailure(text, message);
}

// Parts of a damaged source the reader passed over (only when the logon asked it to) are named in
// the log; their rows are not in the destination.
void TGridDataConverter::ReportSkippedSource() {
    TUniConnection* connection = FDataReader->Connection();
    if (!connection) return;
    for (std::string& skipped : connection->TakeSkipped()) {
        ReportLoopFailure("Skipped a damaged part of the source: " + skipped);
        Status().Skipped.push_back(std::move(skipped));
    }
}

void TGridDataConverter::EndConvert() {
    FinishReading();
    if (FDataWriter->HeldRows() > 0) {
        FDataWriter->SendHeldRows();
        RecountRows();
    }
    FHeldCount = 0;
    ReportSkippedSource();
    // The rejected rows are named whether or not the load then stands.
    if (FBadFileCreator->HasRows())
        ReportLoopFailure("Please see the Bad File: " + FBadFileCreator->Path() + ".");
    if (EndedShort() && LoadsAllOrNothing())
        throw EError(std::string("The load ended before the source's end (") +
                     (IsStopped() ? "stopped" : "more rejected rows than allowed") +
                     "): a Replace loads every row or none");
    CheckRowsRead();
    if (EndsWork()) {
        Debug("TGridDataConverter.EndConvert DataWriter.AfterWork");
        try {
            FDataWriter->AfterWork();
        } catch (const std::exception& e) {
            // The final commit failed: the item fails, it is not a success with a warning.
            ReportLoopFailure(e.what());
            throw EWriteAborted(e.what());
        }
        FWorkOpen = false;
    }
    Debug("TGridDataConverter.EndConvert Done");
    TIterativeConverter::EndConvert();
    if (!EndsWork()) FLoadWritten += Status().Converted;
}

// Called while the item's failure is being handled.
void TGridDataConverter::AbortConvert() {
    bool lost = FailureLostWork();
    FinishReading();
    if (!FWorkOpen || !FDataWriter) return;
    if (FItem->ShareWriter() && !lost && !LoadsAllOrNothing()) {
        // Earlier items' rows are in this load too: keep it, with this item's rows written so far.
        try {
            if (FDataWriter->HeldRows() > 0) FDataWriter->SendHeldRows();
        } catch (const std::exception& e) {
            TLog::GetLogger().Error(std::string("TGridDataConverter.AbortConvert DataWriter.SendHeldRows: ") +
                                    e.what());
        }
        FKeptRows = Status().Converted;
        if (!EndsWork()) {
            FLoadWritten += Status().Converted;
            return;
        }
        try {
            FDataWriter->AfterWork();
            FWorkOpen = false;
            return;
        } catch (const std::exception& e) {
            TLog::GetLogger().Error(std::string("TGridDataConverter.AbortConvert DataWriter.AfterWork: ") +
                                    e.what());
        }
    }
    try {
        FDataWriter->AbortWork();
    } catch (const std::exception& e) {
        TLog::GetLogger().Error(std::string("TGridDataConverter.AbortConvert DataWriter.AbortWork: ") +
                                e.what());
    }
    FWorkOpen = false;
    if (FItem->ShareWriter()) FSharedWorkLost = true;
    int committed = FDataWriter->CommittedRows();
    FKeptRows = committed < 0 ? std::nullopt : std::optional<int>(committed - FLoadWritten);
}

void TGridDataConverter::Finalize() {
    FinishReading();
    if (FBadFileCreator) FBadFileCreator->Finish();
    if (FDataReader) FDataReader->Close();
}
