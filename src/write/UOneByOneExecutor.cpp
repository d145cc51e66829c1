#include "write/UOneByOneExecutor.h"

#include <charconv>

#include "base/ULogger.h"
#include "platform/dal/UUniQuery.h"
#include "platform/os/UTextUtil.h"
#include "read/UTableStruct.h"
#include "write/USqlCreator.h"

namespace {

bool IsNullWord(std::string_view trimmed) {
    return trimmed.empty() || trimmed == "-" || trimmed == "--" || SameText(trimmed, "N/A");
}

bool IsIntegerKind(TFieldType t) {
    using F = TFieldType;
    return t == F::ftSmallint || t == F::ftInteger || t == F::ftWord || t == F::ftAutoInc ||
           t == F::ftLargeint;
}

bool IsExactDecimalKind(TFieldType t) {
    return t == TFieldType::ftCurrency || t == TFieldType::ftBCD || t == TFieldType::ftFMTBcd;
}

int64_t ToInteger(const std::string& number, const std::string& text) {
    int64_t value = 0;
    const char* begin = number.data() + (number[0] == '+' ? 1 : 0);
    const auto [end, error] = std::from_chars(begin, number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size())
        throw EError("'" + text + "' is not a valid integer value");
    return value;
}

double ToDouble(const std::string& number) {
    double value = 0;
    const char* begin = number.data() + (number[0] == '+' ? 1 : 0);
    std::from_chars(begin, number.data() + number.size(), value);
    return value;
}

// number: the plain number text gives; text: the value as it came, for the error.
void BindNumber(TUniParam& param, TFieldType type, const std::string& number, const std::string& text) {
    if (IsIntegerKind(type))
        param.SetAsInteger(ToInteger(number, text));
    else if (IsExactDecimalKind(type))
        param.SetAsDecimal(number);
    else
        param.SetAsFloat(ToDouble(number));
}

}  // namespace

TOneByOneExecutor::TColumn TOneByOneExecutor::DescribeColumn(int i) {
    TColumn column;
    column.Param = &FQuery->ParamByName(FCreator->ParamName(i));
    column.Type = FCreator->FieldType(i);
    column.Name = &FCreator->TableStruct()->FieldNames.at(i);
    const TNameValueList& nullIfs = FCreator->TableStruct()->FieldNullIfs;
    if (nullIfs.Contains(*column.Name)) column.NullIf = nullIfs.Value(*column.Name);
    const TFieldType t = column.Type;
    if (IsLobType(t))
        column.Class = TValueClass::Lob;
    else if (IsIntegerKind(t) || IsExactDecimalKind(t) || t == TFieldType::ftFloat)
        column.Class = TValueClass::Number;
    else if (t == TFieldType::ftBoolean)
        column.Class = TValueClass::Boolean;
    else if (IsDateTimeType(t))
        column.Class = TValueClass::Date;
    return column;
}

void TOneByOneExecutor::PrepareStatement() {
    if (FQuery->Prepared()) FQuery->UnPrepare();
    FQuery->ParamCheck = true;
    FQuery->SetSQL(FCreator->BuildStatement());
    try {
        if (!FCreator->HasLobColumns()) FQuery->Prepare();
        FColumns.clear();
        for (int i = 0; i < static_cast<int>(FCreator->ParamNames().size()); ++i)
            FColumns.push_back(DescribeColumn(i));
    } catch (const std::exception& e) {
        throw EError(FQuery->SQL() + "\r\n" + e.what());
    }
}

void TOneByOneExecutor::Begin() {
    FDateTrace.clear();
    FUseUnicode = StrToBoolDef(FQuery->Connection()->SpecificOptions["UseUnicode"], false);
    FCountUnmatched = SameText(FCreator->TableStruct()->LoadType, "update");
    PrepareStatement();
    StartWork();
}

void TOneByOneExecutor::End() {
    FDateTrace.clear();
    FinishWork();
    if (!FCreator->HasLobColumns()) FQuery->UnPrepare();
}

void TOneByOneExecutor::SetLob(TUniParam& param, TFieldType type, const std::string& text) {
    if (FUseUnicode && IsTextLobType(type)) {
        param.SetAsWideString(text);
        param.DataType = TFieldType::ftWideMemo;
    } else if (IsTextLobType(type)) {
        param.SetAsString(text);
    } else if (type == TFieldType::ftVarBytes) {
        param.SetAsString(text);
    } else {
        param.SetAsBytes(text);
    }
}

