#include "session/USourceOptions.h"

#include <algorithm>

#include "base/ULogger.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "platform/dal/UUniConnection.h"
#include "platform/dal/UUniQuery.h"
#include "platform/os/UErrors.h"
#include "platform/os/UMyIniFile.h"
#include "platform/os/UTextUtil.h"
#include "read/UTableStruct.h"
#include "read/UUniDBReader.h"
#include "session/UConvertFactories.h"
#include "session/UConvertSessionObjectFactory.h"
#include "session/USessionValues.h"

namespace {

TDBObjectFactory& SourceFactory() {
    return *ConvertFactories().SourceFactory;
}

std::string SchemaQualified(const std::string& schema, const std::string& table) {
    std::string name = Trim(table);
    return Trim(schema).empty() ? name : Trim(schema) + "." + name;
}

}  // namespace

// ---- TSourceOptions

TSourceOptions::TSourceOptions() = default;
TSourceOptions::~TSourceOptions() = default;

void TSourceOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    std::vector<std::string> positions;
    for (int position : SelectedPositions()) positions.push_back(std::to_string(position + 1));
    TMyIniFile ini(fileName);
    ini.WriteString(section, "Columns", JoinText(positions, "|"));
    ini.WriteBool(section, "MapColumns", MapColumns);
}

void TSourceOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TMyIniFile ini(fileName);
    MapColumns = ini.ReadBool(section, "MapColumns", false);
    SelectedColumns.clear();
    std::string columns = Trim(ini.ReadString(section, "Columns", ""));
    if (columns.empty()) return;
    for (const std::string& part : SplitString(columns, '|')) SelectColumn(TextToInt(part) - 1);
}

bool TSourceOptions::Equals(TDataConvertModel& other) {
    auto& o = dynamic_cast<TSourceOptions&>(other);
    return SelectedColumns == o.SelectedColumns && MapColumns == o.MapColumns;
}

void TSourceOptions::Refresh() {
    ColumnNames.clear();
    SampleRows.clear();
    FTableStruct->Clear();
    ConfigSampleReader();
    TDataReader& reader = *FReader;
    reader.OpenFirst(10);
    try {
        int total = reader.TotalRows();
        for (int i = 0; i < reader.FieldCount(); ++i) ColumnNames.push_back(reader.FieldName(i));
        int rows = std::min(total, 10);
        for (int r = 0; r < rows && reader.HasNext(); ++r) {
            if (r > 0) {
                reader.Next();
                if (!reader.HasNext()) break;
            }
            std::vector<std::string> row;
            for (int i = 0; i < reader.FieldCount(); ++i) row.push_back(reader.Value(i));
            SampleRows.push_back(std::move(row));
        }
    } catch (...) {
        reader.Close();
        throw;
    }
    reader.Close();
}

std::string TSourceOptions::Describe() {
    return TDataConvertModel::Describe() + "\r\nSource:" + SourceDescription();
}

std::vector<int> TSourceOptions::SelectedPositions() const {
    std::vector<int> positions;
    for (const std::string& text : SelectedColumns) positions.push_back(TextToInt(text));
    return positions;
}

TDataReader* TSourceOptions::DataReader() {
    // The reader itself only when the selection is every column in source order; a reordered or
    // partial selection needs the filter, or values would land in the wrong columns.
    std::vector<int> positions = SelectedPositions();
    bool identity = static_cast<int>(positions.size()) == OriginColumnCount();
    for (size_t i = 0; identity && i < positions.size(); ++i) identity = positions[i] == static_cast<int>(i);
    if (identity) return FReader.get();
    return &FColumnFilter.Wrap(*FReader, positions);
}

void TSourceOptions::PrepareConvert() {
    Refresh();
    CheckSelectedColumns();
    if (SelectedColumns.empty()) SelectAllColumns();
    FillTableStruct();
    ConfigReader();
}

void TSourceOptions::CheckSelectedColumns() {
    for (int position : SelectedPositions()) {
        if (position >= 0 && position < OriginColumnCount()) continue;
        throw EError("The saved column selection no longer fits " + SourceDescription() + ": column " +
                     std::to_string(position + 1) + " is selected, the source has " +
                     std::to_string(OriginColumnCount()) + " columns");
    }
}

