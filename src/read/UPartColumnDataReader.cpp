/*
 * Maps each output column to an inner position through the stored list and passes row movement to
 * the inner reader; the adapter keeps only the newest filter alive.
 */
#include "read/UPartColumnDataReader.h"

#include "platform/os/UErrors.h"

TPartColumnDataReader::TPartColumnDataReader(TDataReader& inner, const std::vector<int>& columns)
    : TFilterDataReader(inner), FColumns(columns) {}

int TPartColumnDataReader::InnerColumn(int i) const {
    // The bound is the list's length, not the inner reader's column count; a position held in the
    // list is passed on as it stands.
    if (i < 0 || i >= FieldCount())
        throw EError("TPartColumnDataReader: column " + std::to_string(i) + " is not one of the " +
                     std::to_string(FieldCount()) + " chosen columns");
    return FColumns[static_cast<size_t>(i)];
}

std::string TPartColumnDataReader::FieldName(int i) const {
    return Inner().FieldName(InnerColumn(i));
}

std::string TPartColumnDataReader::Value(int i) const {
    return Inner().Value(InnerColumn(i));
}

bool TPartColumnDataReader::IsNull(int i) const {
    return Inner().IsNull(InnerColumn(i));
}

std::string TPartColumnDataReader::FilteredValue(int i) const {
    return Inner().FilteredValue(InnerColumn(i));
}

TPartColumnDataReader& TPartColumnDataReaderAdapter::Wrap(TDataReader& reader,
                                                          const std::vector<int>& columns) {
    // The old filter is freed before the new one is built, so a reference returned by an earlier
    // Wrap no longer points to a live filter.
    FReader.reset();
    FReader = std::make_unique<TPartColumnDataReader>(reader, columns);
    return *FReader;
}
