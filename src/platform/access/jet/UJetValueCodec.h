#pragma once
// Conversion between writer values and the bytes a column stores. Internal to the Jet writer.
#include <optional>
#include <string>

#include "platform/access/jet/UJetTableDef.h"

// The stored bytes of a value for a column; no value for NULL. Memo and OLE give the whole long
// value (UCS-2 text or the bytes), which the caller places inline or on long value pages.
std::optional<TJetBytes> EncodeValue(const TJetColumn& column, const TJetValue& value);
TJetValue DecodeValue(const TJetColumn& column, const std::optional<TJetBytes>& stored);

// A decimal number with '.' in any locale; false when the text is not one.
bool ParseDouble(const std::string& text, double& value);

// Access day numbers: days since 1899-12-30, the time as the fraction (towards zero before 1900).
double JetDateFromText(const std::string& text);
// Days of the month in the proleptic Gregorian calendar; a day past them is no date (no rollover).
int JetDaysInMonth(int year, int month);
std::string JetDateToText(double days);
