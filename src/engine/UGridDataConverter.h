#pragma once
// TGridDataConverter: the row loop bound to a configured item's reader, writer and bad file.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/UIterativeConverter.h"

class TConvertItem;
class TDataReader;
class TDataWriter;
class TBadFileCreator;
class TRowSource;
struct TSourceRow;

class TGridDataConverter : public TIterativeConverter {
  public:
    TGridDataConverter();
    ~TGridDataConverter() override;

    // The item is set by the executor before each run; not owned.
    void SetConvertItem(TConvertItem* item) { FItem = item; }
    TConvertItem* ConvertItem() const { return FItem; }
    // After a failed item: its rows that are in the destination (committed before the failure, or
    // kept in a shared load that later items commit); nothing when the writer cannot tell. Negative
    // when the rollback also took rows that earlier items of a shared load had written.
    std::optional<int> KeptRows() const { return FKeptRows; }
    // After an item whose loop began: "Source rows: N; read: R; rejected: E" (N is "unknown" when
    // the source could not count its rows); empty otherwise.
    std::string SourceRowsLine();

  protected:
    void Init() override;
    void StartConvert() override;
    void EndConvert() override;
    void ReportSkippedSource();
    void Finalize() override;
    void AbortConvert() override;
    bool HasNext() override;
    void Next() override;
    void ConvertOneRecord() override;
    void CalcTotalRows() override;
    int RecordIndex() override;

  private:
    bool StartsWork() const;
    bool EndsWork() const;
    // A load that takes every row or none (Replace) is undone when the item ends short of its source.
    bool LoadsAllOrNothing() const;
    // Fails the item when the loop did not see every row the source counted.
    void CheckRowsRead();
    // Rows are read ahead on a thread of their own unless both sides share one database engine or
    // the reader's values differ from what the bad file shows.
    std::unique_ptr<TRowSource> MakeRowSource() const;
    void FinishReading();
    // What the bad file and the failure report need of a row: its position and unfiltered values.
    struct TKeptRow {
        std::string Position;
        std::vector<std::string> Values;
        std::vector<char> Nulls;
    };
    // Fills `kept`, whose strings keep their room from an earlier row.
    void KeepRow(const TSourceRow& row, TKeptRow& kept);
    TKeptRow KeepRow(const TSourceRow& row);
    void WriteBadRow(const TKeptRow& row);
    void HandleReadFailure(const TSourceRow& row, const std::string& message);
    void HandleSetValueFailure(const TSourceRow& row, int column, const std::string& message);
    void HandleWriteFailure(const TKeptRow& row, const std::string& message);
    void Write(const TSourceRow& row);
    // A row the writer refused when it sent its block; false when the load stops at it.
    bool OnRefused(int heldIndex, const std::string& message);
    // Sends the rows the writer holds, so that their refusals come before anything said of later
    // rows; false when the load stopped at one of them.
    bool SendHeldRows();
    // The kept row of the writer's held row `index`, and room for the next one.
    TKeptRow& HeldRow(size_t index);
    TKeptRow& NextHeldRow();
    // Drops the kept rows the writer no longer holds (settled: stored or refused).
    void ForgetSettledRows();

    TConvertItem* FItem = nullptr;
    int FFieldCount = 0;
    TDataReader* FDataReader = nullptr;
    TDataWriter* FDataWriter = nullptr;
    TBadFileCreator* FBadFileCreator = nullptr;
    std::vector<std::string> FFieldNames;  // of the reader, taken before any row is read
    std::unique_ptr<TRowSource> FRows;     // from StartConvert; kept for RecordIndex until the next Init
    // The writer's work is open: BeforeWork ran, neither AfterWork nor AbortWork yet. Survives
    // between the items of a shared writer.
    bool FWorkOpen = false;
    // A shared writer's work was lost by an item's failure; the later items cannot join it.
    bool FSharedWorkLost = false;
    int FLoadWritten = 0;  // rows the earlier items of the writer's current work wrote
    std::optional<int> FKeptRows;
    int FSourceRows = -1;  // counted when the loop began; -1: unknown
    bool FLoopBegan = false;
    // The rows the writer holds, in order, as a ring: FHeldCount rows from FHeldFirst on; the others
    // are kept for their room.
    std::vector<TKeptRow> FHeld;
    size_t FHeldFirst = 0;
    size_t FHeldCount = 0;
};
