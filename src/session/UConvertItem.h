#pragma once
// TConvertItem: the one conversion item of a session, configured for one item at a time; it turns
// the configured options into the ready reader and writer the row loop drives.
#include <memory>

class TDataReader;
class TDataWriter;
class TBadFileCreator;
class TSourceOptions;
class TDestOptions;
class TConvertRowsSelectOptions;
class TConvertMiscOptions;

class TConvertItem {
  public:
    TConvertItem();
    ~TConvertItem();
    TConvertItem(const TConvertItem&) = delete;
    TConvertItem& operator=(const TConvertItem&) = delete;

    // Points the item at the options of the configured item (none owned).
    void SetOptions(TSourceOptions* source, TDestOptions* dest, TConvertRowsSelectOptions* rows,
                    TConvertMiscOptions* misc);

    // Prepares source and destination, applies the row selection and hands the source's structure
    // and samples to the writer. Errors fail the item.
    void Prepare();
    // Once the reader is open: sets up the bad file and checks the writer takes every read column.
    void DoAfterDataReaderOpen();

    int ErrorsToAllow() const;
    // False when only the destination table is created ("Struct Only").
    bool NeedConvert() const;
    // One writer serves every item of a "Similar Tables To 1 Table" session: the row loop starts its
    // work for the first item only and ends it for the last only.
    bool ShareWriter() const;
    bool IsFirstItem() const;
    bool IsLastItem() const;

    TDataReader* DataReader() const { return FDataReader; }
    TDataWriter* DataWriter() const { return FDataWriter; }
    TBadFileCreator& BadFileCreator() { return *FBadFileCreator; }
    TSourceOptions* SourceOptions() const { return FSourceOptions; }
    TDestOptions* DestOptions() const { return FDestOptions; }

  private:
    void ConfigDataReaderWithConvertRowsSelectOptions();
    void LogDescriptions() const;

    TSourceOptions* FSourceOptions = nullptr;
    TDestOptions* FDestOptions = nullptr;
    TConvertRowsSelectOptions* FRowsOptions = nullptr;
    TConvertMiscOptions* FMiscOptions = nullptr;
    TDataReader* FDataReader = nullptr;  // owned by the source options or by FRowRange
    TDataWriter* FDataWriter = nullptr;  // owned by the destination options
    std::unique_ptr<TBadFileCreator> FBadFileCreator;
    // The row range over the source reader; lives until the next Prepare or the item's end.
    std::unique_ptr<TDataReader> FRowRange;
};
