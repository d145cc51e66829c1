#include "session/UConvertItem.h"

#include "base/ULogger.h"
#include "platform/os/UErrors.h"
#include "read/UPartRowDataReader.h"
#include "session/UConvertRowsOptions.h"
#include "session/UDestOptions.h"
#include "session/USourceOptions.h"
#include "write/UBadFileCreator.h"
#include "write/UDataWriter.h"

namespace {

void Step(const std::string& name) {
    TLog::GetLogger("Global").Debug(name);
}

}  // namespace

TConvertItem::TConvertItem() : FBadFileCreator(std::make_unique<TBadFileCreator>()) {}

TConvertItem::~TConvertItem() = default;

void TConvertItem::SetOptions(TSourceOptions* source, TDestOptions* dest, TConvertRowsSelectOptions* rows,
                              TConvertMiscOptions* misc) {
    FSourceOptions = source;
    FDestOptions = dest;
    FRowsOptions = rows;
    FMiscOptions = misc;
}

void TConvertItem::Prepare() {
    // A part that cannot be meant is refused before anything is created, cleared or written.
    FRowsOptions->CheckPart();
    Step("SourceOptions.PrepareConvert");
    FSourceOptions->PrepareConvert();
    Step("SourceOptions.DataReader");
    FDataReader = FSourceOptions->DataReader();
    FRowRange.reset();
    if (!FDestOptions->ShareWriter || FDestOptions->IsFirstItem) {
        Step("DestOptions.PrepareConvert");
        FDestOptions->PrepareConvert();
        Step("DestOptions.DataWriter");
        FDataWriter = FDestOptions->DataWriter();
        FDataWriter->SetArraySize(FMiscOptions->ArraySize);
    }
    Step("ConfigDataReaderWithConvertRowsSelectOptions");
    ConfigDataReaderWithConvertRowsSelectOptions();
    Step("FDataWriter.InitBySourceTableStruct");
    FDataWriter->InitBySourceTableStruct(FSourceOptions->TableStruct());
    if (FDataWriter->NeedsSourceSample()) {
        Step("FDataWriter.ReadSourceSample");
        FDataWriter->ReadSourceSample(FSourceOptions->SampleRows);
    }
    FDataWriter->CheckSetup();
    LogDescriptions();
}

void TConvertItem::ConfigDataReaderWithConvertRowsSelectOptions() {
    if (!FRowsOptions->IsPart()) return;
    int skip = FRowsOptions->SkipRows;
    int total = FSourceOptions->CountRows();
    if (total > 0 && total <= skip)
        throw EError("Error: Skip rows (" + std::to_string(skip) + ") >= Total rows (" +
                     std::to_string(total) + ")");
    FRowRange = std::make_unique<TPartRowDataReader>(*FDataReader, FRowsOptions->LoadRows, skip + 1);
    FDataReader = FRowRange.get();
}

void TConvertItem::LogDescriptions() const {
    TLogger& log = TLog::GetLogger("Global");
    log.Debug(FSourceOptions->Describe());
    log.Debug(FDestOptions->Describe());
    log.Debug(FDataReader->Description());
    log.Debug(FDataWriter->Description());
}

void TConvertItem::DoAfterDataReaderOpen() {
    FBadFileCreator->Setup(*FDataReader);
    int read = FDataReader->FieldCount();
    int write = static_cast<int>(FDataWriter->FieldNames().size());
    if (write < read)
        throw EError(
            "ReadColumnCount: " + std::to_string(read) + " > WriteColumnCount: " + std::to_string(write) +
            ", SourceOptions.SelectedColumnCount: " + std::to_string(FSourceOptions->SelectedColumnCount()) +
            ", SourceOptions.OriginColumnCount: " + std::to_string(FSourceOptions->OriginColumnCount()) +
            ". ");
    // A destination column without a source column would get no value at all: refuse it too.
    if (write > read) {
        std::vector<std::string> names = FDataWriter->FieldNames();
        std::string unfed;
        for (int i = read; i < write; ++i) unfed += (unfed.empty() ? "" : ", ") + names[i];
        throw EError("ReadColumnCount: " + std::to_string(read) +
                     " < WriteColumnCount: " + std::to_string(write) +
                     ", no source column for the destination columns: " + unfed + ". ");
    }
}

int TConvertItem::ErrorsToAllow() const {
    return FMiscOptions->ErrorsToAllow;
}
bool TConvertItem::NeedConvert() const {
    return FDestOptions->ConvertsData();
}
bool TConvertItem::ShareWriter() const {
    return FDestOptions->ShareWriter;
}
bool TConvertItem::IsFirstItem() const {
    return FDestOptions->IsFirstItem;
}
bool TConvertItem::IsLastItem() const {
    return FDestOptions->IsLastItem;
}
