#pragma once
// What the independent readers see in a file: mdbtools (its command-line tools and libmdb's
// index walk) and the JavaScript reader mdb-reader run through node.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Rows of mdb-export: NULL as "NULL", dates as "yyyy-mm-dd hh:nn:ss", binary as hex.
std::vector<std::vector<std::string>> MdbExport(const std::string& file, const std::string& table);
std::vector<std::string> MdbTables(const std::string& file, bool withSystem = false);
// Every Access file of the fixtures but the encrypted one, relative to the fixture folder.
std::vector<std::string> AccessFixtureFiles();
// Columns of the table that Access computes from an expression (their "Expression" property, as
// mdb-prop lists it).
std::vector<std::string> CalculatedColumns(const std::string& file, const std::string& table);

// Values of `column` in the order the index's pages list the rows, walked by libmdb. libmdb maps a
// logical index to the real one of the same position: it cannot map one after relationship indexes.
std::vector<std::string> IndexOrder(const std::string& file, const std::string& table,
                                    const std::string& index, const std::string& column);

struct TMdbReaderTable {
    std::vector<std::string> Columns;  // "name:type"
    std::vector<std::vector<std::string>> Rows;
    std::vector<std::vector<bool>> Nulls;  // by row and column: NULL, not a text "NULL"
};
// mdb-reader prints NULL as "NULL", dates in UTC as "yyyy-mm-dd hh:nn:ss", binary as hex and
// truth values as 1 and 0.
struct TMdbReaderDump {
    std::string Password;
    std::map<std::string, TMdbReaderTable> Tables;
};
// Why mdb-reader cannot run here (node or the pinned package missing); empty when it can.
std::string MdbReaderMissing();
// Ends the calling test as skipped, saying why, when mdb-reader cannot run here.
#define SKIP_WITHOUT_MDB_READER()                                                           \
    if (const std::string mdbReaderMissing = MdbReaderMissing(); !mdbReaderMissing.empty()) \
    GTEST_SKIP() << mdbReaderMissing
// Fails when mdb-reader cannot run or cannot read the file.
TMdbReaderDump MdbReaderDump(const std::string& file, const std::string& password = "");

// One text form for a value of a column of mdb-reader's type, whichever reader gave it: floats and
// doubles by their digits, decimals without redundant zeros, dates to the second, GUIDs in upper
// case; "<NULL>" stays.
std::string CanonicalValue(const std::string& type, const std::string& text);
// A decimal text without its redundant signs and zeros.
std::string PlainDecimal(std::string text);
// A double with the digits that tell it apart ("%.17g").
std::string DoubleText(double value);
// Access keeps a date before 1899-12-30 as negative days plus a positive fraction of a day for its
// time; mdb-reader reads the number as one negative count of days. This undoes that reading of its
// "yyyy-mm-dd hh:mm:ss" text.
std::string AccessDateFromMdbReader(const std::string& text);
