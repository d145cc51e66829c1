#pragma once
// TNumberFormatParser: classifies a source value written as a number (decimal comma, trailing
// minus, dollar amount, yes/no word, hexadecimal, NumberInt(...)) and turns it into plain decimal text.
#include <string>

enum TNumberFormat {
    nfUndefined,
    nfNethedland,
    nfBoolean,
    nfHex,
    nfDollar,
    nfNumberInt,
    nfNumberLong,
    nfNormal,
};

// The enumeration name as the log shows it ("nfNethedland").
std::string NumberFormatName(TNumberFormat format);

class TNumberFormatParser {
  public:
    // Takes the decimal separator of the current locale settings.
    TNumberFormatParser();

    char DecimalSeparator;

    TNumberFormat DetectNumberFormat(const std::string& text) const;
    // Mode "DB" gives text to read back with the locale's separator; any other mode gives SQL text.
    std::string ConvertNumber(const std::string& text, TNumberFormat format, const std::string& mode) const;

  private:
    bool IsDecimalCommaNumber(const std::string& text) const;
    std::string SqlConvert(const std::string& text, TNumberFormat format) const;
    std::string DBConvert(const std::string& text, TNumberFormat format) const;
};
