#include "session/UConvertSession.h"

#include <filesystem>

#include "base/ULogger.h"
#include "base/USettings.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "platform/os/UMyIniFile.h"
#include "platform/os/URegistry.h"
#include "platform/os/UTextUtil.h"
#include "read/UDataReader.h"
#include "session/UConvertFactories.h"
#include "session/UConvertRowsOptions.h"
#include "session/UConvertSessionObjectFactory.h"
#include "session/UDestOptions.h"
#include "session/UItemMapOptions.h"
#include "session/USourceOptions.h"

namespace fs = std::filesystem;

namespace {

constexpr int RecentListSize = 10;

std::string RecentValueName(int i) {
    return "File" + std::to_string(i + 1);
}

// "Software\Korvane\Marrowgate\" + the kind's list key (the bare product key without one).
std::string RecentListRegKey(const std::string& listKey) {
    return listKey.empty() ? std::string(ProductRegKey) : std::string(ProductRegKey) + "\\" + listKey;
}

}  // namespace

// ---- TTaskSession

void TTaskSession::SetFileSetting(const TSessionFileSetting& setting) {
    FFileSetting = setting;
}

std::string TTaskSession::OptionSection() const {
    return FFileSetting.SectionName.empty() ? "Convert" : FFileSetting.SectionName;
}

void TTaskSession::SaveToFile(const std::string& fileName) {
    FFileName = fileName;
    std::error_code error;
    if (fs::exists(fileName, error))
        fs::copy_file(fileName, fileName + ".bak", fs::copy_options::overwrite_existing, error);
    AddToRecentList(fileName);
    // Every option object writes into one copy held in memory: the file is saved once, whole.
    TIniFileScope file(fileName, TIniFileScope::Write);
    SaveOptions(fileName);
    file.Commit();
}

void TTaskSession::LoadFromFile(const std::string& fileName) {
    FFileName = fileName;
    AddToRecentList(fileName);
    TIniFileScope file(fileName, TIniFileScope::Read);  // parsed once for every option object
    LoadOptions(fileName);
    AfterLoad(fileName);
}

std::vector<std::string> RecentSessionFiles(const std::string& listKey) {
    std::string key = RecentListRegKey(listKey);
    std::vector<std::string> files;
    for (int i = 0; i < RecentListSize; ++i) {
        if (!RegValueExists(key, RecentValueName(i))) break;
        std::string file = RegReadString(key, RecentValueName(i));
        if (!file.empty()) files.push_back(file);
    }
    return files;
}

std::vector<std::string> TTaskSession::RecentFiles() const {
    return RecentSessionFiles(FFileSetting.RecentListKey);
}

void AddRecentSessionFile(const std::string& listKey, const std::string& fileName) {
    TRegistryUpdate store;
    std::vector<std::string> files{fileName};
    for (const std::string& file : RecentSessionFiles(listKey))
        if (file != fileName && static_cast<int>(files.size()) < RecentListSize) files.push_back(file);
    std::string key = RecentListRegKey(listKey);
    for (int i = 0; i < RecentListSize; ++i)
        RegWriteString(key, RecentValueName(i), i < static_cast<int>(files.size()) ? files[i] : "");
    store.Commit();
}

void TTaskSession::AddToRecentList(const std::string& fileName) const {
    AddRecentSessionFile(FFileSetting.RecentListKey, fileName);
}

bool TTaskSession::IsModified() {
    if (FFileName.empty()) return true;
    std::unique_ptr<TTaskSession> copy = NewBlankCopy();
    copy->LoadFromFile(FFileName);
    return !copy->Equals(*this);
}

std::string TTaskSession::Title() {
    return FFileName.empty() ? Description() : FFileName;
}

// ---- TConvertSession

TConvertSession::TConvertSession(std::unique_ptr<TConvertTypeOptions> typeOptions,
                                 TConvertSessionObjectFactory& factory)
    : FFactory(factory),
      FTypeOptions(std::move(typeOptions)),
      FSourceSet(factory.NewSourceSetOptions(*FTypeOptions)),
      FDestSet(factory.NewDestSetOptions(*FTypeOptions)),
      FItemMap(factory.NewItemMapOptions(*FTypeOptions)),
      FRowsSelect(std::make_unique<TConvertRowsSelectOptions>()),
      FMisc(std::make_unique<TConvertMiscOptions>()) {
    FItemMap->SetSourceSet(FSourceSet.get());
    FItemMap->SetDestSet(FDestSet.get());
    FModels = {FTypeOptions.get(), FSourceSet.get(),  FDestSet.get(),
               FItemMap.get(),     FRowsSelect.get(), FMisc.get()};
}

TConvertSession::~TConvertSession() = default;

bool TConvertSession::Equals(TTaskSession& other) {
    auto* o = dynamic_cast<TConvertSession*>(&other);
    if (!o || o->FModels.size() != FModels.size()) return false;
    for (size_t i = 0; i < FModels.size(); ++i)
        if (!FModels[i]->Equals(*o->FModels[i])) return false;
    return true;
}

void TConvertSession::SaveOptions(const std::string& fileName) {
    for (TDataConvertModel* model : FModels) model->SaveToFile(fileName, OptionSection());
}

