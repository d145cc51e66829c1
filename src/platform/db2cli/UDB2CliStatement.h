#pragma once
// A prepared statement of the DB2 provider with typed parameter binds, and the forward-only cursor
// over its result (also used to read catalog results).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dal/UDalProvider.h"
#include "platform/db2cli/UDB2CliHandle.h"
#include "platform/db2cli/UDB2CliParam.h"
#include "platform/db2cli/UDB2CliParamArray.h"

// How one result column is read with SQLGetData.
enum class TDB2CliRead { Integer, Double, Decimal, Date, Time, Timestamp, Text, WideText, Bytes };

struct TDB2CliColumn {
    TDalFieldDesc Desc;
    TDB2CliRead Read = TDB2CliRead::Text;
};

// The field type and reading of a column of SQL type `sqlType`; `unicode` reads all text as UTF-16.
TDB2CliColumn DescribeCliColumn(SQLSMALLINT sqlType, bool unicode);

class TDB2CliColumnArrays;

class TDB2CliCursor : public TDalCursor {
  public:
    // Reads the open result of `stmt`, which the cursor borrows and closes when destroyed.
    TDB2CliCursor(std::shared_ptr<TDB2CliLink> link, SQLHANDLE stmt, SQLSMALLINT columnCount);
    ~TDB2CliCursor() override;

    const std::vector<TDalFieldDesc>& Fields() const override { return FFields; }
    size_t FetchBlock(std::vector<TDalRow>& rows, size_t maxRows) override;

  private:
    void ReadColumn(SQLUSMALLINT column, TDB2CliRead read, TDalValue& value);
    // Reads a character or binary value in chunks; false for NULL.
    bool ReadLong(SQLUSMALLINT column, SQLSMALLINT cType, size_t terminator, std::string& out);
    template <class T>
    bool ReadFixed(SQLUSMALLINT column, SQLSMALLINT cType, T& out);

    std::shared_ptr<TDB2CliLink> FLink;
    const TDB2CliApi& FApi;
    SQLHANDLE FStmt;
    std::vector<TDalFieldDesc> FFields;
    std::vector<TDB2CliRead> FReads;
    std::vector<char> FChunk;
    std::string FScratch;
    bool FDone = false;
    // Blocks of rows per fetch where every column has a bounded width (decided at the first fetch).
    std::unique_ptr<TDB2CliColumnArrays> FArrays;
    bool FBlocks = false;
};

class TDB2CliStatement : public TDalStatement {
  public:
    TDB2CliStatement(std::shared_ptr<TDB2CliLink> link, TDB2CliHandle stmt);
    ~TDB2CliStatement() override;

    void Prepare(const std::string& sql) override;
    std::unique_ptr<TDalCursor> Execute(const std::vector<const TDalParam*>& params) override;
    int64_t RowsAffected() const override;
    // Array input: every marker bound as one array, one SQLExecute for all sets.
    std::vector<std::optional<EUniError>> ExecuteSets(
        const std::vector<std::vector<const TDalParam*>>& sets) override;

  private:
    void Bind(SQLUSMALLINT marker, const TDalParam& param, TDB2CliParamBuffer& buffer);
    // The errors of the sets whose status is SQL_PARAM_ERROR, from their diagnostic records.
    std::vector<std::optional<EUniError>> SetErrors(SQLRETURN rc, const std::vector<SQLUSMALLINT>& status);
    void CheckAlive() const;

    std::shared_ptr<TDB2CliLink> FLink;
    const TDB2CliApi& FApi;
    TDB2CliHandle FStmt;
    SQLSMALLINT FColumnCount = 0;
    bool FPrepared = false;
    bool FNoData = false;
    std::vector<TDB2CliParamBuffer> FParams;
    std::vector<TDB2CliParamArray> FArrays;  // kept between blocks, so that each keeps its room
};
