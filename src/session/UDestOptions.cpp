#include "session/UDestOptions.h"

#include <algorithm>

#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "db/UNameValueList.h"
#include "db/UTableInfo.h"
#include "platform/dal/UFieldType.h"
#include "platform/os/UErrors.h"
#include "platform/os/UMyIniFile.h"
#include "platform/os/UTextUtil.h"
#include "read/UDateFormatMatcher.h"
#include "read/UTableStruct.h"
#include "schema/UDestNameMapper.h"
#include "session/UConvertFactories.h"
#include "session/UConvertSessionObjectFactory.h"
#include "session/USessionValues.h"
#include "write/USqlWriter.h"
#include "write/UUniDBWriter.h"

namespace {

TDBObjectFactory& DestFactory() {
    return *ConvertFactories().DestFactory;
}

const char* const LoadTypeNumbers[] = {"Append", "Replace", "Update", "Upsert"};
// A Tables To Tables session numbers its choices in the order of its schema page.
const std::vector<std::string> BatchLoadTypeNumbers = {"Replace", "Append"};
const std::vector<std::string> BatchLoadTypeWords = {"Append", "Replace", "Update", "Upsert", "Struct Only"};

// A session file's LoadType: a number of `byNumber` or, in any letter case, one of `words`. Never
// guessed: a wrong load type would empty or change the table on the next run.
std::string ReadLoadType(const std::string& text, const std::vector<std::string>& byNumber,
                         const std::vector<std::string>& words, const std::string& where) {
    for (size_t n = 0; n < byNumber.size(); ++n)
        if (text == std::to_string(n)) return byNumber[n];
    for (const std::string& word : words)
        if (SameText(text, word)) return word;
    std::string valid;
    for (size_t n = 0; n < byNumber.size(); ++n) valid += std::to_string(n) + " " + byNumber[n] + ", ";
    for (const std::string& word : words) valid += word + (&word == &words.back() ? "" : ", ");
    throw EError(where + ", Unknown LoadType: " + text + " (valid: " + valid + ")");
}

// How many tables a Tables To Tables session loads at once: a whole number from 1.
int ReadParallel(const std::string& text) {
    const bool digits =
        !text.empty() && text.size() < 6 && text.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || std::stoi(text) < 1)
        throw EError("TDestBatchDBOptions.LoadFromFile, Parallel: " + text +
                     " is not a count of tables to load at once (1 or more)");
    return std::stoi(text);
}

bool FindsRowsByKey(const std::string& loadType) {
    return SameText(loadType, "Update") || SameText(loadType, "Upsert");
}

// The columns of a destination table's primary key, in key order, joined with ",".
std::string PrimaryKeyOf(const std::string& schema, const std::string& table) {
    const std::unique_ptr<TTableInfo> info = DestFactory().GetDictionary().GetTableInfo(schema, table);
    std::vector<std::string> columns;
    for (const auto& [column, isKey] : info->PrimaryKeys.Entries())
        if (LenientBool(isKey)) columns.push_back(column);
    return JoinText(columns, ",");
}

}  // namespace

// ---- TDestOptions

bool TDestOptions::Equals(TDataConvertModel& other) {
    auto& o = dynamic_cast<TDestOptions&>(other);
    return DestFields == o.DestFields && NameValueLines(FieldFormats) == NameValueLines(o.FieldFormats) &&
           NameValueLines(FieldNullIfs) == NameValueLines(o.FieldNullIfs);
}

void TDestOptions::PrepareConvert() {
    Refresh();
    ChooseWriter();
}

void TDestOptions::ClearFields() {
    DestFields.clear();
    FieldFormats = {};
    FieldNullIfs = {};
    KeyFields.clear();
}

void TDestOptions::AddFieldEntries(const TDestItemInfo& info, bool keepFormat) {
    DestFields.push_back(info.Name);
    if (keepFormat ? !info.Format.empty() : !info.Name.empty() && IsDateTimeField(info.Name))
        FieldFormats.SetValue(info.Name, info.Format);
    if (!info.NullIf.empty()) FieldNullIfs.SetValue(info.Name, info.NullIf);
    if (info.IsKey) KeyFields.push_back(info.Name);
}

void TDestOptions::AddField(const TDestItemInfo& info) {
    AddFieldEntries(info, false);
}
void TDestOptions::AddFieldRaw(const TDestItemInfo& info) {
    AddFieldEntries(info, true);
}

