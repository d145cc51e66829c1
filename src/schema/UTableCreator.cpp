#include "schema/UTableCreator.h"

#include <cstdint>
#include <cstdio>

#include "base/USettings.h"
#include "db/URttiUtil.h"
#include "platform/os/UTextUtil.h"

namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Length in characters of UTF-8 text.
size_t CharCount(const std::string& text) {
    size_t count = 0;
    for (char c : text)
        if (!IsContinuationByte(c)) ++count;
    return count;
}

// The first `count` characters of UTF-8 text.
std::string CutChars(const std::string& text, size_t count) {
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsContinuationByte(text[i])) continue;
        if (seen++ == count) return text.substr(0, i);
    }
    return text;
}

bool ContainsName(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& n : names)
        if (SameText(n, name)) return true;
    return false;
}

// The first bytes of UTF-8 text, at most `count`, never inside a character.
std::string CutBytes(const std::string& text, size_t count) {
    if (text.size() <= count) return text;
    while (count > 0 && IsContinuationByte(text[count])) --count;
    return text.substr(0, count);
}

std::string Joined(const std::vector<std::string>& parts, const std::string& separator) {
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i) text += (i ? separator : "") + parts[i];
    return text;
}

// Eight hex digits of the parts (FNV-1a).
std::string HashText(const std::vector<std::string>& parts) {
    uint32_t hash = 2166136261u;
    for (const std::string& part : parts)
        for (char c : part + '\x1f') hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    char text[9];
    std::snprintf(text, sizeof text, "%08X", hash);
    return text;
}

}  // namespace

TTableCreator::TTableCreator() = default;

TTableCreator::~TTableCreator() = default;

void TTableCreator::Init() {
    FillDataTypes();
    FillLongDataTypes();
    FQuoteChars = {"\"", "[", "]"};
    FInvalidChars = {"(", ")", "'", "#", "$"};
    FReplacedChars = {" ", "\t", "|", "/", ".", ",", ";", ":", "-", "+", "<br/>", "<br>"};
    FWideChars = {"\xEF\xBC\x88", "\xEF\xBC\x89"};  // full-width ( and )
    if (!::DefaultFieldType().empty()) FDefaultFieldType = ::DefaultFieldType();
    FHelper = CreateHelper();
}

std::string TTableCreator::GetTableName() const {
    return FHelper->GetQualifiedName(FTableInfo->Schema, FTableInfo->TableName);
}

std::string TTableCreator::CleanName(const std::string& name, int maxLength) const {
    std::string result = Trim(name);
    for (const std::string& c : FQuoteChars) result = ReplaceAll(result, c, "");
    for (const std::string& c : FInvalidChars) result = ReplaceAll(result, c, "");
    for (const std::string& c : FReplacedChars) result = ReplaceAll(result, c, "_");
    for (const std::string& c : FWideChars) result = ReplaceAll(result, c, "_");
    if (CharCount(result) > static_cast<size_t>(maxLength)) result = CutChars(result, maxLength);
    return NormalizeName(result);
}

std::string TTableCreator::CleanTableName(const std::string& name) const {
    return CleanName(name, GetMaxTableNameLength());
}

std::string TTableCreator::CleanFieldName(const std::string& name) const {
    return CleanName(name, GetMaxFieldNameLength());
}

std::string TTableCreator::CheckName(const std::string& name, const std::string& kind, int maxLength) const {
    if (CharCount(name) > static_cast<size_t>(maxLength))
        return kind + " Name length can not > " + std::to_string(maxLength) + ".";
    std::string found;
    for (const auto* list : {&FInvalidChars, &FReplacedChars})
        for (const std::string& c : *list)
            if (Contains(name, c)) found += c + " ";
    if (found.empty()) return "";
    return kind + " Name can not contain char \" " + found + " \".";
}

std::string TTableCreator::CheckTableName(const std::string& name) const {
    return CheckName(name, "Table", GetMaxTableNameLength());
}

