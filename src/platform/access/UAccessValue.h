#pragma once
// Decoding of Access column values from their raw bytes (the row image libmdb cracks out).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/dal/UDalTypes.h"

// An Access date: days since 1899-12-30 in the integer part; the fraction is the time of day, also
// for negative days (-1.25 is 1899-12-29 06:00). Rounded to the second. false when out of range.
bool AccessDateToDateTime(double days, TDalDateTime& out);
// Date/Time Extended: "<19 digits of days since 0001-01-01>:<19 digits of 100 ns units since
// midnight>:<digits of precision>" in ASCII. Fraction in nanoseconds; false when malformed or past 9999.
bool ExtendedDateToDateTime(const unsigned char* raw, size_t len, TDalDateTime& out);
// The inverse, for date literals and DateSerial.
double DateTimeToAccessDate(const TDalDateTime& value);
// Days from 0001-01-01 style conversions shared with the SQL functions.
int64_t DaysFromCivil(int year, int month, int day);
void CivilFromDays(int64_t days, int& year, int& month, int& day);

// Currency: a signed 64-bit count of ten-thousandths, as exact text ("-12.3456" -> "-12.3456",
// trailing zeros kept to four places as Access shows them).
std::string MoneyToText(const unsigned char* raw);
// Decimal: sign byte (0x80 negative) and a 96/128-bit magnitude in four little-endian 32-bit words,
// most significant first; scale digits after the point.
std::string NumericToText(const unsigned char* raw, int scale);
// A decimal as Windows keeps it in a calculated value: 2 reserved bytes, scale, sign (0x80
// negative), then a 96-bit magnitude as a high 32-bit word and a low 64-bit word, little-endian.
// The caller checks the scale (at most 28).
std::string OleDecimalToText(const unsigned char* raw);
// A Replication ID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
std::string GuidToText(const unsigned char* raw);
// UTF-16LE (Jet4/ACE text, also the compressed form that starts with FF FE) to UTF-8, into out
// (its room is reused).
void JetUnicodeToUtf8(const unsigned char* raw, size_t len, std::string& out);
// UTF-16LE code units to UTF-8; lone surrogates become U+FFFD.
void AppendUtf16ToUtf8(const unsigned char* raw, size_t units, std::string& out);

// The file inside an attachment's stored data: a flag (1: deflated), the length of what follows
// unpacked, then a header (its length, a version, the extension's length and the extension in
// UTF-16) before the file's bytes. Fails with an EUniError when the data is not of this form.
std::string AttachmentFileContents(const std::string& stored);