std::vector<std::string> TSourceOptions::SelectedColumnNames() const {
    std::vector<std::string> names;
    for (int position : SelectedPositions())
        if (position >= 0 && position < OriginColumnCount()) names.push_back(ColumnNames[position]);
    return names;
}

void TSourceOptions::SelectAllColumns() {
    SelectedColumns.clear();
    for (int i = 0; i < OriginColumnCount(); ++i) SelectColumn(i);
}

int TSourceOptions::IndexOfSelected(int position) const {
    auto it = std::find(SelectedColumns.begin(), SelectedColumns.end(), std::to_string(position));
    return it == SelectedColumns.end() ? -1 : static_cast<int>(it - SelectedColumns.begin());
}

// ---- schema, table and query parts

TSourceSchemaOptions::TSourceSchemaOptions() {
    Schema = SourceFactory().GetDictionary().GetCurrentSchema();
    RefreshTables();
}

void TSourceSchemaOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TMyIniFile ini(fileName);
    ini.WriteString(section, "SourceSchema", Schema);
    ini.WriteBool(section, "ShowViews", ShowViews);
}

void TSourceSchemaOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    Schema = ReadFirstOf(fileName, section, {"SourceSchema", "Schema"});
    ShowViews = TMyIniFile(fileName).ReadBool(section, "ShowViews", false);
}

bool TSourceSchemaOptions::Equals(TDataConvertModel& other) {
    auto& o = dynamic_cast<TSourceSchemaOptions&>(other);
    return Schema == o.Schema && ShowViews == o.ShowViews;
}

void TSourceSchemaOptions::RefreshTables() {
    TDBDictionary& dictionary = SourceFactory().GetDictionary();
    Tables = dictionary.GetTables(Schema);
    if (!ShowViews) return;
    for (const std::string& view : dictionary.GetViews(Schema)) Tables.push_back(view);
}

void TSourceTableOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TMyIniFile(fileName).WriteString(section, "SourceTable", Table);
}

void TSourceTableOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    Table = ReadFirstOf(fileName, section, {"SourceTable", "Table"});
}

bool TSourceTableOptions::Equals(TDataConvertModel& other) {
    return Table == dynamic_cast<TSourceTableOptions&>(other).Table;
}

void TSourceQueryOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TMyIniFile(fileName).WriteString(section, "Sql", SqlToValue(Sql));
}

void TSourceQueryOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    Sql = ValueToSql(TMyIniFile(fileName).ReadString(section, "Sql", ""));
}

bool TSourceQueryOptions::Equals(TDataConvertModel& other) {
    return Trim(Sql) == Trim(dynamic_cast<TSourceQueryOptions&>(other).Sql);
}

// ---- database sources

TDBSourceOptions::TDBSourceOptions() {
    FReader = ConvertFactories().SourceConvertFactory->CreateReader();
    auto tableStruct = std::make_unique<TDBTableStruct>();
    tableStruct->SetFactory(&SourceFactory());
    FTableStruct = std::move(tableStruct);
}

TDBSourceOptions::~TDBSourceOptions() = default;

TUniDBReader& TDBSourceOptions::DBReader() {
    return static_cast<TUniDBReader&>(*FReader);
}
TDBTableStruct& TDBSourceOptions::DBTableStruct() {
    return static_cast<TDBTableStruct&>(*FTableStruct);
}
std::string TDBSourceOptions::SourceDBType() const {
    return SourceFactory().GetDBType();
}

int TDBSourceOptions::CountRows() {
    try {
        TUniQuery count(&SourceFactory().GetConnection());
        count.SetSQL("select count(1) from (" + DBReader().Sql + ") a");
        count.Open();
        return static_cast<int>(count.Fields(0).AsLargeInt());
    } catch (const EError& e) {
        TLog::GetLogger().Debug("TDBSourceOptions.CountRows: " + std::string(e.what()));
        return -1;
    }
}

TTableSourceOptions::TTableSourceOptions()
    : FHelper(TDBObjectFactory::CreateDBHelper(SourceFactory().GetDBType())) {
    FTableOptions.Schema = FSchemaOptions.Schema;
}

TTableSourceOptions::~TTableSourceOptions() = default;

