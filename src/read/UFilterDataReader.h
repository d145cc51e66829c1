#pragma once
// TFilterDataReader: presents another reader (not owned) under the same contract; the filtering
// readers change part of what it shows.
#include "read/UDataReader.h"

class TFilterDataReader : public TDataReader {
  public:
    explicit TFilterDataReader(TDataReader& inner) : FInner(inner) {}

    TDataReader& Inner() const { return FInner; }

    int RowIndex() const override { return FInner.RowIndex(); }
    std::string RowPositionText() const override { return FInner.RowPositionText(); }
    bool HeaderInBadFile() const override { return FInner.HeaderInBadFile(); }
    // "FilterDataReader class " + ClassName + CR LF + " " + the inner Description.
    std::string Description() const override;
    void Open() override { FInner.Open(); }
    void Close() override { FInner.Close(); }
    void OpenAll() override { FInner.Open(); }
    // The inner reader is opened whole: a preview limit would cut the filtered rows.
    void OpenFirst(int /*n*/) override { FInner.Open(); }
    void GotoIndex(int index) override { FInner.GotoIndex(index); }
    bool HasNext() override { return FInner.HasNext(); }
    void Next() override { FInner.Next(); }
    std::string FieldName(int i) const override { return FInner.FieldName(i); }
    std::string Value(int i) const override { return FInner.Value(i); }
    bool IsNull(int i) const override { return FInner.IsNull(i); }
    std::string FilteredValue(int i) const override { return FInner.FilteredValue(i); }
    bool FilteredIsValue() const override { return FInner.FilteredIsValue(); }
    TUniConnection* Connection() const override { return FInner.Connection(); }
    int TotalRows() const override { return FInner.TotalRows(); }
    int FieldCount() const override { return FInner.FieldCount(); }
    // A filter delivers the rows its inner reader delivers, so it ignores the count when that does.
    bool IgnoreTotalRows() const override { return FInner.IgnoreTotalRows(); }
    std::string Desc() const override { return FInner.Desc(); }
    std::string BadFileName() const override { return FInner.BadFileName(); }

  private:
    TDataReader& FInner;
};
