/*
 * Holds the column description of one side of a conversion and fills it in two ways.
 * TDBTableStruct runs a statement and reads names and types from its fields, while the detection
 * methods classify sample rows by column position. Those positions are indices into FieldNames, so
 * the names must be set first and the samples must share their order. The owned date parser is
 * replaced when the database kind changes.
 */
#include "read/UTableStruct.h"

#include <charconv>
#include <cmath>
#include <functional>

#include "base/ULogger.h"
#include "db/UDBObjectFactory.h"
#include "platform/dal/UUniQuery.h"
#include "platform/os/ULocaleSettings.h"
#include "platform/os/UTextUtil.h"

namespace {

// The position of a name in the list, compared without regard to case; -1 when absent.
int IndexOfName(const std::vector<std::string>& names, const std::string& name) {
    for (size_t i = 0; i < names.size(); ++i)
        if (SameText(names[i], name)) return static_cast<int>(i);
    return -1;
}

// Fails with "<prefix>" + name + " FieldIndex: i >  Source Column Count: n - 1" when the samples
// have no column at index.
void CheckSampleColumn(const TSampleRows& rows, const std::string& prefix, const std::string& name,
                       int index) {
    // The first row sets the column count; callers return on empty samples before this, because
    // front() needs a row.
    int count = static_cast<int>(rows.front().size());
    // An index of -1 from IndexOfName fails here as well, the same way a short sample row does.
    if (index >= 0 && index <= count - 1) return;
    throw EError(prefix + name + " FieldIndex: " + std::to_string(index) + " > " +
                 " Source Column Count: " + std::to_string(count) + " - 1");
}

// Rejects the parser's failure text, any Excel form and the two six-digit forms; the comparison is
// in upper case, so "Cannot detect" is rejected too.
bool IsDetectedDate(const std::string& rawFormat) {
    std::string f = UpperCase(rawFormat);
    return f != "CANNOT DETECT" && f.find("EXCEL") == std::string::npos && f != "YYYYMM" && f != "YYMMDD";
}

// True when some value was examined and every examined value passes; empty texts and "N/A" are
// skipped.
bool AllSamples(const TSampleRows& rows, size_t column, const std::function<bool(const std::string&)>& test) {
    // A column missing from the first row fails outright; later rows that are too short are only
    // skipped.
    if (rows.empty() || column >= rows.front().size()) return false;
    bool examined = false;
    for (const auto& row : rows) {
        if (column >= row.size()) continue;
        const std::string& value = row[column];
        // Example: the samples "", "N/A" and "12" test only "12", while the samples "" and "n/a"
        // test nothing and give false.
        if (value.empty() || SameText(value, "N/A")) continue;
        if (!test(value)) return false;
        examined = true;
    }
    return examined;
}

// The whole text must parse. A leading '+' is dropped because from_chars rejects it, an end
// pointer short of last rejects trailing text, and a text of only "+" fails on first != last.
template <class T>
bool ReadsAs(const std::string& text, T& out) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    auto result = std::from_chars(first, last, out);
    return result.ec == std::errc() && result.ptr == last && first != last;
}

// [sign] digits [. digits] or [sign] . digits, then an optional exponent.
bool IsDecimalSyntax(const std::string& text) {
    size_t i = 0, n = text.size();
    auto digits = [&] {
        size_t start = i;
        while (i < n && text[i] >= '0' && text[i] <= '9') ++i;
        return i - start;
    };
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t whole = digits();
    size_t fraction = 0;
    if (i < n && text[i] == '.') {
        ++i;
        fraction = digits();
    }
    // A lone sign or point has no digits: "-.5" and "5." pass, "." does not.
    if (whole + fraction == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    return i == n;
}

size_t CharacterCount(const std::string& text) {
    size_t count = 0;
    // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so a two-byte "é" counts
    // once.
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
}

}  // namespace

bool IsNumericSample(const TSampleRows& rows, size_t column) {
    return AllSamples(rows, column, IsDecimalSyntax);
}