void TTableSourceOptions::SetSchema(const std::string& schema) {
    FSchemaOptions.Schema = schema;
    FTableOptions.Schema = schema;
}

std::string TTableSourceOptions::GetTable() const {
    return Trim(FTableOptions.Table);
}

void TTableSourceOptions::SetTable(const std::string& table) {
    FTableOptions.Table = table;
    SuggestedDestName = table;
    SuggestedSharedDestName = table;
}

void TTableSourceOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TSourceOptions::SaveToFile(fileName, section);
    FSchemaOptions.SaveToFile(fileName, section);
    FTableOptions.SaveToFile(fileName, section);
    std::vector<std::string> names = SelectedFieldNames.empty() ? SelectedColumnNames() : SelectedFieldNames;
    TMyIniFile(fileName).WriteString(section, "SelectedFields", JoinDelimited(names));
}

void TTableSourceOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TSourceOptions::LoadFromFile(fileName, section);
    FSchemaOptions.LoadFromFile(fileName, section);
    FSchemaOptions.RefreshTables();
    FTableOptions.LoadFromFile(fileName, section);
    FTableOptions.Schema = FSchemaOptions.Schema;
    FTableOptions.ShowViews = FSchemaOptions.ShowViews;
    SetTable(FTableOptions.Table);
    std::vector<std::string> savedNames =
        SplitDelimited(ReadFirstOf(fileName, section, {"SelectedFields", "UnloadFields"}));
    SelectedFieldNames.clear();
    FSavedFieldNames.clear();
    if (SameText(section, "unload")) {
        SelectedFieldNames = savedNames;
    } else if (!SelectedColumns.empty()) {
        FSavedFieldNames = savedNames;
        FSavedFieldsTable = GetTable();
        FSavedSelection = SelectedColumns;
    }
}

bool TTableSourceOptions::Equals(TDataConvertModel& other) {
    auto& o = dynamic_cast<TTableSourceOptions&>(other);
    return FSchemaOptions.Equals(o.FSchemaOptions) && FTableOptions.Equals(o.FTableOptions) &&
           TSourceOptions::Equals(other);
}

void TTableSourceOptions::CheckSelectedColumns() {
    TSourceOptions::CheckSelectedColumns();
    // The file also named the selected columns: positions that now name other columns mean the
    // table changed under the session.
    if (FSavedFieldNames.empty() || !SameText(FSavedFieldsTable, GetTable()) ||
        SelectedColumns != FSavedSelection)
        return;
    std::vector<std::string> now = SelectedColumnNames();
    bool same = now.size() == FSavedFieldNames.size();
    for (size_t i = 0; same && i < now.size(); ++i) same = SameText(now[i], FSavedFieldNames[i]);
    if (same) return;
    throw EError("The saved column selection no longer fits " + SourceDescription() +
                 ": the session selects " + JoinDelimited(FSavedFieldNames) +
                 ", the same positions now hold " + JoinDelimited(now));
}

std::string TTableSourceOptions::QualifiedTable() const {
    std::string table = FHelper->QuoteTableName(Trim(FTableOptions.Table));
    std::string schema = Trim(FSchemaOptions.Schema);
    return schema.empty() ? table : FHelper->QuoteName(schema) + "." + table;
}

std::vector<std::string> TTableSourceOptions::StatementColumns() const {
    return SelectedFieldNames.empty() ? SelectedColumnNames() : SelectedFieldNames;
}

std::string TTableSourceOptions::SelectSql() const {
    std::vector<std::string> quoted;
    for (const std::string& name : StatementColumns()) quoted.push_back(FHelper->QuoteName(name));
    return "select " + JoinText(quoted, ",") + " from " + QualifiedTable();
}

void TTableSourceOptions::ConfigReaderWith(const std::string& sql) {
    TUniDBReader& reader = DBReader();
    reader.SourceKind = "Table";
    reader.SchemaName = FSchemaOptions.Schema;
    reader.TableName = FTableOptions.Table;
    reader.Sql = sql;
    SuggestedDestName = FTableOptions.Table;
    SuggestedSharedDestName = FTableOptions.Table;
}

void TTableSourceOptions::ConfigSampleReader() {
    ConfigReaderWith("select * from " + QualifiedTable());
}
void TTableSourceOptions::ConfigReader() {
    ConfigReaderWith(SelectSql());
}

