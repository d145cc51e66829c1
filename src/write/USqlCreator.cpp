#include "write/USqlCreator.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "base/ULogger.h"
#include "db/UDBObjectFactory.h"
#include "platform/os/UTextUtil.h"

namespace {

bool IsDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, name); });
}

std::string Join(const std::vector<std::string>& parts, const std::string& separator) {
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i) text += (i ? separator : "") + parts[i];
    return text;
}

// One pair of enclosing single or double quotes removed.
std::string Unquoted(const std::string& text) {
    if (text.size() >= 2 && (text.front() == '\'' || text.front() == '"') && text.back() == text.front())
        return text.substr(1, text.size() - 2);
    return text;
}

// A whole part written with thousands separators: one to three digits, then groups of three.
bool IsGrouped(std::string_view whole, char group) {
    std::vector<std::string> parts = SplitString(whole, group);
    if (parts[0].size() > 3 || !IsDigits(parts[0])) return false;
    return std::all_of(parts.begin() + 1, parts.end(),
                       [](const std::string& p) { return p.size() == 3 && IsDigits(p); });
}

// The separators of a value agree with the number format of its column: the grouping character
// stands only between groups of three digits of the whole part ("12,5" is no number of a column
// whose values are written 1,234).
bool SeparatorsAgree(std::string text, TNumberFormat format) {
    char group = ',', point = '.';
    if (format == nfNethedland) {
        std::swap(group, point);
        if (EndsWith(text, "-")) text.pop_back();
    } else if (format == nfDollar) {
        text = text.substr(text.find('$') + 1);
    } else if (format != nfNormal) {
        return true;
    }
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.erase(0, 1);
    if (text.find(group) == std::string::npos) return true;
    const size_t p = text.find(point);
    if (p != std::string::npos && text.find_first_of(std::string{group, point}, p + 1) != std::string::npos)
        return false;
    return IsGrouped(std::string_view(text).substr(0, p), group);
}

// [sign] digits [. digits] [exponent], with at least one digit before the exponent.
bool IsPlainNumber(std::string_view s) {
    size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
    size_t digits = 0;
    bool point = false;
    for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
        if (s[i] == '.' && !point)
            point = true;
        else if (s[i] >= '0' && s[i] <= '9')
            ++digits;
        else
            return false;
    }
    if (digits == 0) return false;
    if (i == s.size()) return true;
    std::string_view exponent = s.substr(i + 1);
    if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+')) exponent.remove_prefix(1);
    return IsDigits(exponent);
}

// The numeric kinds, and exact decimals (the DB2 provider's DECIMAL), whose texts are numbers.
bool IsNumberType(TFieldType t) {
    return IsNumericType(t) || t == TFieldType::ftFMTBcd;
}

const char* const NullLikeDates[] = {"1899-12-31",          "1899-12-31 00:00:00",   "1900-01-01",
                                     "1900-01-01 00:00:00", "0000-00-00 00:00:00.0", "00-00-0000",
                                     "0/0/0 0:0:0.0"};

}  // namespace

TSqlCreator::TSqlCreator() = default;
TSqlCreator::~TSqlCreator() = default;

void TSqlCreator::SetTableStruct(TTableStruct* tableStruct) {
    FTableStruct = tableStruct;
    FHelper = TDBObjectFactory::CreateDBHelper(tableStruct->DBType);
}

// Markers are numbered by position: a column name may hold any character and may differ from another
// only in letter case, neither of which a marker may carry.
void TSqlCreator::BuildParamNames() {
    FParamNames.clear();
    for (size_t i = 0; i < Columns().size(); ++i) FParamNames.push_back("p" + std::to_string(i + 1));
}

void TSqlCreator::ClassifyColumns() {
    FDateColumns.clear();
    FNumericColumns.clear();
    FLobColumns.clear();
    if (FTableStruct->FieldTypes.empty()) {
        for (const auto& [name, format] : FTableStruct->DateFormats.Entries()) FDateColumns.push_back(name);
        FNumericColumns =
            FNumericTypedColumns.empty() ? FTableStruct->SampleNumericColumns : FNumericTypedColumns;
        return;
    }
    for (const std::string& column : Columns()) {
        const TFieldType type = FTableStruct->FieldType(column);
        if (IsDateTimeType(type))
            FDateColumns.push_back(column);
        else if (IsNumberType(type))
            FNumericColumns.push_back(column);
        else if (IsLobType(type))
            FLobColumns.push_back(column);
    }
}