bool IsIntegerSample(const TSampleRows& rows, size_t column) {
    return AllSamples(rows, column, [](const std::string& v) {
        // The value must fit a 32-bit signed int, so "2147483648" fails here and the column falls
        // through to the float test.
        int32_t n = 0;
        return ReadsAs(v, n);
    });
}

bool IsFloatSample(const TSampleRows& rows, size_t column) {
    char separator = FormatSettings().DecimalSeparator;
    return AllSamples(rows, column, [separator](const std::string& v) {
        int64_t n = 0;
        // 64-bit integers pass at once, so whole numbers too large for the integer test still
        // count as floats.
        if (ReadsAs(v, n)) return true;
        // With a comma separator, a '.' is rejected before the replacement: "1.5" fails in a comma
        // locale, while "1,5" becomes "1.5" and passes.
        if (separator != '.' && v.find('.') != std::string::npos) return false;
        std::string plain = ReplaceAll(v, std::string(1, separator), ".");
        double d = 0;
        // from_chars accepts "inf" and "nan", and isfinite turns both away; values out of range
        // already fail in ReadsAs.
        return ReadsAs(plain, d) && std::isfinite(d);
    });
}

bool IsLongTextSample(const TSampleRows& rows, size_t column) {
    if (rows.empty() || column >= rows.front().size()) return false;
    for (const auto& row : rows)
        if (column < row.size() && CharacterCount(row[column]) >= 256) return true;
    return false;
}

// ---- TTableStruct ----

TTableStruct::TTableStruct() : FDateParser(std::make_unique<TDateFormatParser>()) {}

TTableStruct::~TTableStruct() = default;

void TTableStruct::Clear() {
    DateFormats = {};
    FieldNullIfs = {};
    SampleNumericColumns.clear();
    AllFieldNames.clear();
    FieldDBTypes = {};
    FieldTypes.clear();
    FieldNames.clear();
    SchemaName.clear();
    TableName.clear();
    LoadType = "Replace";
    UpdateKey.clear();
}

void TTableStruct::SetDBType(const std::string& kind) {
    if (kind == DBType) return;
    // DBType is set only after the new parser is in place, so a failing factory call leaves both
    // unchanged. A reference taken from DateParser before the change no longer points to a live
    // parser.
    FDateParser = kind.empty() ? std::make_unique<TDateFormatParser>()
                               : TDBConvertObjectFactory::CreateDateFormatParser(kind);
    DBType = kind;
}

void TTableStruct::AddFieldType(const std::string& name, TFieldType type) {
    if (!FieldTypes.emplace(name, type).second)
        throw EError("The field name " + name + " occurs more than once; give the fields distinct names");
}

TFieldType TTableStruct::FieldType(const std::string& name) const {
    auto it = FieldTypes.find(name);
    return it == FieldTypes.end() ? TFieldType::ftUnknown : it->second;
}

TNameValueList TTableStruct::FieldTypeNames() const {
    TNameValueList names;
    for (const std::string& name : FieldNames) names.SetValue(name, FieldTypeName(FieldType(name)));
    return names;
}

bool TTableStruct::IsDateField(const std::string& name) const {
    return IsDateTimeType(FieldType(name));
}

bool TTableStruct::NeedsAutoDetect() const {
    for (const auto& [name, format] : DateFormats.Entries())
        if (LowerCase(format) == "auto detect") return true;
    return false;
}

void TTableStruct::DetectAutoDetectFormats(const TSampleRows& rows) {
    // Returns early without formats or samples; the empty check also guards rows.front() in
    // CheckSampleColumn.
    if (DateFormats.Count() == 0 || rows.empty()) return;
    const TNameValueList formats = DateFormats;  // entries change below
    for (const auto& [name, format] : formats.Entries()) {
        if (LowerCase(format) != "auto detect") continue;
        // The column index is the name's position in FieldNames, matched without regard to case.
        int index = IndexOfName(FieldNames, name);
        CheckSampleColumn(rows, "TTableStruct.ReadSourceSample, FieldName: ", name, index);
        // Stores the parser's result unfiltered, unlike DetectForSqlFile, which drops the formats
        // IsDetectedDate rejects.
        DateFormats.SetValue(name, FDateParser->DetectFromSamples(rows, static_cast<size_t>(index)));
    }
}

