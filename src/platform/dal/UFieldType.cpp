#include "platform/dal/UFieldType.h"

#include <array>

namespace {

using enum TFieldType;

constexpr std::array<const char*, 32> Names{
    "ftUnknown",         "ftString",     "ftSmallint", "ftInteger",  "ftWord",    "ftBoolean",
    "ftFloat",           "ftCurrency",   "ftBCD",      "ftDate",     "ftTime",    "ftDateTime",
    "ftBytes",           "ftVarBytes",   "ftAutoInc",  "ftBlob",     "ftMemo",    "ftGraphic",
    "ftFmtMemo",         "ftWideString", "ftLargeint", "ftOraBlob",  "ftOraClob", "ftTimeStamp",
    "ftFMTBcd",          "ftLongWord",   "ftWideMemo", "ftShortint", "ftByte",    "ftExtended",
    "ftTimeStampOffset", "ftSingle"};

}  // namespace

bool IsBinaryLobType(TFieldType t) {
    return t == ftVarBytes || t == ftBlob || t == ftGraphic || t == ftOraBlob;
}

bool IsTextLobType(TFieldType t) {
    return t == ftMemo || t == ftFmtMemo || t == ftOraClob || t == ftWideMemo;
}

bool IsLobType(TFieldType t) {
    return IsBinaryLobType(t) || IsTextLobType(t);
}

bool IsDateTimeType(TFieldType t) {
    return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp || t == ftTimeStampOffset;
}

bool IsNumericType(TFieldType t) {
    switch (t) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftAutoInc:
        case ftLargeint:
        case ftShortint:
            return true;
        default:
            return false;
    }
}

std::string FieldTypeName(TFieldType t) {
    auto i = static_cast<size_t>(t);
    return i < Names.size() ? Names[i] : Names[0];
}

TFieldType FieldTypeByName(const std::string& name) {
    for (size_t i = 0; i < Names.size(); ++i)
        if (name == Names[i]) return static_cast<TFieldType>(i);
    return ftUnknown;
}
