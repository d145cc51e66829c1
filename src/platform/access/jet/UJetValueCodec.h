#pragma once
// Conversion between values and the bytes a column stores. Internal to the Jet layer.
#include <optional>
#include <string>

#include "platform/access/jet/UJetTableDef.h"

// The stored bytes of a value for a column; no value for NULL. Memo and OLE give the whole long
// value (UCS-2 text or the bytes), which the caller places inline or on long value pages.
std::optional<TJetBytes> EncodeValue(const TJetColumn& column, const TJetValue& value);
TJetValue DecodeValue(const TJetColumn& column, const std::optional<TJetBytes>& stored);
// A stored value (a long value already loaded, a calculated one unwrapped) as the reader gives
// it; Jet3 text goes through its code page. Fails naming the column when the bytes are fewer than
// the type needs.
void DecodeField(const TJetColumn& column, const std::uint8_t* data, std::size_t size, TJetCodePage* codePage,
                 TJetField& field);

// A decimal number with '.' in any locale; false when the text is not one.
bool ParseDouble(const std::string& text, double& value);

// Access day numbers: days since 1899-12-30, the time as the fraction (towards zero before 1900).
double JetDateFromText(const std::string& text);
// The day number of a date and time, to the second.
double JetDateTimeToDays(const TJetDateTime& value);
// Days of the month in the proleptic Gregorian calendar; a day past them is no date (no rollover).
int JetDaysInMonth(int year, int month);
std::string JetDateToText(double days);
// The date and time of a day number, to the millisecond; false outside the years 100 to 9999.
bool JetDaysToDateTime(double days, TJetDateTime& out);
