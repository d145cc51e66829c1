#pragma once
// DB2's delimited ASCII files (DEL), as EXPORT writes them and IMPORT and LOAD read them: one row a line,
// fields split by a comma, character strings in double quotes (a quote inside doubled), nothing between
// two delimiters for NULL, dates as yyyymmdd, times as hh.mm.ss, timestamps as yyyy-mm-dd-hh.mm.ss.nnnnnn,
// decimals with their sign and every digit of their precision, floating point as +d.dddddddddddddE+nnn.
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Db2Embed.h"

using TDelRow = std::vector<std::optional<std::string>>;

// How a column's values are written and read.
struct TDelColumn {
    enum class EKind { Number, Decimal, Float, Date, Time, Timestamp, Text } Kind = EKind::Text;
    int Precision = 0;
    int Scale = 0;
};

// The kind of a result column from its SQL type, length or precision, and scale.
TDelColumn DelColumn(SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits);

// The delimiters and forms the MODIFIED BY clause of a command chooses.
class TDelFormat {
  public:
    // coldelX, chardelX (X a character or 0xJJ), nochardel, datesiso; throws std::runtime_error with
    // DB2's message for any other.
    void AddModifier(const std::string& modifier);
    char ColumnDelimiter() const { return FColumnDelimiter; }
    char CharDelimiter() const { return FCharDelimiter; }
    bool CharDelimited() const { return FCharDelimited; }
    bool DatesIso() const { return FDatesIso; }

  private:
    char FColumnDelimiter = ',';
    char FCharDelimiter = '"';
    bool FCharDelimited = true;
    bool FDatesIso = false;
};

class TDelWriter {
  public:
    TDelWriter(std::ostream& out, const TDelFormat& format, std::vector<TDelColumn> columns);
    // `row` holds the engine's text of each value.
    void Write(const TDelRow& row);

  private:
    std::ostream& FOut;
    TDelFormat FFormat;
    std::vector<TDelColumn> FColumns;
    std::string Field(const std::string& value, const TDelColumn& column) const;
    std::string Delimited(const std::string& text) const;
};

class TDelReader {
  public:
    TDelReader(std::istream& in, const TDelFormat& format) : FIn(in), FFormat(format) {}
    // The fields of the next row; false at the end of the file.
    bool Next(TDelRow& fields);

  private:
    std::istream& FIn;
    TDelFormat FFormat;
    std::optional<std::string> Field(bool& rowEnds);
    std::string DelimitedString();
};

// A field read from a DEL file in the form the engine takes for a column of that kind.
std::optional<std::string> DelValueForColumn(const std::optional<std::string>& field,
                                             const TDelColumn& column);
