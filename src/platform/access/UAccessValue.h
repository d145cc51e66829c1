#pragma once
// Access values in the data access layer's forms: day numbers as dates, and the files inside
// attachments. The Jet layer decodes the stored bytes.
#include <string>

#include "platform/dal/UDalTypes.h"

// An Access date: days since 1899-12-30 in the integer part; the fraction is the time of day, also
// for negative days (-1.25 is 1899-12-29 06:00). To the millisecond. false when out of range.
bool AccessDateToDateTime(double days, TDalDateTime& out);
// The inverse (to the second), for date literals and DateSerial.
double DateTimeToAccessDate(const TDalDateTime& value);

// The file inside an attachment's stored data: a flag (1: deflated), the length of what follows
// unpacked, then a header (its length, a version, the extension's length and the extension in
// UTF-16) before the file's bytes. Fails with an EUniError when the data is not of this form.
std::string AttachmentFileContents(const std::string& stored);
