#include "engine/URowSource.h"

#include <exception>

#include "platform/os/UErrors.h"
#include "read/UDataReader.h"
#include "write/UDataWriter.h"

void TSourceRow::Read(TDataReader& reader, int fieldCount) {
    Index = reader.RowIndex();
    Position = reader.RowPositionText();
    Values.resize(static_cast<size_t>(fieldCount));
    Nulls.assign(static_cast<size_t>(fieldCount), 0);
    Failures.clear();
    IsPrepared = false;
    for (int i = 0; i < fieldCount; ++i) {
        try {
            Nulls[i] = reader.IsNull(i);
            // A NULL large object is not unloaded to a file of its own.
            if (Nulls[i])
                Values[i].clear();
            else
                Values[i] = reader.FilteredValue(i);
        } catch (const std::exception& e) {
            Values[i].clear();
            Failures.emplace_back(i, e.what());
        }
    }
}

// The loop hands a row's columns over in order and stops at the first it cannot read or set; so
// does this, so the writer sees the same values in the same order.
void TSourceRow::Prepare(TDataWriter& writer) {
    IsPrepared = true;
    PrepareFailure = nullptr;
    PrepareFailedAt = -1;
    if (Prepared.size() < Values.size()) Prepared.resize(Values.size());
    for (int i = 0; i < static_cast<int>(Values.size()); ++i) {
        if (Failure(i)) return;
        try {
            if (Nulls[i])
                writer.PrepareNull(i, Prepared[i]);
            else
                writer.PrepareValue(i, Values[i], Prepared[i]);
        } catch (...) {
            PrepareFailure = std::current_exception();
            PrepareFailedAt = i;
            return;
        }
    }
}

void TSourceRow::SetInto(TDataWriter& writer, int i) const {
    if (!IsPrepared && Nulls[i])
        writer.SetNull(i);
    else if (!IsPrepared)
        writer.SetValue(i, Values[i]);
    else if (i == PrepareFailedAt)
        std::rethrow_exception(PrepareFailure);
    else
        writer.SetPrepared(i, Values[i], Prepared[i]);
}

const std::string* TSourceRow::Failure(int i) const {
    for (const auto& [column, message] : Failures)
        if (column == i) return &message;
    return nullptr;
}

size_t TSourceRow::Bytes() const {
    size_t bytes = sizeof(TSourceRow) + Position.size() + Nulls.size();
    for (const std::string& value : Values) bytes += sizeof(std::string) + value.size();
    for (const auto& failure : Failures) bytes += sizeof(failure) + failure.second.size();
    if (IsPrepared)
        for (const TPreparedValue& value : Prepared) bytes += sizeof(value) + value.Param.Value.Data.size();
    return bytes;
}

bool TDirectRowSource::HasNext() {
    return FReader.HasNext();
}

void TDirectRowSource::Next() {
    FRowRead = false;
    FReader.Next();
}

const TSourceRow& TDirectRowSource::Row() {
    if (!FRowRead) {
        FRow.Read(FReader, FFieldCount);
        if (FPreparer) FRow.Prepare(*FPreparer);
    }
    FRowRead = true;
    return FRow;
}

int TDirectRowSource::RowIndex() const {
    return FReader.RowIndex();
}

std::string TDirectRowSource::Value(int i) {
    return FReader.Value(i);
}

bool TDirectRowSource::IsNull(int i) {
    return FReader.IsNull(i);
}
