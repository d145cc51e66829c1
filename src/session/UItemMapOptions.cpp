#include "session/UItemMapOptions.h"

#include "base/ULogger.h"
#include "db/UDBObjectFactory.h"
#include "platform/os/UErrors.h"
#include "platform/os/UMyIniFile.h"
#include "platform/os/UTextUtil.h"
#include "read/UTableStruct.h"
#include "schema/UCreateDestTableCommand.h"
#include "schema/UForeignKeyStep.h"
#include "schema/UTableInfoMapper.h"
#include "session/UConvertFactories.h"
#include "session/UConvertSessionObjectFactory.h"
#include "session/UDestOptions.h"
#include "session/USourceOptions.h"

namespace {

// Characters that separate the parts of "FieldsMaps" and of its field map strings.
const char* const FieldsMapSeparators = ",\"|;=";

}  // namespace

int TItemMapOptions::ItemCount() {
    return FSourceSet->ItemCount();
}

std::optional<std::vector<std::pair<std::string, std::string>>> TItemMapOptions::DestTables() {
    auto* table = dynamic_cast<TTableDestOptions*>(&FDestSet->DestOptions());
    if (!table) return std::nullopt;
    return std::vector<std::pair<std::string, std::string>>{{table->GetSchema(), table->DestName()}};
}

void TNTo1ItemMapOptions::ConfigOne(int index) {
    FSourceSet->PrepareItem(index);
    TDestOptions& dest = FDestSet->DestOptions();
    dest.ShareWriter = true;
    dest.IsFirstItem = index == 0;
    dest.IsLastItem = ItemCount() == index + 1;
}

// ---- source column part

void TItemMapSourceColumnOptions::SetShared(std::vector<TItemMapItem>* items, TSourceSetOptions* sourceSet) {
    FItems = items;
    FSourceSet = sourceSet;
}

void TItemMapSourceColumnOptions::SetItems(const std::vector<std::string>& names) {
    FItems->clear();
    for (const std::string& name : names) FItems->push_back({.Include = true, .Source = name, .Dest = ""});
}

std::vector<std::string> TItemMapSourceColumnOptions::ItemNames() const {
    std::vector<std::string> names;
    for (const TItemMapItem& item : *FItems) names.push_back(item.Source);
    return names;
}

void TTableItemMapSourceColumnOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    SetItems(SplitDelimited(ReadFirstOf(fileName, section, {"SelectedItems", "SelectedTables", "Tables"})));
}

// ---- field map strings

std::vector<TFieldMapEntry> TFieldsMapStringTranslator::Capture(TSourceOptions& source, TDestOptions& dest) {
    std::vector<TFieldMapEntry> entries;
    for (int i = 0; i < source.OriginColumnCount(); ++i) {
        TFieldMapEntry entry;
        entry.Selected = source.IsColumnSelected(i);
        entry.Source = source.ColumnNames[i];
        if (entry.Selected && i < dest.FieldCount()) {
            entry.Dest = dest.FieldName(i);
            entry.Format = dest.FieldFormat(i);
            entry.IsKey = dest.IsKeyField(i);
        }
        entries.push_back(entry);
    }
    return entries;
}

std::string TFieldsMapStringTranslator::Join(const std::vector<TFieldMapEntry>& entries) {
    std::vector<std::string> texts;
    for (const TFieldMapEntry& e : entries)
        texts.push_back(std::string(MapBoolText(e.Selected)) + ";" + e.Source + ";" + e.Dest + ";" +
                        e.Format + ";" + MapBoolText(e.IsKey));
    return JoinText(texts, "|");
}

void TFieldsMapStringTranslator::Apply(const std::string& text, TSourceOptions& source, TDestOptions& dest) {
    source.ClearSelection();
    dest.ClearFields();
    if (Trim(text).empty()) return;
    std::vector<std::string> entries = SplitString(text, '|');
    for (size_t i = 0; i < entries.size(); ++i) {
        std::vector<std::string> parts = SplitString(entries[i], ';');
        if (!MapTextToBool(parts[0])) continue;
        source.SelectColumn(static_cast<int>(i));
        TDestItemInfo info;
        if (parts.size() > 2) info.Name = parts[2];
        if (parts.size() > 3) info.Format = parts[3];
        if (parts.size() > 4) info.IsKey = MapTextToBool(parts[4]);
        dest.AddField(info);
    }
}

// ---- destination column part

