#include "session/UConvertSessionObjectFactory.h"

#include <filesystem>

#include "db/URttiUtil.h"
#include "platform/os/UErrors.h"
#include "platform/os/UMyIniFile.h"
#include "platform/os/UTextUtil.h"
#include "session/UConvertSession.h"
#include "session/UDestOptions.h"
#include "session/UItemMapOptions.h"
#include "session/USourceOptions.h"

namespace {

std::string QualifiedName(const std::string& className) {
    return "U" + className + ".T" + className;
}

template <class B>
std::unique_ptr<B> CreateByClassName(const std::string& className, const std::string& baseName) {
    return TRttiUtil::CreateInstanceAs<B>(QualifiedName(className), baseName);
}

std::string ExtensionOf(const std::string& fileName) {
    return std::filesystem::path(fileName).extension().string();
}

}  // namespace

TConvertSessionObjectFactory::~TConvertSessionObjectFactory() = default;

void TConvertSessionObjectFactory::Initialize() {
    RegisterExtensions();
    RegisterSessionFileSettings();
    RegisterForms();
    RegisterClasses();
}

void TConvertSessionObjectFactory::AddExtension(const std::string& ext, const std::string& kind) {
    FExtensions.emplace_back(ext, kind);
}

void TConvertSessionObjectFactory::AddSessionFileSetting(const std::string& kind,
                                                         const TSessionFileSetting& setting) {
    FFileSettings[kind] = setting;
}

bool TConvertSessionObjectFactory::IsSessionFile(const std::string& fileName) {
    std::string ext = ExtensionOf(fileName);
    for (const auto& [known, kind] : FExtensions)
        if (known == ext) return true;
    return false;
}

std::string TConvertSessionObjectFactory::GetConvertTypeByExt(const std::string& ext) const {
    for (const auto& [known, kind] : FExtensions)
        if (SameText(known, ext)) return kind;
    return "";
}

TSessionFileSetting TConvertSessionObjectFactory::GetSessionFileSetting(const std::string& kind) const {
    auto it = FFileSettings.find(kind);
    return it == FFileSettings.end() ? TSessionFileSetting{} : it->second;
}

std::unique_ptr<TIniFileScope> OpenSessionFile(const std::string& fileName) {
    std::error_code ec;
    if (!std::filesystem::exists(fileName, ec)) throw EError("session file: " + fileName + " not exists.");
    std::unique_ptr<TIniFileScope> file;
    try {
        file = std::make_unique<TIniFileScope>(fileName, TIniFileScope::Read);
    } catch (const EError& e) {
        throw EError(std::string("session file: ") + e.what());
    }
    if (TConvertTypeOptions::SessionSectionOf(fileName).empty())
        throw EError("session file: " + fileName +
                     " is not a session file (it has no section Load, Unload, Import, Export or Convert).");
    return file;
}

std::unique_ptr<TConvertSession> TConvertSessionObjectFactory::LoadSession(const std::string& fileName) {
    TIniFileScope file(fileName, TIniFileScope::Read);  // parsed once for the kind and every option
    std::unique_ptr<TConvertTypeOptions> typeOptions = TConvertTypeOptions::CreateFromFile(fileName);
    if (!typeOptions)
        typeOptions = TConvertTypeOptions::CreateFromKind(GetConvertTypeByExt(ExtensionOf(fileName)));
    std::unique_ptr<TConvertSession> session = NewSession(std::move(typeOptions));
    session->LoadFromFile(fileName);
    return session;
}

void TConvertSessionObjectFactory::RegisterSourceClass(const std::string& type, const std::string& role,
                                                       const std::string& className) {
    FSourceClasses[role][LowerCase(type)] = className;
}

void TConvertSessionObjectFactory::RegisterDestClass(const std::string& type, const std::string& role,
                                                     const std::string& className) {
    FDestClasses[role][LowerCase(type)] = className;
}

std::string TConvertSessionObjectFactory::TypeClass(const TClassTable& table, const std::string& type,
                                                    const std::string& role, const std::string& side) const {
    std::string where = "TConvertSessionObjectFactory.Get" + side + "TypeClass ";
    std::string what = " Error " + side + "Type/ClassType: " + type + "/" + role;
    auto roleTable = table.find(role);
    if (roleTable == table.end()) throw EError(where + "TryGetValue False" + what);
    std::string key = SameText(type, "Csv") || SameText(type, "Tsv") ? "txt" : LowerCase(type);
    auto entry = roleTable->second.find(key);
    if (entry == roleTable->second.end() || entry->second.empty())
        throw EError(where + "Result Empty" + what);
    return entry->second;
}

