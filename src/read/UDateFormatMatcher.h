#pragma once
// Date format matchers: whether a column takes a date format and which one the samples suggest,
// for the mapping pages and the destination options.
#include <string>
#include <vector>

#include "parse/UDateFormatParser.h"

class TDBTableStruct;

class TDateFormatMatcher {
  public:
    virtual ~TDateFormatMatcher() = default;
    virtual TDateFormatParser* Parser() { return nullptr; }
    virtual std::string DetectForColumn(size_t column, const TSampleRows& rows);
    virtual bool IsEnabled() const { return false; }
    virtual bool IsDateField(const std::string& /*name*/) const { return false; }

    // Empty unless enabled, a date field and a parser is given; else DetectForColumn.
    std::string SuggestFormat(const std::string& name, size_t column, const TSampleRows& rows);
    // The parser's display formats; empty without a parser.
    std::vector<std::string> FormatChoices();
};

// Date columns of a database table: those of a date or time type.
class TTableDateFormatMatcher : public TDateFormatMatcher {
  public:
    explicit TTableDateFormatMatcher(TDBTableStruct& tableStruct) : FTableStruct(tableStruct) {}
    TDateFormatParser* Parser() override;
    std::string DetectForColumn(size_t column, const TSampleRows& rows) override;
    bool IsEnabled() const override { return true; }
    bool IsDateField(const std::string& name) const override;

  private:
    TDBTableStruct& FTableStruct;
};
