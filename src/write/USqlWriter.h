#pragma once
// TSqlWriter: writes the statements of a load to an SQL script file instead of running them: one
// complete statement per row with the values as literals; Replace begins with the delete statement.
#include <memory>
#include <string>
#include <vector>

#include "write/UFileWriter.h"
#include "write/USqlTemplate.h"

class TDBTableStruct;
class TSqlCreator;

class TSqlWriter : public TFlatFileWriter {
  public:
    TSqlWriter();
    ~TSqlWriter() override;

    // The destination structure (not owned): the builder's structure and the written columns.
    void SetTableStruct(TDBTableStruct* tableStruct);
    TSqlCreator& Creator() { return *FCreator; }

    bool NeedsSourceSample() const override { return true; }
    void ReadSourceSample(const TSampleRows& rows) override;
    void InitBySourceTableStruct(TTableStruct& source) override;
    void CheckSetup() const override;
    void BeforeWork() override;
    void AfterWork() override;
    void BeginRecord() override;
    void SetValue(int index, const std::string& text) override;
    void SetNull(int index) override;
    void Write() override;
    int CommittedRows() const override { return FRowsWritten; }
    std::vector<std::string> TakeReportLines() override;
    std::string ClassName() const override { return "TSqlWriter"; }

  private:
    std::unique_ptr<TSqlCreator> FCreator;
    TDBTableStruct* FTableStruct = nullptr;
    TSqlTemplate FStatement;             // the statement of every row
    std::vector<std::string> FLiterals;  // the current row's literal of each column
    int FRowsWritten = 0;
};
