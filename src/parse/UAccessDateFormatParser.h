#pragma once
// TAccessDateFormatParser: reshapes date values of many source layouts into forms Access reads
// (year-month-day with "-", no zones, fractions or day names).
#include "parse/UDateFormatParser.h"

class TAccessDateFormatParser : public TDateFormatParser {
  public:
    TAccessDateFormatParser();
    std::string ToDisplayFormat(const std::string& format) const override;

  protected:
    void RegisterRewriteFormats() override;
    void RewriteValue() override;
    void NormalizeValue() override;

  private:
    void StripFraction();
    void StripDayName();

    TPcreRegex FFractionRegex;
    TPcreRegex FSecondsRegex;
};
