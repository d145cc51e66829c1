#include "engine/URowSource.h"

#include <exception>

#include "platform/os/UErrors.h"
#include "read/UDataReader.h"

void TSourceRow::Read(TDataReader& reader, int fieldCount) {
    Index = reader.RowIndex();
    Position = reader.RowPositionText();
    Values.resize(static_cast<size_t>(fieldCount));
    Failures.clear();
    for (int i = 0; i < fieldCount; ++i) {
        try {
            Values[i] = reader.FilteredValue(i);
        } catch (const std::exception& e) {
            Values[i].clear();
            Failures.emplace_back(i, e.what());
        }
    }
}

const std::string* TSourceRow::Failure(int i) const {
    for (const auto& [column, message] : Failures)
        if (column == i) return &message;
    return nullptr;
}

size_t TSourceRow::Bytes() const {
    size_t bytes = sizeof(TSourceRow) + Position.size();
    for (const std::string& value : Values) bytes += sizeof(std::string) + value.size();
    for (const auto& failure : Failures) bytes += sizeof(failure) + failure.second.size();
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
    if (!FRowRead) FRow.Read(FReader, FFieldCount);
    FRowRead = true;
    return FRow;
}

int TDirectRowSource::RowIndex() const {
    return FReader.RowIndex();
}

std::string TDirectRowSource::Value(int i) {
    return FReader.Value(i);
}
