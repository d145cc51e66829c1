#pragma once
// TDB2DateFormatParser: date values and formats for TIMESTAMP_FORMAT (upper-case format names with
// FFn fractions, zones, ISO separators and local designators taken out of the values).
#include "parse/UDateFormatParser.h"

class TDB2DateFormatParser : public TDateFormatParser {
  public:
    std::string ToDisplayFormat(const std::string& format) const override;
    std::string ToDatabaseFormat(const std::string& format) const override;

  protected:
    void NormalizeValue() override;

  private:
    void StripZoneBeforeYear();
};