void TConvertSession::LoadOptions(const std::string& fileName) {
    for (TDataConvertModel* model : FModels) {
        model->LoadFromFile(fileName, OptionSection());
        model->Refresh();
    }
}

void TConvertSession::AfterLoad(const std::string& fileName) {
    if (FTypeOptions->ConvertType.empty())
        FTypeOptions->ConvertType = FFactory.GetConvertTypeByExt(fs::path(fileName).extension().string());
}

bool TConvertSession::IsBlank() {
    return FileName().empty() && (FDestSet->Description().empty() || GetItemCount() == 0);
}

std::unique_ptr<TTaskSession> TConvertSession::NewBlankCopy() {
    return FFactory.NewSession(FTypeOptions->Clone());
}

std::string TConvertSession::Description() {
    return "From : " + FSourceSet->Description() + "\r\n" + "To : " + FDestSet->Description();
}

int TConvertSession::GetItemCount() {
    return FItemMap->ItemCount();
}

std::vector<std::string> TConvertSession::RunNotes() {
    return FSourceSet->RunNotes(GetItemCount());
}

void TConvertSession::ConfigOne(int index) {
    FItemMap->ConfigOne(index);
    TLogger& log = TLog::GetLogger("Global");
    for (TDataConvertModel* model : FModels) log.Debug(model->Describe());
    FItem.SetOptions(&FSourceSet->SourceOptions(), &FDestSet->DestOptions(), FRowsSelect.get(), FMisc.get());
}

bool TConvertSession::NeedConvert() {
    return FDestSet->DestOptions().ConvertsData();
}
void TConvertSession::AfterConvertOne(int index) {
    FItemMap->AfterConvertOne(index);
}
TSchemaReport TConvertSession::TakeSchemaReport() {
    return FItemMap->TakeSchemaReport();
}
TSchemaReport TConvertSession::AfterConvertAll() {
    return FItemMap->AfterConvertAll();
}
TForeignKeyStep::TTables TConvertSession::TakeLoadedTables() {
    return FItemMap->TakeLoadedTables();
}
void TConvertSession::AddLoadedTables(TForeignKeyStep::TTables tables) {
    FItemMap->AddLoadedTables(std::move(tables));
}
std::string TConvertSession::ConfiguredDest(int index) {
    return FItemMap->ConfiguredDest(index);
}
void TConvertSession::SetConfiguredDest(int index, const std::string& dest) {
    FItemMap->SetConfiguredDest(index, dest);
}

std::optional<std::vector<std::string>> TConvertSession::DestTables() {
    std::optional<std::vector<std::pair<std::string, std::string>>> tables = FItemMap->DestTables();
    if (!tables) return std::nullopt;
    TDBDictionary& dictionary = ConvertFactories().DestFactory->GetDictionary();
    std::string current;  // asked once, when a table needs it
    std::vector<std::string> names;
    for (const auto& [schema, table] : *tables) {
        std::string owner = Trim(schema);
        if (owner.empty()) owner = current.empty() ? (current = dictionary.GetCurrentSchema()) : current;
        names.push_back(dictionary.GetQualifiedName(owner, table));
    }
    return names;
}

std::vector<std::string> TConvertSession::BadFiles() {
    std::vector<std::string> sources;
    if (auto* set = dynamic_cast<TNItemSourceSetOptions*>(FSourceSet.get()))
        sources = set->Items();
    else if (auto* table = dynamic_cast<TTableSourceOptions*>(&FSourceSet->SourceOptions()))
        sources = {table->GetTable()};
    else
        sources = {""};  // a query's reader has no table name
    std::vector<std::string> files;
    for (const std::string& source : sources) files.push_back(FileNamePart(source) + "_bad.csv");
    return files;
}

int TConvertSession::ParallelItems() {
    auto* destSet = dynamic_cast<TNItemDestSetOptions*>(FDestSet.get());
    auto* schema = destSet ? dynamic_cast<TSchemaContainOptions*>(&destSet->Container()) : nullptr;
    return schema ? schema->BatchOptions().Parallel : 1;
}

std::unique_ptr<TConvertSession> TConvertSession::LoadCopy(const std::string& fileName) {
    std::unique_ptr<TConvertSession> copy = FFactory.NewSession(FTypeOptions->Clone());
    TIniFileScope file(fileName, TIniFileScope::Read);
    copy->LoadOptions(fileName);
    copy->AfterLoad(fileName);
    return copy;
}

std::string TConvertSession::SourceItemName() {
    return FSourceSet->SourceOptions().SourceName();
}
std::string TConvertSession::DestItemName() {
    return FDestSet->DestOptions().DestName();
}
std::string TConvertSession::CurrentSourceDescription() {
    return FSourceSet->SourceOptions().SourceDescription();
}

std::string TConvertSession::SetItemNoun() {
    return TConvertSessionObjectFactory::GetSetItemNoun(FTypeOptions->SourceType);
}

void TConvertSession::SetSucceededItems(const std::vector<std::string>& items) {
    FSourceSet->SetChoiceValue(items);
}