void TTableSourceOptions::FillTableStruct() {
    TDBTableStruct& structure = DBTableStruct();
    structure.Clear();
    structure.SchemaName = FSchemaOptions.Schema;
    structure.TableName = FTableOptions.Table;
    structure.FillStruct();
    if (!ColumnNames.empty()) structure.SetFieldNames(StatementColumns());
}

TDataReader* TTableSourceOptions::DataReader() {
    return FReader.get();
}

std::string TTableSourceOptions::SourceDescription() {
    return "DB: " + SourceFactory().GetDictionary().GetDatabase() +
           ", Table: " + SchemaQualified(FSchemaOptions.Schema, FTableOptions.Table);
}

std::string TTableSourceOptions::Describe() {
    return TSourceOptions::Describe() +
           "\r\nSource Field Type:" + NameValueLines(FTableStruct->FieldTypeNames()) +
           "\r\nSource Field DB Type:" + NameValueLines(FTableStruct->FieldDBTypes);
}

TQuerySourceOptions::TQuerySourceOptions() {
    SuggestedDestName = "Data";
    SuggestedSharedDestName = "Data";
}

void TQuerySourceOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TSourceOptions::SaveToFile(fileName, section);
    FQueryOptions.SaveToFile(fileName, section);
}

void TQuerySourceOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TSourceOptions::LoadFromFile(fileName, section);
    FQueryOptions.LoadFromFile(fileName, section);
}

bool TQuerySourceOptions::Equals(TDataConvertModel& other) {
    auto& o = dynamic_cast<TQuerySourceOptions&>(other);
    return FQueryOptions.Equals(o.FQueryOptions) && TSourceOptions::Equals(other);
}

std::string TQuerySourceOptions::Statement() const {
    std::string sql = Trim(FQueryOptions.Sql);
    if (EndsWith(sql, ";")) sql.pop_back();
    return sql;
}

void TQuerySourceOptions::ConfigReader() {
    TUniDBReader& reader = DBReader();
    reader.SourceKind = "Query";
    reader.SchemaName.clear();
    reader.TableName.clear();
    reader.Sql = Statement();
}

void TQuerySourceOptions::FillTableStruct() {
    TDBTableStruct& structure = DBTableStruct();
    structure.Clear();
    structure.FillStructBySql(Statement());
    structure.SetFieldNames(SelectedColumnNames());
}

std::string TQuerySourceOptions::SourceDescription() {
    const std::string& sql = FQueryOptions.Sql;
    return sql.size() <= 84 ? sql : sql.substr(0, 80) + " ...";
}

std::string TQuerySourceOptions::Describe() {
    return TSourceOptions::Describe() +
           "\r\nSource Field Type:" + NameValueLines(FTableStruct->FieldTypeNames());
}

// ---- the choice of many tables

void TSourceItemsOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TMyIniFile(fileName).WriteString(section, "SelectedItems", JoinDelimited(SelectedItems));
}

void TSourceItemsOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    SelectedItems =
        SplitDelimited(ReadFirstOf(fileName, section, {"SelectedItems", "Tables", "Collections"}));
    if (!SelectedItems.empty()) return;
    std::string maps = TMyIniFile(fileName).ReadString(section, "TableMaps", "");
    if (maps.empty()) return;
    for (const TItemMapItem& item : ParseTableMaps(maps)) SelectedItems.push_back(item.Source);
}

bool TSourceItemsOptions::Equals(TDataConvertModel& other) {
    return SelectedItems == dynamic_cast<TSourceItemsOptions&>(other).SelectedItems;
}

void TSchemaChoiceOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    FSchemaOptions.SaveToFile(fileName, section);
    FItemsOptions.SaveToFile(fileName, section);
}

void TSchemaChoiceOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    FSchemaOptions.LoadFromFile(fileName, section);
    FItemsOptions.LoadFromFile(fileName, section);
}

bool TSchemaChoiceOptions::Equals(TDataConvertModel& other) {
    auto& o = dynamic_cast<TSchemaChoiceOptions&>(other);
    return FSchemaOptions.Equals(o.FSchemaOptions) && FItemsOptions.Equals(o.FItemsOptions);
}