namespace {

// The n of a format's "FFn": the digits of second fractions it reads; 0 without one.
int FractionDigits(const std::string& databaseFormat) {
    size_t at = UpperCase(databaseFormat).find("FF");
    if (at == std::string::npos) return 0;
    int digits = 0;
    for (size_t k = at + 2;
         k < databaseFormat.size() && std::isdigit(static_cast<unsigned char>(databaseFormat[k])); ++k)
        digits = digits * 10 + (databaseFormat[k] - '0');
    return digits;
}

}  // namespace

void TSqlCreator::DateExpr(int i, std::string& head, std::string& tail) const {
    head.clear();
    tail.clear();
    if (!FHelper->NeedStringToDateFunction()) return;
    const std::string& name = Columns()[i];
    const std::string d = FTableStruct->DateParser().ToDatabaseFormat(FTableStruct->DateFormats.Value(name));
    if (Trim(d).empty() || SameText(d, "auto detect")) return;
    const std::string function = FHelper->GetStringToDateFunction(FieldType(i));
    head = function + "(";
    tail = ",'" + FHelper->EscapeString(d) + "'";
    // TIMESTAMP_FORMAT keeps six digits of fraction unless told more.
    if (const int digits = FractionDigits(d); SameText(function, "TIMESTAMP_FORMAT") && digits > 6)
        tail += "," + std::to_string(digits);
    tail += ")";
}

void TSqlCreator::BuildValueExprs() {
    const size_t n = Columns().size();
    FValueExprs.assign(n, "");
    FExprHeads.assign(n, "");
    FExprTails.assign(n, "");
    for (size_t i = 0; i < n; ++i) {
        const std::string& name = Columns()[i];
        const std::string& p = FParamNames[i];
        const std::string dbType = FTableStruct->FieldDBTypes.Value(name);
        if (dbType.empty())
            FValueExprs[i] = ":" + p;
        else if (IsLobColumn(name))
            FValueExprs[i] = FHelper->GetUpdateParam(p, dbType);
        else if (IsDateColumn(name)) {
            DateExpr(static_cast<int>(i), FExprHeads[i], FExprTails[i]);
            FValueExprs[i] = FExprHeads[i] + ":" + p + FExprTails[i];
        } else
            FValueExprs[i] = FHelper->GetInsertParam(p, dbType);
    }
}

void TSqlCreator::Prepare() {
    BuildParamNames();
    ClassifyColumns();
    FNumberFormats.assign(Columns().size(), nfUndefined);
    FLastNumbers.assign(Columns().size(), {});
    BuildValueExprs();
}

std::string TSqlCreator::QualifiedTable() const {
    return FHelper->GetQualifiedName(FTableStruct->SchemaName, FTableStruct->TableName);
}

std::vector<int> TSqlCreator::KeyColumns() const {
    std::vector<int> keys;
    for (const std::string& part : SplitString(FTableStruct->UpdateKey, ',')) {
        const auto column = std::find_if(Columns().begin(), Columns().end(),
                                         [&](const std::string& c) { return SameText(c, Trim(part)); });
        if (column != Columns().end()) keys.push_back(static_cast<int>(column - Columns().begin()));
    }
    return keys;
}

void TSqlCreator::CheckKey(bool forUpdate) const {
    const std::string& key = FTableStruct->UpdateKey;
    const std::string quoted = "Update key \"" + key + "\"";
    if (Trim(key).empty()) throw EError("The load type " + FTableStruct->LoadType + " needs an update key");
    for (const std::string& part : SplitString(key, ','))
        if (!Contains(Columns(), Trim(part)))
            throw EError(quoted + " names no written column (\"" + Trim(part) + "\")");
    if (forUpdate && KeyColumns().size() >= Columns().size())
        throw EError(quoted + " leaves no column to update");
}

void TSqlCreator::CheckUpdateKey() const {
    const std::string loadType = LowerCase(FTableStruct->LoadType);
    if (loadType == "update" || loadType == "upsert") CheckKey(loadType == "update");
}

std::string TSqlCreator::InsertText(const std::vector<std::string>& values) const {
    return "insert into " + QualifiedTable() + " (" + FHelper->QuoteNameList(Columns()) + ") \r\n  values (" +
           Join(values, ",") + ") ";
}