bool TDestOptions::IsKeyField(int i) const {
    return std::find(KeyFields.begin(), KeyFields.end(), FieldName(i)) != KeyFields.end();
}

// ---- parts

TDestSchemaOptions::TDestSchemaOptions() : Schema(DestFactory().GetDictionary().GetCurrentSchema()) {}

void TDestSchemaOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TMyIniFile(fileName).WriteString(section, "DestSchema", Schema);
}

void TDestSchemaOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    Schema = ReadFirstOf(fileName, section, {"DestSchema", "Schema"});
}

bool TDestSchemaOptions::Equals(TDataConvertModel& other) {
    return Schema == dynamic_cast<TDestSchemaOptions&>(other).Schema;
}

void TDestTableOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TMyIniFile ini(fileName);
    ini.WriteString(section, "DestTable", Table);
    if (LoadType.empty()) LoadType = "Replace";
    for (int n = 0; n < 4; ++n)
        if (LoadType == LoadTypeNumbers[n]) ini.WriteInteger(section, "LoadType", n);
    if (LoadType == "Update" || LoadType == "Upsert") ini.WriteString(section, "UpdateKey", UpdateKey);
    ini.WriteString(section, "SaveToSqlFile", SaveToSqlFile);
    ini.WriteString(section, "SqlToSqlEncoding", SqlToSqlEncoding);
}

void TDestTableOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TMyIniFile ini(fileName);
    Table = ReadFirstOf(fileName, section, {"DestTable", "Table"});
    std::string number = Trim(ini.ReadString(section, "LoadType", ""));
    const std::vector<std::string> types(std::begin(LoadTypeNumbers), std::end(LoadTypeNumbers));
    LoadType =
        number.empty() ? "Append" : ReadLoadType(number, types, types, "TTableDestOptions.LoadFromFile");
    UpdateKey = ini.ReadString(section, "UpdateKey", "");
    SaveToSqlFile = ini.ReadString(section, "SaveToSqlFile", "");
    SqlToSqlEncoding = ini.ReadString(section, "SqlToSqlEncoding", "");
}

bool TDestTableOptions::Equals(TDataConvertModel& other) {
    auto& o = dynamic_cast<TDestTableOptions&>(other);
    return Table == o.Table && LoadType == o.LoadType && UpdateKey == o.UpdateKey &&
           SaveToSqlFile == o.SaveToSqlFile && SqlToSqlEncoding == o.SqlToSqlEncoding;
}

// ---- TTableDestOptions

TTableDestOptions::TTableDestOptions()
    : FTableStruct(std::make_unique<TDBTableStruct>()),
      FDBWriter(ConvertFactories().DestConvertFactory->CreateWriter()),
      FSqlFileWriter(std::make_unique<TSqlWriter>()) {
    FTableStruct->SetFactory(&DestFactory());
    FDateFormatMatcher = std::make_unique<TTableDateFormatMatcher>(*FTableStruct);
    FTableOptions.Schema = FSchemaOptions.Schema;
}

TTableDestOptions::~TTableDestOptions() = default;

void TTableDestOptions::SetSchema(const std::string& schema) {
    FSchemaOptions.Schema = schema;
    FTableOptions.Schema = schema;
}

void TTableDestOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    std::string fields = DestFieldsValue();  // refuses names it cannot keep before anything is written
    FSchemaOptions.SaveToFile(fileName, section);
    FTableOptions.SaveToFile(fileName, section);
    TMyIniFile(fileName).WriteString(section, "DestFields", fields);
}

std::string TTableDestOptions::DestFieldsValue() const {
    std::vector<std::string> entries;
    for (int i = 0; i < FieldCount(); ++i) {
        std::string name = FieldName(i);
        for (const std::string& part : {name, FieldFormat(i), FieldNullIf(i)})
            CheckMapName(part, "|;", "DestFields");
        entries.push_back(name + ";" + FTableStruct->FieldDBTypes.Value(name) + ";" + FieldFormat(i) + ";" +
                          FieldNullIf(i));
    }
    return JoinText(entries, "|");
}

void TTableDestOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    FSchemaOptions.LoadFromFile(fileName, section);
    FTableOptions.LoadFromFile(fileName, section);
    FTableOptions.Schema = FSchemaOptions.Schema;
    std::string fields = ReadFirstOf(fileName, section, {"DestFields", "Fields"});
    if (!fields.empty()) LoadDestFields(fields);
}