// Integers bound as 64-bit integers, exact decimals as decimal text, floats as doubles; the text
// goes through the column's number format first.
void TOneByOneExecutor::SetNumber(TUniParam& param, TFieldType type, int column, const std::string& text) {
    // Most numbers come as they are to be written: every check below would leave them so.
    if (FCreator->TakesAsWritten(column, text)) {
        BindNumber(param, type, text, text);
        return;
    }
    const std::string_view trimmed = TrimView(text);
    if (IsNullWord(trimmed)) return;
    // The copy is made only for a value with blanks around it.
    BindNumber(param, type,
               FCreator->ParseNumber(column, trimmed.size() == text.size() ? text : std::string(trimmed)),
               text);
}

bool TOneByOneExecutor::IsNullText(const TColumn& column, const std::string& text) {
    if (column.NullIf && SameText(*column.NullIf, text)) return true;
    // A text column keeps the words as they are: its NULLs come as NULL.
    const bool holdsText = column.Class == TValueClass::Text || column.Class == TValueClass::Lob;
    return !holdsText && (text == "null" || text == "(null)");
}

void TOneByOneExecutor::SetValue(int row, int column, const std::string& text) {
    PrepareValue(column, text, FValue);
    SetPrepared(row, column, text, FValue);
}

void TOneByOneExecutor::SetNull(int row, int column) {
    PrepareNull(column, FValue);
    SetPrepared(row, column, "", FValue);
}

void TOneByOneExecutor::PrepareNull(int column, TPreparedValue& value) {
    TUniParam& param = value.Param;
    param.Clear();
    param.DataType = FColumns.at(column).Type;
    value.NullLikeDate = false;
}

void TOneByOneExecutor::PrepareValue(int column, const std::string& text, TPreparedValue& value) {
    const TColumn& c = FColumns.at(column);
    TUniParam& param = value.Param;
    PrepareNull(column, value);
    try {
        if (IsNullText(c, text)) return;
        switch (c.Class) {
            case TValueClass::Lob:
                SetLob(param, c.Type, text);
                break;
            case TValueClass::Number:
                SetNumber(param, c.Type, column, text);
                break;
            case TValueClass::Boolean:
                if (!text.empty() && !SameText(text, "N/A"))
                    param.SetAsInteger(TSqlCreator::ParseBoolean(text) ? 1 : 0);
                break;
            case TValueClass::Date:
                value.NullLikeDate = TSqlCreator::IsNullLikeDate(TrimView(text));
                if (!TSqlCreator::IsNullLike(text))
                    param.SetAsString(FCreator->ParseDateValue(*c.Name, text));
                break;
            case TValueClass::Text:
                if (FUseUnicode)
                    param.SetAsWideString(text);
                else
                    param.SetAsString(text);
                break;
        }
    } catch (const std::exception& e) {
        throw EError("TOneByOneExecutor.SetValue " + *c.Name + "\r\n" + e.what());
    }
}

void TOneByOneExecutor::NoteValue(int row, int column, const std::string& text, const TPreparedValue& value) {
    const TColumn& c = FColumns.at(column);
    if (column == 0) FDateTrace.clear();  // a row whose values failed left its dates behind
    if (c.Class == TValueClass::Date && row <= 20 && !value.Param.IsNull())
        FDateTrace += *c.Name + "=>\"" + text + "\"    ";  // logged for the first rows only
}

void TOneByOneExecutor::LogDates(int row, const std::string& dates) {
    if (row <= 20 && !dates.empty()) TLog::GetLogger().Error("In TUniDBWriter.Write, All Date: " + dates);
}

void TOneByOneExecutor::SetPrepared(int row, int column, const std::string& text,
                                    const TPreparedValue& value) {
    NoteValue(row, column, text, value);
    if (value.NullLikeDate) FCreator->NoteNullLikeDate();
    const TColumn& c = FColumns.at(column);
    c.Param->DataType = value.Param.DataType;
    c.Param->Value = value.Param.Value;
}

void TOneByOneExecutor::ExecuteRow(int row) {
    FRowIndex = row;
    CheckNotAborted();
    try {
        FQuery->Execute();
    } catch (const std::exception& e) {
        LogDates(FRowIndex, FDateTrace);
        FDateTrace.clear();
        Fail(FQuery->SQL(), e);
    }
    FDateTrace.clear();
    if (FCountUnmatched && FQuery->RowsAffected() == 0) NoteUnmatched();
    RowDone(row);
}
