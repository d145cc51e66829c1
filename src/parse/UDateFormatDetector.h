#pragma once
// TDateFormatDetector: the ordered table of date format names and their patterns. The first
// pattern that matches a value names its format; the order settles ambiguous values.
#include <memory>
#include <string>
#include <vector>

#include "parse/UPcreRegex.h"

// A group pattern of the table and the token that says which date part it captures.
struct TRegexPiece {
    const char* Pattern;
    const char* Token;
};

// The group patterns that carry date parts ("(\d{4})" is "YEAR_4_REG"), in token order.
const std::vector<TRegexPiece>& DateRegexPieces();

class TDateFormatDetector {
  public:
    struct TRow {
        std::string FormatName;
        std::unique_ptr<TPcreRegex> Regex;
    };

    TDateFormatDetector();

    // The format name of the value, or "Cannot Detect".
    std::string Detect(const std::string& value) const;
    const std::vector<TRow>& Rows() const { return FRows; }

  private:
    std::vector<TRow> FRows;
};
