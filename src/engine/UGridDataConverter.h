#pragma once
// TGridDataConverter: the row loop bound to a configured item's reader, writer and bad file.
#include <string>

#include "engine/UIterativeConverter.h"

class TConvertItem;
class TDataReader;
class TDataWriter;
class TBadFileCreator;

class TGridDataConverter : public TIterativeConverter {
public:
    // The item is set by the executor before each run; not owned.
    void SetConvertItem(TConvertItem* item) { FItem = item; }
    TConvertItem* ConvertItem() const { return FItem; }

protected:
    void Init() override;
    void StartConvert() override;
    void EndConvert() override;
    void Finalize() override;
    void AbortConvert() override;
    bool HasNext() override;
    void Next() override;
    void ConvertOneRecord() override;
    void CalcTotalRows() override;
    int RecordIndex() override;

private:
    bool OwnsWriterStart() const;
    bool OwnsWriterEnd() const;
    void HandleReadFailure(const std::string& message);
    void HandleSetValueFailure(int column, const std::string& value, const std::string& message);
    void HandleWriteFailure(const std::string& message);

    TConvertItem* FItem = nullptr;
    int FFieldCount = 0;
    TDataReader* FDataReader = nullptr;
    TDataWriter* FDataWriter = nullptr;
    TBadFileCreator* FBadFileCreator = nullptr;
    bool FWorkOpen = false;  // BeforeWork ran and neither AfterWork nor the rollback yet
};
