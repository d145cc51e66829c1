#pragma once
// Helpers of the reader tests: fixture passwords, and every row of a file as the reader gives it.
#include <map>
#include <string>
#include <vector>

#include "AccessReaders.h"
#include "platform/access/jet/UJetTypes.h"

class TJetReader;

// The database password of a fixture ("" for none).
std::string FixturePassword(const std::string& relative);
// A value in one text form: "<NULL>" for NULL, bytes in hexadecimal, dates as
// "yyyy-mm-dd hh:mm:ss.fffffffff".
std::string FieldText(const TJetField& value);
// Every table of the file (user tables and the hidden ones behind them) as rows of FieldText.
using TTableRows = std::vector<std::vector<std::string>>;
std::map<std::string, TTableRows> ReadAllTables(const std::string& file, const std::string& password);
// Every table of the reader, value by value, as mdb-reader dumped the same file, with its reading
// of dates before 1899-12-30 that have a time undone. Calculated columns, which it misreads, are
// not compared.
void ExpectReadsAsMdbReader(TJetReader& reader, const TMdbReaderDump& dump);
