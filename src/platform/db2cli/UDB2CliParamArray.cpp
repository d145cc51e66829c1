#include "platform/db2cli/UDB2CliParamArray.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The bytes of one value: fixed-size C types have their size, the others their length.
size_t ValueBytes(const TDB2CliBindShape& shape) {
    switch (shape.CType) {
        case SQL_C_SBIGINT:
            return sizeof(SQLBIGINT);
        case SQL_C_DOUBLE:
            return sizeof(double);
        case SQL_C_TYPE_DATE:
            return sizeof(SQL_DATE_STRUCT);
        case SQL_C_TYPE_TIME:
            return sizeof(SQL_TIME_STRUCT);
        case SQL_C_TYPE_TIMESTAMP:
            return sizeof(SQL_TIMESTAMP_STRUCT);
        default:
            return static_cast<size_t>(shape.BufferLength);
    }
}

}  // namespace

bool TDB2CliParamArray::Load(const std::vector<std::vector<const TDalParam*>>& sets, size_t marker) {
    FStaged.clear();
    FLengths.clear();
    FIndicators.clear();
    bool typed = false;
    SQLULEN whole = 0;
    SQLSMALLINT scale = 0;
    for (const auto& set : sets) {
        TDB2CliBindShape shape = FBuffer.Load(*set.at(marker));
        FIndicators.push_back(FBuffer.Indicator);
        if (FBuffer.Indicator == SQL_NULL_DATA) {
            FLengths.push_back(0);
            continue;
        }
        if (!typed) {
            FShape = shape;
            typed = true;
        } else if (shape.CType != FShape.CType || shape.SqlType != FShape.SqlType) {
            return false;
        }
        // Room for the widest value: the most digits before the point and the most after it.
        whole = std::max<SQLULEN>(whole, shape.ColumnSize - static_cast<SQLULEN>(shape.Digits));
        scale = std::max(scale, shape.Digits);
        FLengths.push_back(ValueBytes(shape));
        FStaged.append(static_cast<const char*>(shape.Data), FLengths.back());
    }
    if (typed) {
        FShape.ColumnSize = whole + static_cast<SQLULEN>(scale);
        FShape.Digits = scale;
    } else {
        FShape = FBuffer.Load(*sets.front().at(marker));  // every value is NULL: the NULL's type
    }
    const size_t element = std::max<size_t>(1, *std::max_element(FLengths.begin(), FLengths.end()));
    FData.assign(sets.size() * element, 0);
    size_t from = 0;
    for (size_t r = 0; r < sets.size(); ++r) {
        std::memcpy(FData.data() + r * element, FStaged.data() + from, FLengths[r]);
        from += FLengths[r];
    }
    FShape.Data = FData.data();
    FShape.BufferLength = static_cast<SQLLEN>(element);
    return true;
}