TTableItemMapDestColumnOptions::TTableItemMapDestColumnOptions() = default;
TTableItemMapDestColumnOptions::~TTableItemMapDestColumnOptions() = default;

void TItemMapDestColumnOptions::SetShared(std::vector<TItemMapItem>* items, TSourceSetOptions* sourceSet,
                                          TDestSetOptions* destSet) {
    FItems = items;
    FSourceSet = sourceSet;
    FDestSet = destSet;
}

void TTableItemMapDestColumnOptions::CheckSavable() const {
    for (const TItemMapItem& item : *FItems) {
        CheckMapName(item.Source, "|;", "TableMaps");
        CheckMapName(item.Dest, "|;", "TableMaps");
    }
    for (const auto& [table, map] : FieldsMaps.Entries())
        CheckMapName(table, FieldsMapSeparators, "FieldsMaps");
    for (const auto& [table, column] : FUnsavable)
        throw EError("Can not save \"FieldsMaps\": the column \"" + column + "\" of table \"" + table +
                     "\" holds one of the characters , \" | ; = that separate its parts");
}

void TTableItemMapDestColumnOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    CheckSavable();
    std::vector<std::string> items;
    for (const TItemMapItem& item : *FItems)
        items.push_back(std::string(MapBoolText(item.Include)) + ";" + item.Source + ";" + item.Dest);
    std::vector<std::string> maps;
    for (const auto& [table, map] : FieldsMaps.Entries()) maps.push_back(table + "=" + map);
    TMyIniFile ini(fileName);
    ini.WriteString(section, "TableMaps", JoinText(items, "|"));
    ini.WriteString(section, "FieldsMaps", JoinDelimited(maps));
}

void TTableItemMapDestColumnOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TMyIniFile ini(fileName);
    const std::string tableMaps = ini.ReadString(section, "TableMaps", "");
    // A session that chose no tables (a database without user tables) has no table maps either.
    if (Trim(tableMaps).empty() && !FItems->empty())
        throw EError(
            "TableMaps: missing; it lists the chosen tables as \"-1;SOURCE;DEST|...\" "
            "(DEST \"To Be Created\" for a new table)");
    if (!Trim(tableMaps).empty()) {
        try {
            *FItems = ParseTableMaps(tableMaps);
        } catch (const std::exception& e) {
            throw EError("TableMaps: " + std::string(e.what()));
        }
    }
    std::string maps = ini.ReadString(section, "FieldsMaps", "");
    if (maps.find(';') == std::string::npos) maps = ReplaceAll(maps, "#", ";");
    FieldsMaps = {};
    FUnsavable.clear();
    std::string trimmed = Trim(ReplaceAll(maps, "\"", ""));
    if (trimmed.empty()) return;
    for (const std::string& entry : SplitString(trimmed, ',')) {
        size_t eq = entry.find('=');
        FieldsMaps.SetValue(entry.substr(0, eq), eq == std::string::npos ? "" : entry.substr(eq + 1));
    }
}

bool TTableItemMapDestColumnOptions::Equals(TDataConvertModel& other) {
    return NameValueLines(FieldsMaps) ==
           NameValueLines(dynamic_cast<TTableItemMapDestColumnOptions&>(other).FieldsMaps);
}

void TTableItemMapDestColumnOptions::ApplyFieldMap(const std::string& sourceName) {
    TSourceOptions& source = FSourceSet->SourceOptions();
    TDestOptions& dest = FDestSet->DestOptions();
    if (!NewTable) {
        TFieldsMapStringTranslator::Apply(FieldsMaps.Value(sourceName), source, dest);
        return;
    }
    source.SelectAllColumns();
    dest.ClearFields();
    dest.SelectAllFieldsAutoDetect();
    std::vector<TFieldMapEntry> entries = TFieldsMapStringTranslator::Capture(source, dest);
    FieldsMaps.SetValue(sourceName, TFieldsMapStringTranslator::Join(entries));
    FUnsavable.erase(sourceName);
    for (const TFieldMapEntry& e : entries)
        for (const std::string& part : {e.Source, e.Dest, e.Format})
            if (part.find_first_of(FieldsMapSeparators) != std::string::npos) FUnsavable[sourceName] = part;
}

TCreateDestTableCommand& TTableItemMapDestColumnOptions::Command() {
    const TAppObjects& factories = ConvertFactories();
    if (!FCommand)
        FCommand = std::make_unique<TCreateDestTableCommand>(factories.SourceFactory->GetDictionary(),
                                                             factories.DestFactory->GetDBType(),
                                                             factories.DestFactory->GetSqlExecutor());
    return *FCommand;
}

