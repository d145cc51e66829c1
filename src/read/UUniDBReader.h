#pragma once
// TUniDBReader: the database reader over the data access layer. Rows are fetched forward-only in
// blocks, so memory stays flat whatever the row count.
#include <memory>
#include <string>

#include "read/UDataReader.h"

class TDBHelper;
class TUniConnection;
class TUniField;
class TUniQuery;
class TUniScript;

class TUniDBReader : public TDBReader {
  public:
    TUniDBReader();
    ~TUniDBReader() override;

    void Open() override;
    void Close() override;
    // A table source reads only its first n rows; a query is opened whole.
    void OpenFirst(int n) override;
    void GotoIndex(int index) override;
    bool HasNext() override;
    void Next() override;
    std::string FieldName(int i) const override;
    std::string Value(int i) const override;
    bool IsNull(int i) const override;
    std::string FilteredValue(int i) const override;
    bool FilteredIsValue() const override { return LobUnload == nullptr; }
    TUniConnection* Connection() const override { return FConnection; }
    // Rows per block, for the preview and for Open.
    void SetFetchRows(int n) override;
    int FetchRows() const override { return FFetchRows; }
    std::string ClassName() const override { return "TUniDBReader"; }

    // Sets TotalRows: the result's record count, else a count statement; -1 when both fail.
    virtual void CountTotalRows();
    // Binds the reader and creates the dialect helper of the connection's kind.
    virtual void SetConnection(TUniConnection* connection);

  protected:
    TUniQuery& Query() const { return *FQuery; }
    // Counts beyond the integer range are kept at its maximum.
    void SetTotalRowCount(int64_t count);
    // The text of a field of the current row as the row loop gets it.
    std::string FieldText(const TUniField& field) const;

  private:
    void RenewQuery();
    void FillFieldNames();
    // One warning per attachment column: only the names of its files are read.
    void WarnOfAttachments();
    void RunCountStatement();
    std::string UnloadLob(const TUniField& field) const;

    TUniConnection* FConnection = nullptr;
    std::unique_ptr<TUniQuery> FQuery;
    std::unique_ptr<TUniScript> FScript;
    std::unique_ptr<TDBHelper> FHelper;
    int FFetchRows = 50;
    bool FWarnedPastCount = false;
    bool FWarnedOfAttachments = false;  // once per reader, however often it opens
};
