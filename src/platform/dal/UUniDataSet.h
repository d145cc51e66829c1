#pragma once
// TUniDataSet: the forward-only row buffer shared by queries and metadata readers, and TUniField,
// one column of its current row.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dal/UUniConnection.h"

class TUniDataSet;

// One column of the current row of an open data set.
class TUniField {
  public:
    TUniField(TUniDataSet& owner, TDalFieldDesc desc, int index)
        : FOwner(owner), FDesc(std::move(desc)), FIndex(index) {}

    const std::string& FieldName() const { return FDesc.Name; }
    TFieldType DataType() const { return FDesc.DataType; }
    const std::string& TypeName() const { return FDesc.TypeName; }
    int Size() const { return FDesc.Size; }
    int Precision() const { return FDesc.Precision; }
    int Scale() const { return FDesc.Scale; }
    bool Required() const { return FDesc.Required; }
    bool Attachment() const { return FDesc.Attachment; }
    int Index() const { return FIndex; }

    // The typed value of the current row (a NULL value at the end of the data).
    const TDalValue& Value() const;
    bool IsNull() const { return Value().IsNull(); }
    // The layer's text (DalValueText) with the user's decimal separator.
    std::string AsString() const;
    // Conversions; fail with "Cannot access field '<name>' as type <type>" when the value does not fit.
    int64_t AsLargeInt() const;
    int AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;
    TDalDateTime AsDateTime() const;
    const std::string& AsBytes() const;

  private:
    [[noreturn]] void CannotAccess(const char* type) const;
    TUniDataSet& FOwner;
    TDalFieldDesc FDesc;
    int FIndex;
};

class TUniDataSet {
  public:
    virtual ~TUniDataSet();
    TUniDataSet(const TUniDataSet&) = delete;
    TUniDataSet& operator=(const TUniDataSet&) = delete;

    // Rows fetched per block (at least 1); memory holds one block whatever the row count.
    int FetchRows = 50;

    // Closes the data set; the connection closes it again when it disconnects.
    void SetConnection(TUniConnection* connection);
    TUniConnection* Connection() const { return FConnection; }

    bool Active() const { return FCursor != nullptr; }
    bool Eof() const { return FEof; }
    void Next();
    // 1-based number of the current row; 0 when closed.
    int64_t RecNo() const { return FActive ? FRecNo : 0; }
    virtual void Close();

    int FieldCount() const { return static_cast<int>(FFields.size()); }
    TUniField& Fields(int index);
    // Fails with "Field '<name>' not found" for an unknown name (compared without regard to case).
    TUniField& FieldByName(const std::string& name);
    TUniField* FindField(const std::string& name);
    std::vector<std::string> FieldNames() const;

  protected:
    explicit TUniDataSet(TUniConnection* connection);
    // What the connection calls before its session goes: close, and drop prepared statements.
    virtual void ReleaseSession() { Close(); }
    // Takes over an open result and reads its first block.
    void OpenCursor(std::unique_ptr<TDalCursor> cursor);
    // Rows seen so far (the current one included).
    int64_t RowsSeen() const { return FRowsSeen; }

  private:
    friend class TUniField;
    friend class TUniConnection;
    const TDalValue& CurrentValue(int index) const;
    void FetchNextBlock();

    TUniConnection* FConnection = nullptr;
    std::unique_ptr<TDalCursor> FCursor;
    std::vector<std::unique_ptr<TUniField>> FFields;
    std::vector<TDalRow> FBlock;
    size_t FBlockCount = 0;  // rows held in FBlock
    size_t FBlockPos = 0;
    bool FCursorDone = false;
    bool FEof = true;
    bool FActive = false;
    int64_t FRecNo = 0;
    int64_t FRowsSeen = 0;
};