std::string TConvertSessionObjectFactory::GetSourceTypeClass(const std::string& type,
                                                             const std::string& role) const {
    return TypeClass(FSourceClasses, type, role, "Source");
}

std::string TConvertSessionObjectFactory::GetDestTypeClass(const std::string& type,
                                                           const std::string& role) const {
    return TypeClass(FDestClasses, type, role, "Dest");
}

bool TConvertSessionObjectFactory::IsFileType(const std::string& type) {
    for (const char* file : {"Txt", "Csv", "Tsv", "Ini", "Excel", "Xml", "Json", "Rdf"})
        if (type == file) return true;
    return false;
}

std::string TConvertSessionObjectFactory::GetSetItemNoun(const std::string& type) {
    if (type == "TableSet") return "tables";
    if (type == "MongoCollectionSet") return "collections";
    return "files";
}

std::string TConvertSessionObjectFactory::SetTypeError(const std::string& operation,
                                                       const TConvertTypeOptions& typeOptions) const {
    return "TConvertSessionObjectFactory." + operation + " Error ConvertTypeOptions: " + typeOptions.ToText();
}

std::unique_ptr<TConvertSession> TConvertSessionObjectFactory::NewSession(
    std::unique_ptr<TConvertTypeOptions> typeOptions) {
    std::string kind = typeOptions->ConvertType;
    auto session = std::make_unique<TConvertSession>(std::move(typeOptions), *this);
    session->SetFileSetting(GetSessionFileSetting(kind));
    return session;
}

std::unique_ptr<TSourceSetOptions> TConvertSessionObjectFactory::NewSourceSetOptions(
    const TConvertTypeOptions& t) {
    if (t.Is1To1()) return std::make_unique<T1ItemSourceSetOptions>(t.SourceType, *this);
    if (t.IsNTo1() || t.IsNToN())
        return std::make_unique<TNItemSourceSetOptions>(ItemTypeOf(t.SourceType), t.SetType(), *this);
    throw EError(SetTypeError("NewSourceSetOptions", t));
}

std::unique_ptr<TDestSetOptions> TConvertSessionObjectFactory::NewDestSetOptions(
    const TConvertTypeOptions& t) {
    if (t.Is1To1() || t.IsNTo1()) return std::make_unique<T1ItemDestSetOptions>(t.DestType, *this);
    if (t.IsNToN()) return std::make_unique<TNItemDestSetOptions>(ItemTypeOf(t.DestType), *this);
    throw EError(SetTypeError("NewDestSetOptions", t));
}

std::unique_ptr<TItemMapOptions> TConvertSessionObjectFactory::NewItemMapOptions(
    const TConvertTypeOptions& t) {
    if (t.Is1To1()) return std::make_unique<T1To1ItemMapOptions>();
    if (t.IsNTo1()) return std::make_unique<TNTo1ItemMapOptions>();
    if (t.IsNToN()) return std::make_unique<TNToNItemMapOptions>(t, *this);
    throw EError(SetTypeError("NewItemMapOptions", t));
}

std::unique_ptr<TSourceOptions> TConvertSessionObjectFactory::NewSourceOptions(const std::string& type) {
    return CreateByClassName<TSourceOptions>(GetSourceTypeClass(type, "SourceOptions"), "TSourceOptions");
}

std::unique_ptr<TSourceSetChoiceOptions> TConvertSessionObjectFactory::NewSourceSetChoiceOptions(
    const std::string& itemType) {
    return CreateByClassName<TSourceSetChoiceOptions>(GetSourceTypeClass(itemType, "SourceSetChoiceOptions"),
                                                      "TSourceSetChoiceOptions");
}

std::unique_ptr<TDestOptions> TConvertSessionObjectFactory::NewDestOptions(const std::string& type) {
    return CreateByClassName<TDestOptions>(GetDestTypeClass(type, "DestOptions"), "TDestOptions");
}

std::unique_ptr<TDestSetContainOptions> TConvertSessionObjectFactory::NewDestSetContainOptions(
    const std::string& itemType) {
    return CreateByClassName<TDestSetContainOptions>(GetDestTypeClass(itemType, "DestSetContainOptions"),
                                                     "TDestSetContainOptions");
}

TDBToDBSessionObjectFactory::TDBToDBSessionObjectFactory() {
    Initialize();
}