std::string TSqlCreator::UpdateText(const std::vector<std::string>& values) const {
    const std::vector<int> keys = KeyColumns();
    std::vector<std::string> assignments, conditions;
    for (size_t i = 0; i < Columns().size(); ++i) {
        const bool isKey = std::find(keys.begin(), keys.end(), static_cast<int>(i)) != keys.end();
        (isKey ? conditions : assignments).push_back(FHelper->QuoteName(Columns()[i]) + "=" + values[i]);
    }
    return "update " + QualifiedTable() + " set " + Join(assignments, ",") + "\r\nwhere " +
           Join(conditions, " and ") + " ";
}

std::string TSqlCreator::UpsertText(const std::vector<std::string>& values) const {
    std::vector<std::string> keyNames;
    for (int k : KeyColumns()) keyNames.push_back(Columns()[k]);
    return FHelper->GetUpsertSql(FTableStruct->SchemaName, FTableStruct->TableName, values, Columns(),
                                 Join(keyNames, ","));
}

std::string TSqlCreator::StatementText(const std::vector<std::string>& values) const {
    const std::string loadType = LowerCase(FTableStruct->LoadType);
    CheckUpdateKey();
    if (loadType == "update") return UpdateText(values);
    if (loadType == "upsert") return UpsertText(values);
    return InsertText(values);
}

std::vector<std::string> TSqlCreator::SlotMarks() const {
    std::vector<std::string> marks;
    for (size_t i = 0; i < Columns().size(); ++i)
        marks.push_back(TSqlTemplate::SlotMark(static_cast<int>(i)));
    return marks;
}

std::string TSqlCreator::BuildStatement() {
    Prepare();
    return StatementText(FValueExprs);
}

TSqlTemplate TSqlCreator::BuildTemplate() {
    Prepare();
    return TSqlTemplate::Parse(StatementText(SlotMarks()));
}

TSqlTemplate TSqlCreator::UpdateTemplate() const {
    CheckKey(true);
    return TSqlTemplate::Parse(UpdateText(SlotMarks()));
}

TSqlTemplate TSqlCreator::InsertTemplate() const {
    return TSqlTemplate::Parse(InsertText(SlotMarks()));
}

std::string TSqlCreator::InsertSql() const {
    return InsertText(FValueExprs);
}

std::string TSqlCreator::InsertParamSql() {
    Prepare();
    std::vector<std::string> markers;
    for (const std::string& p : FParamNames) markers.push_back(":" + p);
    return InsertText(markers);
}

std::string TSqlCreator::UpdateSql() const {
    CheckKey(true);
    return UpdateText(FValueExprs);
}

TFieldType TSqlCreator::FieldType(int i) const {
    return FTableStruct->FieldType(Columns().at(i));
}
bool TSqlCreator::IsDateColumn(const std::string& name) const {
    return Contains(FDateColumns, name);
}
bool TSqlCreator::IsNumericColumn(const std::string& name) const {
    return Contains(FNumericColumns, name);
}
bool TSqlCreator::IsLobColumn(const std::string& name) const {
    return Contains(FLobColumns, name);
}

bool TSqlCreator::IsNullLikeDate(std::string_view text) {
    return std::any_of(std::begin(NullLikeDates), std::end(NullLikeDates),
                       [&](const char* d) { return text == d; });
}

bool TSqlCreator::IsNullLike(const std::string& text) {
    return text.empty() || text == "null" || SameText(text, "N/A") || IsNullLikeDate(text);
}

bool TSqlCreator::TakesDateAsNull(const std::string& text) {
    if (IsNullLikeDate(TrimView(text))) NoteNullLikeDate();
    return IsNullLike(text);
}

std::vector<std::string> TSqlCreator::TakeReportLines() {
    std::vector<std::string> lines;
    if (FNullLikeDates > 0)
        lines.push_back(std::to_string(FNullLikeDates) +
                        " date values written as NULL (1899-12-31, 1900-01-01 or a zero date)");
    FNullLikeDates = 0;
    return lines;
}

bool TSqlCreator::MatchesNullIf(const std::string& name, const std::string& text) const {
    return FTableStruct->FieldNullIfs.Contains(name) &&
           SameText(FTableStruct->FieldNullIfs.Value(name), text);
}