void TTableStruct::DetectForSqlFile(const TSampleRows& rows) {
    if (rows.empty()) return;
    DateFormats = {};
    SampleNumericColumns.clear();
    for (size_t index = 0; index < FieldNames.size(); ++index) {
        const std::string& name = FieldNames[index];
        CheckSampleColumn(rows, "TTableStruct.ReadSourceSampleForToFile, FieldName: ", name,
                          static_cast<int>(index));
        std::string format = FDateParser->DetectFromSamplesRaw(rows, index);
        // A column is either a date or numeric, never both: the numeric test runs only when no
        // date form was found.
        if (IsDetectedDate(format))
            DateFormats.SetValue(name, FDateParser->ToDisplayFormat(format));
        else if (IsNumericSample(rows, index))
            SampleNumericColumns.push_back(name);
    }
}

void TTableStruct::DetectFieldTypes(const TSampleRows& rows) {
    FieldTypes.clear();
    for (const std::string& name : FieldNames) FieldTypes[name] = TFieldType::ftString;
    if (rows.empty()) return;
    for (size_t index = 0; index < FieldNames.size(); ++index) {
        const std::string& name = FieldNames[index];
        CheckSampleColumn(rows, "TTableStruct.ReadSourceSampleForFieldTypes, FieldName: ", name,
                          static_cast<int>(index));
        TFieldType& type = FieldTypes[name];
        std::string format = FDateParser->DetectFromSamplesRaw(rows, index);
        // Order matters: a long value wins over a date form, a date form over a number, and an
        // integer over a float. A column that passes none of the tests keeps ftString.
        if (IsLongTextSample(rows, index))
            type = TFieldType::ftMemo;
        else if (IsDetectedDate(format))
            type = ContainsText(FDateParser->ToDisplayFormat(format), "ff") ? TFieldType::ftTimeStamp
                                                                            : TFieldType::ftDateTime;
        else if (IsIntegerSample(rows, index))
            type = TFieldType::ftInteger;
        else if (IsFloatSample(rows, index))
            type = TFieldType::ftFloat;
    }
}

// ---- TDBTableStruct ----

void TDBTableStruct::SetFactory(TDBObjectFactory* factory) {
    // The factory must be set before FillStruct or FillStructBySql, which reach the dictionary and
    // the connection through it.
    FFactory = factory;
    SetDBType(factory->GetDBType());
}

void TDBTableStruct::FillStruct() {
    TLogger& log = TLog::GetLogger();
    TDBDictionary& dictionary = FFactory->GetDictionary();
    log.Info("TDBTableStruct.FillStruct, DBType: " + DBType);
    FieldDBTypes = dictionary.GetDBFieldTypes(SchemaName, TableName);
    log.Info("TDBTableStruct.FillStruct, GetFieldDBTypes: " + SchemaName + "." + TableName);
    // Adding "where 1=0" to the select-all text returns the columns without any row.
    std::string statement = dictionary.GetSelectAllSql(SchemaName, TableName) + " where 1=0";
    FetchFieldNamesAndTypes(statement);
    log.Info("TDBTableStruct.FillStruct, FetchFieldNamesAndTypes: " + statement);
}

void TDBTableStruct::FillStructBySql(const std::string& statement) {
    FetchFieldNamesAndTypes(statement);
}

void TDBTableStruct::FetchFieldNamesAndTypes(const std::string& statement) {
    AllFieldNames.clear();
    FieldNames.clear();
    FieldTypes.clear();
    TUniQuery query(&FFactory->GetConnection());
    query.QueryRecCount = false;
    query.UniDirectional = true;
    query.FetchRows = 1;
    query.SetSQL(statement);
    query.Open();
    for (int i = 0; i < query.FieldCount(); ++i) {
        const TUniField& field = query.Fields(i);
        AddFieldType(field.FieldName(), field.DataType());
        AllFieldNames.push_back(field.FieldName());
        FieldNames.push_back(field.FieldName());
    }
}
