#pragma once
// TPartColumnDataReader: some columns of another reader, in a chosen order.
// TPartColumnDataReaderAdapter: owns the column filter it last made.
#include <memory>
#include <vector>

#include "read/UFilterDataReader.h"

class TPartColumnDataReader : public TFilterDataReader {
  public:
    // columns: 0-based inner column positions, in output order.
    TPartColumnDataReader(TDataReader& inner, const std::vector<int>& columns);

    int FieldCount() const override { return static_cast<int>(FColumns.size()); }
    std::string FieldName(int i) const override;
    std::string Value(int i) const override;
    bool IsNull(int i) const override;
    std::string FilteredValue(int i) const override;
    std::string ClassName() const override { return "TPartColumnDataReader"; }

  private:
    // The inner position of output column i; fails for a position outside the list.
    int InnerColumn(int i) const;
    std::vector<int> FColumns;
};

class TPartColumnDataReaderAdapter {
  public:
    // Frees the filter made before and returns a new one over reader and columns.
    TPartColumnDataReader& Wrap(TDataReader& reader, const std::vector<int>& columns);

  private:
    std::unique_ptr<TPartColumnDataReader> FReader;
};
