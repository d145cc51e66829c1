#include "schema/UTableCreator.h"

#include <cctype>
#include <random>

#include "app/USettings.h"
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

bool IsPlainIdentifier(const std::string& name) {
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

int RandomSuffix() {
    static std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, 99)(generator);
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

void TTableCreator::Prepare() {
    PrepareNotNulls();
    PrepareFieldNames();
    PrepareCreateSql();
    PrepareIndexSqls();
}

// Key columns and the columns of single-column unique indexes are not null; all others nullable.
void TTableCreator::PrepareNotNulls() {
    TTableInfo& info = *FTableInfo;
    info.NotNulls = TNameValueList();
    for (const auto& [column, flag] : info.PrimaryKeys.Entries())
        if (LenientBool(flag)) info.NotNulls.SetValue(column, "true");
    for (const auto& [index, columns] : info.IndexColumns.Entries())
        if (info.IndexTypes.Value(index) == "UNIQUE" && !Contains(columns, ","))
            info.NotNulls.SetValue(columns, "true");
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

void TTableCreator::PrepareCreateSql() {
    const TTableInfo& info = *FTableInfo;
    std::string sql = "create table " + GetTableName() + " (" + "\r\n";
    std::string keys;
    for (const std::string& name : FFieldNames) {
        FField = TFieldInfo();
        FField.Name = name;
        FField.Type = info.FieldTypes.Value(name);
        if (FField.Type.empty()) FField.Type = FDefaultFieldType;
        FField.NotNull = LenientBool(info.NotNulls.Value(name));
        FField.PrimaryKey = LenientBool(info.PrimaryKeys.Value(name));
        FField.AutoIncrement = LenientBool(info.AutoIncrements.Value(name));
        FField.DefaultValue = Trim(info.DefaultValues.Value(name));

        sql += FHelper->QuoteName(name) + " " + MapFieldType(FField.Type);
        if (!FField.DefaultValue.empty()) sql += GetDefaultClause();
        if (FField.NotNull) sql += " not null ";
        if (FField.AutoIncrement) sql += GetAutoIncrementClause();
        sql += ",\r\n";
        if (FField.PrimaryKey) keys += FHelper->QuoteName(name) + ",";
    }
    if (!keys.empty() && !Contains(UpperCase(sql), "PRIMARY KEY")) {
        keys.pop_back();
        std::string keyName = ReplaceAll(ReplaceAll("pk_" + info.TableName, " ", ""), "-", "_");
        keyName = CutChars(keyName, GetMaxFieldNameLength());
        sql += "CONSTRAINT " + ObjectName(keyName) + " PRIMARY KEY(" + keys + ")";
    } else {
        sql = Trim(sql);
        if (EndsWith(sql, ",")) sql.pop_back();
    }
    FCreateSql = sql + "\r\n" + ")" + GetTableOptions();
}

std::string TTableCreator::IndexName(const std::string& indexName,
                                     const std::vector<std::string>& used) const {
    const std::string& table = FTableInfo->TableName;
    std::string name = indexName;
    if (!IndexNameIsGlobal() && !EndsWith(LowerCase(name), LowerCase(table))) name += "_" + table;
    name = ReplaceAll(name, " ", "");
    name = CutChars(name, GetMaxFieldNameLength());
    name = ReplaceAll(name, ".", "_");
    if (CharCount(name) > 3) {
        // The last three characters give way to a random suffix until the name is free.
        std::string stem = CutChars(name, CharCount(name) - 3);
        while (ContainsName(used, name)) name = stem + "_" + std::to_string(RandomSuffix());
    }
    return name;
}

void TTableCreator::PrepareIndexSqls() {
    const TTableInfo& info = *FTableInfo;
    FIndexSqls.clear();
    std::vector<std::string> used;
    for (const auto& [index, columnList] : info.IndexColumns.Entries()) {
        std::vector<std::string> columns = SplitString(columnList, ',');
        bool overKey = false;
        for (const std::string& column : columns)
            overKey = overKey || LenientBool(info.PrimaryKeys.Value(column));
        if (overKey) continue;

        std::string name = IndexName(index, used);
        used.push_back(name);
        std::string unique = info.IndexTypes.Value(index) == "UNIQUE" ? "unique " : "";
        FIndexSqls.push_back("create " + unique + "index " + IndexSchemaPrefix() + ObjectName(name) + " on " +
                             GetTableName() + " (" + FHelper->QuoteNameList(columns) + ")");
    }
}

// An index lives in its table's schema; unqualified it would land in the user's schema, where the
// indexes of a same-named table of another schema already hold the name.
std::string TTableCreator::IndexSchemaPrefix() const {
    std::string schema = Trim(FTableInfo->Schema);
    return schema.empty() ? "" : FHelper->QuoteName(schema) + ".";
}

std::string TTableCreator::ObjectName(const std::string& name) const {
    return IsPlainIdentifier(name) ? name : FHelper->QuoteName(name);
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
    for (const std::string& sql : FIndexSqls) Run(sql);
}

std::string TTableCreator::GetSql() const {
    std::string sql = FCreateSql + "\r\n";
    for (const std::string& index : FIndexSqls) sql += index + "\r\n";
    return sql;
}

std::unique_ptr<TTableCreator> CreateTableCreator(const std::string& dbTypeOrProvider) {
    return CreateRoleObject<TTableCreator>(dbTypeOrProvider, "TableCreator", "TTableCreator");
}