TSchemaContainOptions& TTableItemMapDestColumnOptions::Container() const {
    return dynamic_cast<TSchemaContainOptions&>(dynamic_cast<TNItemDestSetOptions&>(*FDestSet).Container());
}

TForeignKeyStep& TTableItemMapDestColumnOptions::ForeignKeys() {
    const TAppObjects& factories = ConvertFactories();
    if (!FForeignKeys)
        FForeignKeys =
            std::make_unique<TForeignKeyStep>(Command().Creator(), factories.DestFactory->GetSqlExecutor(),
                                              factories.DestFactory->GetConnection());
    return *FForeignKeys;
}

std::string TTableItemMapDestColumnOptions::ResolveDestName(const std::string& name) {
    NewTable = false;
    TSchemaContainOptions& container = Container();
    container.Refresh();
    FDestName = name;
    if (!container.IsNewTable(name)) return name;
    NewTable = true;
    FDestName = CreateTable(name);
    FReport.Merge(Command().TakeReport());
    return FDestName;
}

TNameStyle TTableItemMapDestColumnOptions::NameStyle() const {
    return NameStyleOf(Container().BatchOptions().NameStyle);
}

std::string TTableItemMapDestColumnOptions::NewTableName(const std::string& sourceName) {
    return TDestNameMapper(Command().Creator(), NameStyle()).TableName(sourceName);
}

std::string TTableItemMapDestColumnOptions::CreateTable(const std::string& name) {
    const TAppObjects& factories = ConvertFactories();
    std::string sourceDBType = factories.SourceFactory->GetDictionary().GetProviderName();
    std::string destDBType = factories.DestFactory->GetDictionary().GetProviderName();
    std::string destSchema = Container().SchemaOptions().Schema;
    TSourceOptions& source = FSourceSet->SourceOptions();
    Command().SetNameStyle(NameStyle());
    if (auto* table = dynamic_cast<TTableSourceOptions*>(&source))
        return Command().CreateFromTable(sourceDBType, table->GetSchema(), table->GetTable(), destDBType,
                                         destSchema, name);
    source.PrepareConvert();
    TTableCreateHelper helper;
    helper.SetColumns(source.TableStruct().FieldTypeNames(), destDBType);
    return Command().CreateFromColumns(destSchema, name, helper.ColumnTypes);
}

void TTableItemMapDestColumnOptions::AfterConvertItem() {
    if (auto* table = dynamic_cast<TTableSourceOptions*>(&FSourceSet->SourceOptions()))
        ForeignKeys().AddLoaded(table->GetTable(), Container().SchemaOptions().Schema, FDestName);
    if (!NewTable || !FCommand) return;
    FCommand->CreateIndexes();
    FReport.Merge(FCommand->TakeReport());
    const TTableInfo& created = FCommand->TableInfo();
    if (FCommand->Creator().SupportsForeignKeys())
        ForeignKeys().AddCreated(created.Schema, created.TableName, created.ForeignKeys);
}

TSchemaReport TTableItemMapDestColumnOptions::BeforeConvertAll(const std::vector<std::string>& destTables) {
    if (!Command().Creator().SupportsForeignKeys()) return {};
    return ForeignKeys().DropBetween(Container().SchemaOptions().Schema, destTables);
}

TSchemaReport TTableItemMapDestColumnOptions::AfterConvertAll() {
    return FForeignKeys ? FForeignKeys->Run() : TSchemaReport();
}

TForeignKeyStep::TTables TTableItemMapDestColumnOptions::TakeLoadedTables() {
    return FForeignKeys ? FForeignKeys->TakeTables() : TForeignKeyStep::TTables();
}

void TTableItemMapDestColumnOptions::AddLoadedTables(TForeignKeyStep::TTables tables) {
    if (!tables.Empty()) ForeignKeys().AddTables(std::move(tables));
}

// ---- "Tables To Tables"

TNToNItemMapOptions::TNToNItemMapOptions(const TConvertTypeOptions& typeOptions,
                                         TConvertSessionObjectFactory& factory)
    : FSourceColumns(factory.NewItemMapSourceColumnOptions(typeOptions.SourceType)),
      FDestColumns(factory.NewItemMapDestColumnOptions(typeOptions.DestType)) {
    FSourceColumns->SetShared(&FItems, nullptr);
    FDestColumns->SetShared(&FItems, nullptr, nullptr);
}

TNToNItemMapOptions::~TNToNItemMapOptions() = default;