void TSchemaChoiceOptions::PrepareItem(TSourceOptions& options, int index) {
    const auto& items = FItemsOptions.SelectedItems;
    if (index < 0 || index >= static_cast<int>(items.size()))
        throw EError("List index out of bounds (" + std::to_string(index) + ")");
    if (auto* table = dynamic_cast<TTableSourceOptions*>(&options)) table->SetSchema(FSchemaOptions.Schema);
    options.SetSourceName(items[index]);
}

int TSchemaChoiceOptions::IndexOfItem(const std::string& name) {
    const auto& items = FItemsOptions.SelectedItems;
    for (size_t i = 0; i < items.size(); ++i)
        if (SameText(items[i], name)) return static_cast<int>(i);
    return -1;
}

std::vector<std::string> TSchemaChoiceOptions::RunNotes(int itemCount) {
    TDBDictionary& dictionary = SourceFactory().GetDictionary();
    std::vector<std::string> notes;
    for (const TLinkedTableInfo& link : dictionary.GetLinkedTables())
        if (!link.TargetExists)
            notes.push_back("Linked table \"" + link.Name + "\" skipped: its target, table \"" +
                            link.ForeignName + "\" in \"" + link.Database + "\", is missing");
    if (itemCount > 0) return notes;
    if (dictionary.GetTables(FSchemaOptions.Schema).empty())
        notes.push_back(dictionary.GetDatabase() + " holds no user tables: nothing to convert");
    else
        notes.push_back("The session chooses no tables: nothing to convert");
    return notes;
}

std::string TSchemaChoiceOptions::Description() {
    return FSchemaOptions.Schema.empty() ? SourceFactory().GetDictionary().GetDatabase()
                                         : FSchemaOptions.Schema;
}

// ---- source sets

TSourceSetOptions::TSourceSetOptions(const std::string& itemType, TConvertSessionObjectFactory& factory)
    : ItemType(itemType), FSourceOptions(factory.NewSourceOptions(itemType)) {}

TSourceSetOptions::~TSourceSetOptions() = default;

void T1ItemSourceSetOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    FSourceOptions->SaveToFile(fileName, section);
}

void T1ItemSourceSetOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    FSourceOptions->LoadFromFile(fileName, section);
    FSourceOptions->Refresh();
}

bool T1ItemSourceSetOptions::Equals(TDataConvertModel& other) {
    return FSourceOptions->Equals(dynamic_cast<T1ItemSourceSetOptions&>(other).SourceOptions());
}

TNItemSourceSetOptions::TNItemSourceSetOptions(const std::string& itemType, const std::string& setType,
                                               TConvertSessionObjectFactory& factory)
    : TSourceSetOptions(itemType, factory),
      SetType(setType),
      FChoice(factory.NewSourceSetChoiceOptions(itemType)) {
    FSourceOptions->SetType = setType;
}

TNItemSourceSetOptions::~TNItemSourceSetOptions() = default;

void TNItemSourceSetOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    FChoice->SaveToFile(fileName, section);
    FSourceOptions->SaveToFile(fileName, section);
}

void TNItemSourceSetOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    FChoice->LoadFromFile(fileName, section);
    // Older batch files hold no source option keys of their own: they keep the defaults.
    if (SetType == "SetTypeNTo1" || TMyIniFile(fileName).ValueExists(section, "MapColumns"))
        FSourceOptions->LoadFromFile(fileName, section);
    if (FChoice->ItemCount() == 0) return;  // a database without user tables: the run says so
    FChoice->PrepareItem(*FSourceOptions, 0);
    FSourceOptions->Refresh();
}

bool TNItemSourceSetOptions::Equals(TDataConvertModel& other) {
    auto& o = dynamic_cast<TNItemSourceSetOptions&>(other);
    return FChoice->Equals(*o.FChoice) && FSourceOptions->Equals(*o.FSourceOptions);
}

void TNItemSourceSetOptions::PrepareItem(int index) {
    FChoice->PrepareItem(*FSourceOptions, index);
    if (SetType == "SetTypeNToN" && !FSourceOptions->MapColumns) FSourceOptions->ClearSelection();
    FSourceOptions->Refresh();
}