std::string TTableCreator::CheckFieldName(const std::string& name) const {
    return CheckName(name, "Field", GetMaxFieldNameLength());
}

std::string TTableCreator::CheckIndexName(const std::string& name) const {
    return CheckName(name, "Index", GetMaxFieldNameLength());
}

std::string TTableCreator::DerivedName(const std::string& prefix, const std::string& table,
                                       const std::string& object) const {
    std::vector<std::string> parts = {prefix, table};
    if (!object.empty()) parts.push_back(object);
    std::string name = Joined(parts, "_");
    bool ambiguous = !object.empty() && (Contains(table, "_") || Contains(object, "_"));
    size_t limit = GetMaxKeyNameLength();
    if (!ambiguous && name.size() <= limit) return name;
    std::string suffix = "_" + HashText(parts);
    return CutBytes(name, limit - suffix.size()) + suffix;
}

void TTableCreator::Prepare() {
    FReport = TSchemaReport();
    PrepareFieldNames();
    PrepareCreateSql();
    PrepareIndexSqls();
}

void TTableCreator::PrepareFieldNames() {
    const size_t maxLength = GetMaxFieldNameLength();
    FFieldNames.clear();
    for (const std::string& fieldName : FTableInfo->FieldNames) {
        std::string name = CutChars(fieldName, maxLength);
        if (ContainsName(FFieldNames, name)) {
            if (CharCount(name) == maxLength) name = CutChars(name, maxLength - 2);
            int k = 2;
            while (ContainsName(FFieldNames, name + "_" + std::to_string(k))) ++k;
            name += "_" + std::to_string(k);
        }
        FFieldNames.push_back(name);
    }
}

std::vector<std::string> TTableCreator::UsedNames(const std::vector<std::string>& columns) const {
    std::vector<std::string> used;
    for (const std::string& column : columns)
        for (size_t i = 0; i < FTableInfo->FieldNames.size(); ++i)
            if (SameText(FTableInfo->FieldNames[i], column)) {
                used.push_back(FFieldNames[i]);
                break;
            }
    return used;
}

// The key's columns in key order, which need not be the columns' order.
std::vector<std::string> TTableCreator::KeyColumns() const {
    std::vector<std::string> columns;
    for (const auto& [column, flag] : FTableInfo->PrimaryKeys.Entries())
        if (LenientBool(flag)) columns.push_back(column);
    return UsedNames(columns);
}

void TTableCreator::PrepareCreateSql() {
    std::string sql = "create table " + GetTableName() + " (" + "\r\n";
    std::vector<std::string> lines;
    for (const std::string& name : FFieldNames) lines.push_back(ColumnSql(name));
    if (!KeyColumns().empty()) lines.push_back(KeySql());
    FCreateSql = sql + Joined(lines, ",\r\n") + "\r\n" + ")";
}

// A key column is not null whatever the source says; any other column as the source says.
std::string TTableCreator::ColumnSql(const std::string& name) {
    const TTableInfo& info = *FTableInfo;
    FField = TFieldInfo();
    FField.Name = name;
    FField.Type = info.FieldTypes.Value(name);
    if (FField.Type.empty()) FField.Type = FDefaultFieldType;
    FField.PrimaryKey = ContainsName(KeyColumns(), name);
    FField.NotNull = LenientBool(info.NotNulls.Value(name)) || FField.PrimaryKey;
    FField.AutoIncrement = LenientBool(info.AutoIncrements.Value(name));
    FField.DefaultValue = Trim(info.DefaultValues.Value(name));

    std::string type = MapFieldType(FField.Type);
    std::string sql = FHelper->QuoteName(name) + " " + type;
    if (!FField.DefaultValue.empty()) {
        std::optional<std::string> clause = GetDefaultClause();
        if (clause)
            sql += *clause;
        else
            FReport.Note("Table " + GetTableName() + ": the default " + FField.DefaultValue + " of column " +
                         FHelper->QuoteName(name) + " is left out: a " + type + " column cannot take it.");
    }
    if (FField.NotNull) sql += " not null";
    if (FField.AutoIncrement && TakesAutoIncrement(type))
        sql += GetAutoIncrementClause();
    else if (FField.AutoIncrement)
        FReport.Loss("Table " + GetTableName() + ": column " + FHelper->QuoteName(name) +
                     " does not count by itself: a " + type + " column cannot.");
    return sql;
}