void TDBToDBSessionObjectFactory::RegisterExtensions() {
    AddExtension(".uld", "TableToTable");
    AddExtension(".ulq", "QueryToTable");
    AddExtension(".uls", "TableSetToTable");
    AddExtension(".ula", "TableSetToTableSet");
}

void TDBToDBSessionObjectFactory::RegisterSessionFileSettings() {
    AddSessionFileSetting("TableToTable",
                          {"TableSessions", "Import From Table Session(*.uld)|*.uld", "uld", "Load"});
    AddSessionFileSetting("QueryToTable",
                          {"QuerySessions", "Import From Query Session(*.ulq)|*.ulq", "ulq", "Load"});
    AddSessionFileSetting("TableSetToTableSet",
                          {"AllSessions", "Batch Table Import Session(*.ula)|*.ula", "ula", "Load"});
    AddSessionFileSetting(
        "TableSetToTable",
        {"SimilarTablesSessions", "Similar Tables To 1 Table Import Session(*.uls)|*.uls", "uls", "Load"});
}

void TDBToDBSessionObjectFactory::RegisterClasses() {
    struct TRow {
        bool source;
        const char* type;
        const char* role;
        const char* className;
    };
    static const TRow Rows[] = {
        {true, "Table_Origin", "SourceUIPackage", "TableSourceUIPackage"},
        {true, "Table_Origin", "SourceOptions", "TableSourceOptions"},
        {true, "Table_Origin", "SourceController", "TableSourceController"},
        {true, "Query_Origin", "SourceUIPackage", "QuerySourceUIPackage"},
        {true, "Query_Origin", "SourceOptions", "QuerySourceOptions"},
        {true, "Query_Origin", "SourceController", "QuerySourceController"},
        {true, "Table", "SourceUIPackage", "ShowDataSourceUIPackage"},
        {true, "Table", "SourceOptions", "TableSourceOptions"},
        {true, "Table", "SourceController", "ShowDataSourceController"},
        {true, "Query", "SourceUIPackage", "ShowDataSourceUIPackage"},
        {true, "Query", "SourceOptions", "QuerySourceOptions"},
        {true, "Query", "SourceController", "ShowDataSourceController"},
        {true, "Table", "SourceSetChoiceUIPackage", "SchemaChoiceUIPackage"},
        {true, "Table", "SourceSetChoiceOptions", "SchemaChoiceOptions"},
        {true, "Table", "SourceSetChoiceController", "SchemaChoiceController"},
        {false, "Table", "DestUIPackage", "TableDestUIPackage"},
        {false, "Table", "DestOptions", "TableDestOptions"},
        {false, "Table", "DestController", "TableDestController"},
        {false, "Table", "DestSetContainUIPackage", "SchemaContainUIPackage"},
        {false, "Table", "DestSetContainOptions", "SchemaContainOptions"},
        {false, "Table", "DestSetContainController", "SchemaContainController"},
    };
    // The window classes of these rows are not part of this build; their names stay in the tables.
    for (const TRow& row : Rows) {
        if (row.source)
            RegisterSourceClass(row.type, row.role, row.className);
        else
            RegisterDestClass(row.type, row.role, row.className);
    }
}

std::unique_ptr<TItemMapSourceColumnOptions> TDBToDBSessionObjectFactory::NewItemMapSourceColumnOptions(
    const std::string& sourceType) {
    if (sourceType != "TableSet")
        throw EError("TDBToDBSessionObjectFactory.NewItemMapSourceColumnOptions Error SourceType: " +
                     sourceType);
    return std::make_unique<TTableItemMapSourceColumnOptions>();
}

std::unique_ptr<TItemMapDestColumnOptions> TDBToDBSessionObjectFactory::NewItemMapDestColumnOptions(
    const std::string& destType) {
    if (destType != "TableSet")
        throw EError("TDBToDBSessionObjectFactory.NewItemMapDestColumnOptions Error DestType: " + destType);
    return std::make_unique<TTableItemMapDestColumnOptions>();
}

void RegisterSessionClasses() {
    TRttiUtil::RegisterClass<TTableSourceOptions>("UTableSourceOptions.TTableSourceOptions");
    TRttiUtil::RegisterClass<TQuerySourceOptions>("UQuerySourceOptions.TQuerySourceOptions");
    TRttiUtil::RegisterClass<TSchemaChoiceOptions>("USchemaChoiceOptions.TSchemaChoiceOptions");
    TRttiUtil::RegisterClass<TTableDestOptions>("UTableDestOptions.TTableDestOptions");
    TRttiUtil::RegisterClass<TSchemaContainOptions>("USchemaContainOptions.TSchemaContainOptions");
}