void TNToNItemMapOptions::SetSourceSet(TSourceSetOptions* sourceSet) {
    TItemMapOptions::SetSourceSet(sourceSet);
    FSourceColumns->SetShared(&FItems, sourceSet);
    FDestColumns->SetShared(&FItems, sourceSet, FDestSet);
}

void TNToNItemMapOptions::SetDestSet(TDestSetOptions* destSet) {
    TItemMapOptions::SetDestSet(destSet);
    FDestColumns->SetShared(&FItems, FSourceSet, destSet);
}

void TNToNItemMapOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    FSourceColumns->SaveToFile(fileName, section);
    FDestColumns->SaveToFile(fileName, section);
}

void TNToNItemMapOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    FSourceColumns->LoadFromFile(fileName, section);
    FDestColumns->LoadFromFile(fileName, section);
}

bool TNToNItemMapOptions::Equals(TDataConvertModel& other) {
    auto& o = dynamic_cast<TNToNItemMapOptions&>(other);
    return FItems == o.FItems && FDestColumns->Equals(*o.FDestColumns);
}

int TNToNItemMapOptions::ItemCount() {
    int count = 0;
    for (const TItemMapItem& item : FItems) count += item.Include ? 1 : 0;
    return count;
}

int TNToNItemMapOptions::GetOriginIndex(int n) const {
    int seen = 0;
    for (size_t p = 0; p < FItems.size(); ++p)
        if (FItems[p].Include && seen++ == n) return static_cast<int>(p);
    throw EError("TNToNItemMapOptions.GetOriginIndex(" + std::to_string(n) + ")");
}

std::string TNToNItemMapOptions::DestTableName(int position) {
    std::string dest = ItemDest(position);
    if (!SameText(dest, "To Be Created")) return dest;
    auto& sourceSet = dynamic_cast<TNItemSourceSetOptions&>(*FSourceSet);
    return FDestColumns->NewTableName(sourceSet.DefaultDestName(ItemSource(position)));
}

std::optional<std::vector<std::pair<std::string, std::string>>> TNToNItemMapOptions::DestTables() {
    auto* set = dynamic_cast<TNItemDestSetOptions*>(FDestSet);
    auto* container = set ? dynamic_cast<TSchemaContainOptions*>(&set->Container()) : nullptr;
    if (!container) return std::nullopt;
    std::vector<std::pair<std::string, std::string>> tables;
    for (int n = 0; n < ItemCount(); ++n)
        tables.emplace_back(container->SchemaOptions().Schema, DestTableName(GetOriginIndex(n)));
    return tables;
}

void TNToNItemMapOptions::ConfigOne(int index) {
    int position = GetOriginIndex(index);
    std::string source = ItemSource(position);
    auto& sourceSet = dynamic_cast<TNItemSourceSetOptions&>(*FSourceSet);
    sourceSet.PrepareItem(sourceSet.IndexOfItem(source));
    std::string dest = DestTableName(position);
    try {
        dest = FDestColumns->ResolveDestName(dest);
    } catch (const std::exception& e) {
        // A table that could not be created fails its item here, with the database's message,
        // rather than later (or, for "Struct Only", never).
        TLog::GetLogger("Global").Error(std::string("TNToNItemMapOptions.ConfigOne: ") + e.what());
        throw;
    }
    SetItemDest(position, dest);
    FDestSet->PrepareItem({.DestItem = dest, .SourceItem = source});
    FDestColumns->ApplyFieldMap(source);
}

void TNToNItemMapOptions::AfterConvertOne(int) {
    FDestColumns->AfterConvertItem();
}

TSchemaReport TNToNItemMapOptions::TakeSchemaReport() {
    return FDestColumns->TakeSchemaReport();
}

TSchemaReport TNToNItemMapOptions::BeforeConvertAll() {
    std::vector<std::string> tables;
    for (int n = 0; n < ItemCount(); ++n) tables.push_back(DestTableName(GetOriginIndex(n)));
    return FDestColumns->BeforeConvertAll(tables);
}

TSchemaReport TNToNItemMapOptions::AfterConvertAll() {
    return FDestColumns->AfterConvertAll();
}

TForeignKeyStep::TTables TNToNItemMapOptions::TakeLoadedTables() {
    return FDestColumns->TakeLoadedTables();
}

void TNToNItemMapOptions::AddLoadedTables(TForeignKeyStep::TTables tables) {
    FDestColumns->AddLoadedTables(std::move(tables));
}
