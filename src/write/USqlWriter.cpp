#include "write/USqlWriter.h"

#include "platform/os/UTextUtil.h"
#include "read/UTableStruct.h"
#include "write/USqlCreator.h"

TSqlWriter::TSqlWriter() : FCreator(std::make_unique<TSqlCreator>()) {}
TSqlWriter::~TSqlWriter() = default;

void TSqlWriter::SetTableStruct(TDBTableStruct* tableStruct) {
    FTableStruct = tableStruct;
    FCreator->SetTableStruct(tableStruct);
    FFieldNames = tableStruct->FieldNames;
}

void TSqlWriter::ReadSourceSample(const TSampleRows& rows) {
    FCreator->DetectDateFormatsFromSamples(rows);
}

void TSqlWriter::InitBySourceTableStruct(TTableStruct& source) {
    TFlatFileWriter::InitBySourceTableStruct(source);
    FCreator->SetNumericTypedColumns(source.FieldTypes);
}

void TSqlWriter::CheckSetup() const {
    if (!FTableStruct) throw EError("FieldNames is not init.");
    FCreator->CheckUpdateKey();
}

// The statement is built before the file is opened, so a load that cannot be written leaves an
// earlier script where it was.
void TSqlWriter::BeforeWork() {
    CheckSetup();
    FStatement = FCreator->BuildTemplate();
    FLiterals.assign(FTableStruct->FieldNames.size(), "null");
    FRowsWritten = 0;
    OpenFile();
    if (SameText(FTableStruct->LoadType, "replace")) WriteLine(FCreator->DeleteSql() + ";");
}

void TSqlWriter::AfterWork() {
    CloseFile();
}

void TSqlWriter::BeginRecord() {
    FLiterals.assign(FLiterals.size(), "null");
}

void TSqlWriter::SetValue(int index, const std::string& text) {
    FLiterals.at(index) = FCreator->ValueLiteral(index, text);
}

void TSqlWriter::SetNull(int index) {
    FLiterals.at(index) = "null";
}

void TSqlWriter::Write() {
    WriteLine(FStatement.Fill(FLiterals) + ";");
    ++FRowsWritten;
}

std::vector<std::string> TSqlWriter::TakeReportLines() {
    return FCreator->TakeReportLines();
}
