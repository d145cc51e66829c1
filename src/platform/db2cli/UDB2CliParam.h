#pragma once
// The buffers behind one "?" marker and how a parameter value is laid out in them for
// SQLBindParameter: the C type from the value, the SQL type from the value and the field type.
#include <string>

#include "platform/dal/UDalTypes.h"
#include "platform/db2cli/UDB2CliApi.h"

// The arguments of one SQLBindParameter call.
struct TDB2CliBindShape {
    SQLSMALLINT CType = SQL_C_CHAR, SqlType = SQL_VARCHAR;
    SQLULEN ColumnSize = 0;
    SQLSMALLINT Digits = 0;
    SQLPOINTER Data = nullptr;
    SQLLEN BufferLength = 0;
};

// A marker is bound again only when its shape changed, so a prepared statement executed many
// times binds once; the buffers therefore keep their addresses between executions.
class TDB2CliParamBuffer {
  public:
    // Copies the value into the buffers, sets Indicator and returns the shape to bind.
    TDB2CliBindShape Load(const TDalParam& param);
    // True when the marker is bound with this shape already. Varying lengths only grow, so values
    // of changing length do not force a new bind each time.
    bool IsBoundAs(TDB2CliBindShape& shape) const;
    void SetBound(const TDB2CliBindShape& shape);

    SQLLEN Indicator = 0;

  private:
    TDB2CliBindShape DateTimeShape(const TDalDateTime& d, TFieldType type);
    TDB2CliBindShape TextShape(const std::string& text, TFieldType type);

    TDB2CliBindShape FBound;
    bool FIsBound = false;
    int64_t FInt = 0;
    double FDouble = 0;
    std::string FBytes;
    std::u16string FWide;
    SQL_TIMESTAMP_STRUCT FTimestamp{};
    SQL_DATE_STRUCT FDate{};
    SQL_TIME_STRUCT FTime{};
};