std::string TTableCreator::KeySql() const {
    return "CONSTRAINT " + FHelper->QuoteName(DerivedName("PK", FTableInfo->TableName, "")) +
           " PRIMARY KEY (" + FHelper->QuoteNameList(KeyColumns()) + ")";
}

std::string TTableCreator::IndexName(const std::string& index) const {
    if (!IndexNameIsGlobal()) return DerivedName("IX", FTableInfo->TableName, index);
    if (index.size() <= static_cast<size_t>(GetMaxKeyNameLength())) return index;
    std::string suffix = "_" + HashText({index});
    return CutBytes(index, GetMaxKeyNameLength() - suffix.size()) + suffix;
}

// The key's own index is the key's; every other index keeps its columns in order.
void TTableCreator::PrepareIndexSqls() {
    const TTableInfo& info = *FTableInfo;
    FIndexSqls.clear();
    FIndexNames.clear();
    std::vector<std::string> key = KeyColumns();
    for (const auto& [index, columnList] : info.IndexColumns.Entries()) {
        std::vector<std::string> columns = UsedNames(SplitString(columnList, ','));
        if (!key.empty() && columns == key) continue;
        bool unique = info.IndexTypes.Value(index) == "UNIQUE";
        std::string sql = std::string("create ") + (unique ? "unique " : "") + "index " +
                          IndexSchemaPrefix() + FHelper->QuoteName(IndexName(index)) + " on " +
                          GetTableName() + " (" + FHelper->QuoteNameList(columns) + ")";
        if (unique && LenientBool(info.IndexExcludeNulls.Value(index))) sql += GetExcludeNullKeysClause();
        FIndexSqls.push_back(sql);
        FIndexNames.push_back(index);
    }
}

// An index lives in its table's schema; unqualified it would land in the user's schema, where the
// indexes of a same-named table of another schema already hold the name.
std::string TTableCreator::IndexSchemaPrefix() const {
    std::string schema = Trim(FTableInfo->Schema);
    return schema.empty() ? "" : FHelper->QuoteName(schema) + ".";
}

bool TTableCreator::Run(const std::string& sql) {
    return FExecutor->Execute(sql);
}

bool TTableCreator::CreateTable() {
    Prepare();
    BeforeCreate();
    bool created = Run(FCreateSql);
    if (created)
        for (const std::string& sql : FIndexSqls) Run(sql);
    AfterCreate();
    return created;
}

bool TTableCreator::CreateTableOnly() {
    Prepare();
    BeforeCreate();
    bool created = Run(FCreateSql);
    AfterCreate();
    return created;
}

void TTableCreator::CreateIndexes() {
    for (size_t i = 0; i < FIndexSqls.size(); ++i) {
        try {
            Run(FIndexSqls[i]);
        } catch (const std::exception& e) {
            FReport.Loss("Table " + GetTableName() + ": index " + FIndexNames[i] +
                         " is not created: " + e.what());
        }
    }
}

std::string TTableCreator::GetSql() const {
    std::string sql = FCreateSql + "\r\n";
    for (const std::string& index : FIndexSqls) sql += index + "\r\n";
    return sql;
}

std::unique_ptr<TTableCreator> CreateTableCreator(const std::string& dbTypeOrProvider) {
    return CreateRoleObject<TTableCreator>(dbTypeOrProvider, "TableCreator", "TTableCreator");
}