void TTableDestOptions::LoadDestFields(const std::string& value) {
    // Older files: the first of ",", "#" and "*" (in that order) that occurs, when no ";" does.
    char separator = ';';
    if (value.find(';') == std::string::npos)
        for (char c : {',', '#', '*'})
            if (value.find(c) != std::string::npos) {
                separator = c;
                break;
            }
    ClearFields();
    for (const std::string& entry : SplitString(Trim(value), '|')) {
        std::vector<std::string> parts = SplitString(entry, separator);
        if (parts.size() < 3) throw EError("TTableDestOptions.LoadFromFile, Parse Fields Error.");
        TDestItemInfo info;
        info.Name = parts[0];
        if (parts.size() == 3) {
            info.NullIf = parts[2];
        } else {
            info.Format = parts[2];
            info.NullIf = parts[3];
        }
        AddFieldRaw(info);
    }
}

bool TTableDestOptions::Equals(TDataConvertModel& other) {
    auto& o = dynamic_cast<TTableDestOptions&>(other);
    return FSchemaOptions.Equals(o.FSchemaOptions) && FTableOptions.Equals(o.FTableOptions) &&
           TDestOptions::Equals(other);
}

void TTableDestOptions::Refresh() {
    TDBTableStruct& structure = *FTableStruct;
    structure.Clear();
    if (Trim(GetTable()).empty()) return;
    structure.SchemaName = GetSchema();
    structure.TableName = GetTable();
    if (!GetLoadType().empty()) structure.LoadType = GetLoadType();
    structure.UpdateKey = GetUpdateKey();
    structure.FillStruct();
    if (DestFields.empty()) return;
    structure.SetFieldNames(DestFields);
    structure.DateFormats = FieldFormats;
    structure.FieldNullIfs = FieldNullIfs;
}

void TTableDestOptions::ChooseWriter() {
    if (!GetSqlFile().empty()) {
        FSqlFileWriter->SetFileName(GetSqlFile());
        FSqlFileWriter->SetEncoding(GetSqlEncoding());
        FSqlFileWriter->SetTableStruct(FTableStruct.get());
        FDataWriter = FSqlFileWriter.get();
    } else {
        FDBWriter->SetTableStruct(FTableStruct.get());
        FDataWriter = FDBWriter.get();
    }
}

bool TTableDestOptions::ConvertsData() {
    return GetLoadType() != "Struct Only";
}

std::string TTableDestOptions::DestName() {
    return Trim(GetTable());
}

std::string TTableDestOptions::Description() {
    std::string name = Trim(GetTable());
    if (!Trim(GetSchema()).empty()) name = Trim(GetSchema()) + "." + name;
    return "DB: " + DestFactory().GetDictionary().GetDatabase() + ", Table: " + name;
}

std::string TTableDestOptions::Describe() {
    return TDataConvertModel::Describe() +
           "\r\nDest Field Type:" + NameValueLines(FTableStruct->FieldTypeNames()) +
           "\r\nDest All Field DB Type:" + NameValueLines(FTableStruct->FieldDBTypes);
}

void TTableDestOptions::SelectAllFieldsAutoDetect() {
    for (const std::string& name : AllFieldNames()) {
        TDestItemInfo info;
        info.Name = name;
        info.Format = "auto detect";
        AddField(info);
    }
}

bool TTableDestOptions::IsDateTimeField(const std::string& name) {
    auto it = FTableStruct->FieldTypes.find(name);
    if (it == FTableStruct->FieldTypes.end()) throw EError("Item not found");
    return IsDateTimeType(it->second);
}

TNameValueList TTableDestOptions::FieldDBTypes() const {
    return FTableStruct->FieldDBTypes;
}
std::vector<std::string> TTableDestOptions::AllFieldNames() const {
    return FTableStruct->AllFieldNames;
}

// ---- batch load type and the schema container

void TDestBatchDBOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TMyIniFile ini(fileName);
    ini.WriteString(section, "LoadType", LoadType);
    if (NameStyleOf(NameStyle) != NameStyleOf(DefaultNameStyle()))
        ini.WriteString(section, "NameStyle", NameStyleText(NameStyleOf(NameStyle)));
    if (Parallel != 1 || ini.ValueExists(section, "Parallel"))
        ini.WriteInteger(section, "Parallel", Parallel);
}

void TDestBatchDBOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TMyIniFile ini(fileName);
    const std::string text = Trim(ini.ReadString(section, "LoadType", ""));
    NameStyle = ini.ReadString(section, "NameStyle", DefaultNameStyle());
    Parallel = ReadParallel(Trim(ini.ReadString(section, "Parallel", "1")));
    LoadType = text.empty() ? ""
                            : ReadLoadType(text, BatchLoadTypeNumbers, BatchLoadTypeWords,
                                           "TDestBatchDBOptions.LoadFromFile");
}

bool TDestBatchDBOptions::Equals(TDataConvertModel& other) {
    auto& o = dynamic_cast<TDestBatchDBOptions&>(other);
    return LoadType == o.LoadType && NameStyleOf(NameStyle) == NameStyleOf(o.NameStyle) &&
           Parallel == o.Parallel;
}

TSchemaContainOptions::TSchemaContainOptions() {
    Refresh();
}

void TSchemaContainOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    FSchemaOptions.SaveToFile(fileName, section);
    FBatchOptions.SaveToFile(fileName, section);
}

void TSchemaContainOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    FSchemaOptions.LoadFromFile(fileName, section);
    FBatchOptions.LoadFromFile(fileName, section);
}

bool TSchemaContainOptions::Equals(TDataConvertModel& other) {
    auto& o = dynamic_cast<TSchemaContainOptions&>(other);
    return FSchemaOptions.Equals(o.FSchemaOptions) && FBatchOptions.Equals(o.FBatchOptions);
}

void TSchemaContainOptions::Refresh() {
    Tables = DestFactory().GetDictionary().GetTables(FSchemaOptions.Schema);
}

bool TSchemaContainOptions::IsNewTable(const std::string& name) {
    return std::find(Tables.begin(), Tables.end(), name) == Tables.end();
}

std::string TSchemaContainOptions::Description() {
    return FSchemaOptions.Schema.empty() ? DestFactory().GetDictionary().GetDatabase()
                                         : FSchemaOptions.Schema;
}

// Update and Upsert find each table's rows by its primary key.
void TSchemaContainOptions::PrepareItem(TDestOptions& options, const TReferableItems& items) {
    auto& table = dynamic_cast<TTableDestOptions&>(options);
    table.SetSchema(FSchemaOptions.Schema);
    table.SetTable(items.DestItem);
    table.SetLoadType(FBatchOptions.LoadType);
    table.SetUpdateKey("");
    if (FindsRowsByKey(FBatchOptions.LoadType)) {
        table.SetUpdateKey(PrimaryKeyOf(table.GetSchema(), table.GetTable()));
        if (table.GetUpdateKey().empty())
            throw EError("The table \"" + table.GetTable() + "\" has no primary key, by which " +
                         FBatchOptions.LoadType + " finds its rows");
    }
    table.ClearFields();
    table.Refresh();
}

// ---- destination sets

TDestSetOptions::TDestSetOptions(const std::string& itemType, TConvertSessionObjectFactory& factory)
    : ItemType(itemType), FDestOptions(factory.NewDestOptions(itemType)) {}

TDestSetOptions::~TDestSetOptions() = default;

void T1ItemDestSetOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    FDestOptions->SaveToFile(fileName, section);
}

void T1ItemDestSetOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    FDestOptions->LoadFromFile(fileName, section);
    FDestOptions->Refresh();
}

bool T1ItemDestSetOptions::Equals(TDataConvertModel& other) {
    return FDestOptions->Equals(dynamic_cast<T1ItemDestSetOptions&>(other).DestOptions());
}

TNItemDestSetOptions::TNItemDestSetOptions(const std::string& itemType, TConvertSessionObjectFactory& factory)
    : TDestSetOptions(itemType, factory), FContainer(factory.NewDestSetContainOptions(itemType)) {}

TNItemDestSetOptions::~TNItemDestSetOptions() = default;

void TNItemDestSetOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    FContainer->SaveToFile(fileName, section);
}

void TNItemDestSetOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    FContainer->LoadFromFile(fileName, section);
}

bool TNItemDestSetOptions::Equals(TDataConvertModel& other) {
    return FContainer->Equals(dynamic_cast<TNItemDestSetOptions&>(other).Container());
}

void TNItemDestSetOptions::PrepareItem(const TReferableItems& items) {
    FContainer->PrepareItem(*FDestOptions, items);
    FDestOptions->Refresh();
}
