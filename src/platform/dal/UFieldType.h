#pragma once
// TFieldType: the data access layer's column data types, and the five tests that sort them.
#include <string>

enum class TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftWideString,
    ftLargeint,
    ftOraBlob,
    ftOraClob,
    ftTimeStamp,
    ftFMTBcd,
    ftLongWord,
    ftWideMemo,
    ftShortint,
    ftByte,
    ftExtended,
    ftTimeStampOffset,
    ftSingle
};

bool IsBinaryLobType(TFieldType t);
bool IsTextLobType(TFieldType t);
bool IsLobType(TFieldType t);
bool IsDateTimeType(TFieldType t);
bool IsNumericType(TFieldType t);

// "ftString" for ftString; "ftUnknown" for values outside the enumeration.
std::string FieldTypeName(TFieldType t);
// The value named "ftString" etc.; ftUnknown for an unknown name.
TFieldType FieldTypeByName(const std::string& name);
