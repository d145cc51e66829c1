#pragma once
// TTxtWriter: a delimited text file, one line per row, values quoted (inner quotes doubled) and
// line breaks inside values replaced.
#include <string>

#include "write/UFileWriter.h"

class TTxtWriter : public TFlatFileWriter {
  public:
    void BeforeWork() override;
    void AfterWork() override;
    void BeginRecord() override { FLine.clear(); }
    void SetValue(int index, const std::string& text) override;
    // Nothing between the delimiters: an empty text is a pair of quotes.
    void SetNull(int index) override;
    void Write() override;
    std::string ClassName() const override { return "TTxtWriter"; }

    void SetDelimiter(const std::string& delimiter) { FDelimiter = delimiter; }
    void SetQuote(char quote) { FQuote = std::string(1, quote); }
    void SetWithHeader(bool withHeader) { FWithHeader = withHeader; }

  private:
    std::string Escape(const std::string& text) const;
    void AppendDelimiter(int index);

    std::string FLine;
    std::string FDelimiter = ",";
    std::string FQuote = "\"";
    bool FWithHeader = false;
};