bool TSqlCreator::ParseBoolean(const std::string& text) {
    const std::string t = LowerCase(Trim(text));
    if (t == "true" || t == "yes" || t == "y" || t == "t" || t == "是") return true;
    if (t == "false" || t == "no" || t == "n" || t == "f" || t == "否") return false;
    const std::string digits = !t.empty() && (t[0] == '-' || t[0] == '+') ? t.substr(1) : t;
    if (IsDigits(digits)) return digits.find_first_not_of('0') != std::string::npos;
    throw EError("'" + text + "' is not a valid boolean value");
}

bool TSqlCreator::TakesAsWritten(int i, std::string_view text) const {
    return FNumberFormats.at(i) == nfNormal && IsPlainNumber(text);
}

std::string TSqlCreator::ParseNumber(int i, const std::string& text) {
    // Most values are plain numbers already, which every conversion below leaves as they are.
    if (TakesAsWritten(i, text)) return text;
    // Columns of other formats often repeat a few values (a yes/no column into numbers).
    TConvertedNumbers& last = FLastNumbers.at(i);
    for (const TConvertedNumber& known : last.Entries)
        if (known.Valid && known.Text == text) return known.Number;
    std::string number = ConvertNumber(i, text);
    TConvertedNumber& entry = last.Entries[last.Next];
    last.Next = (last.Next + 1) % last.Entries.size();
    entry.Valid = true;
    entry.Text = text;
    entry.Number = number;
    return number;
}

std::string TSqlCreator::ConvertNumber(int i, const std::string& text) {
    std::string value = Unquoted(Trim(text));
    const bool accounting = value.size() >= 2 && value.front() == '(' && value.back() == ')';
    if (accounting) value = Trim(value.substr(1, value.size() - 2));
    TNumberFormat& format = FNumberFormats.at(i);
    if (format == nfUndefined) {
        format = FNumberParser.DetectNumberFormat(value);
        TLog::GetLogger().Debug("In TSqlCreator.ParseNumber, " + Columns()[i] + " => " +
                                NumberFormatName(format));
    }
    const auto invalid = [&] {
        return EError("'" + text + "' is not a valid number for the column " + Columns()[i] + " (" +
                      NumberFormatName(format) + ")");
    };
    if (!SeparatorsAgree(value, format)) throw invalid();
    std::string number = FNumberParser.ConvertNumber(value, format, "SQL");
    if (format == nfDollar) number = ReplaceAll(number, ",", "");
    if (!IsPlainNumber(number) || (accounting && (number[0] == '-' || number[0] == '+'))) throw invalid();
    return accounting ? "-" + number : number;
}

std::string TSqlCreator::ParseDateValue(const std::string& name, const std::string& text) {
    return FTableStruct->DateParser().ParseDateText(text, FTableStruct->DateFormats.Value(name));
}

std::string TSqlCreator::ValueLiteral(int i, const std::string& value) {
    const std::string& name = Columns().at(i);
    if (MatchesNullIf(name, value)) return "null";
    const std::string r = LowerCase(Trim(value));
    if (IsDateColumn(name)) {
        if (TakesDateAsNull(r)) return "null";
        return FExprHeads[i] + "'" + FHelper->EscapeString(ParseDateValue(name, value)) + "'" + FExprTails[i];
    }
    if (FieldType(i) == TFieldType::ftBoolean) return r.empty() ? "null" : (ParseBoolean(value) ? "1" : "0");
    if (IsNumericColumn(name)) {
        static const char* const nullWords[] = {"null", "n/a", "na", "nan", "-", "--", ""};
        if (std::find(std::begin(nullWords), std::end(nullWords), r) != std::end(nullWords)) return "null";
        return ParseNumber(i, value);
    }
    return "'" + FHelper->EscapeString(value) + "'";
}

void TSqlCreator::SetNumericTypedColumns(const TFieldTypeMap& types) {
    FNumericTypedColumns.clear();
    for (const auto& [name, type] : types)
        if (IsNumberType(type)) FNumericTypedColumns.push_back(name);
}

void TSqlCreator::DetectDateFormatsFromSamples(const TSampleRows& rows) {
    FTableStruct->DetectForSqlFile(rows);
    FDateColumns.clear();
    for (const auto& [name, format] : FTableStruct->DateFormats.Entries()) FDateColumns.push_back(name);
}
