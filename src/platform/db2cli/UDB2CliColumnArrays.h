#pragma once
// The result columns of a cursor bound as arrays, so that one SQLFetch brings a block of rows
// (SQL_ATTR_ROW_ARRAY_SIZE): one round trip per block to a server across a network. Every column
// needs a bounded width: large objects and very wide columns are read row by row instead.
#include <vector>

#include "platform/dal/UDalTypes.h"
#include "platform/db2cli/UDB2CliApi.h"

// How one result column is read (UDB2CliStatement.h).
enum class TDB2CliRead;

class TDB2CliColumnArrays {
  public:
    // Columns read as `reads`, of the sizes SQLDescribeCol gave.
    TDB2CliColumnArrays(const std::vector<TDB2CliRead>& reads, const std::vector<SQLULEN>& sizes);
    // Whether arrays can hold every column.
    bool Usable() const { return FUsable; }
    // Fetches the next block of at most `rows` rows into the arrays (bound again when the count
    // changes); the number fetched, 0 at the end.
    size_t Fetch(const TDB2CliApi& api, SQLHANDLE stmt, size_t rows);
    // The value of `column` in row `row` of the block.
    void Read(size_t row, size_t column, TDalValue& value) const;
    // Leaves the statement as it was for one row per fetch.
    static void Release(const TDB2CliApi& api, SQLHANDLE stmt);

  private:
    struct TArray {
        TDB2CliRead Read;
        SQLSMALLINT CType;
        size_t Width;  // bytes of one value
        std::vector<char> Data;
        std::vector<SQLLEN> Indicators;
    };
    void Bind(const TDB2CliApi& api, SQLHANDLE stmt, size_t rows);

    std::vector<TArray> FArrays;
    bool FUsable = true;
    size_t FRows = 0;  // the rows the arrays are bound for
    SQLULEN FFetched = 0;
};
