#include "ui/wizard/UConvertUIObjectFactory.h"

#include <mutex>

#include "db/URttiUtil.h"
#include "platform/os/UErrors.h"
#include "session/UConvertFactories.h"
#include "session/UConvertSessionObjectFactory.h"
#include "ui/wizard/UConvertDlg.h"
#include "ui/wizard/UConvertPages.h"
#include "ui/wizard/UConvertRunOptionControllers.h"
#include "ui/wizard/UConvertSessionExecuteController.h"
#include "ui/wizard/UConvertSessionViewConfiguration.h"
#include "ui/wizard/UConvertUIPackage.h"
#include "ui/wizard/UDestControllers.h"
#include "ui/wizard/UDestUIPackages.h"
#include "ui/wizard/UMapControllers.h"
#include "ui/wizard/UMapUIPackages.h"
#include "ui/wizard/UOutputUIPackages.h"
#include "ui/wizard/USourceControllers.h"
#include "ui/wizard/USourceUIPackages.h"
#include "ui/wizard/USummaryDlg.h"

void RegisterWizardClasses() {
    TRttiUtil::RegisterClass<TTableSourceUIPackage>("UTableSourceUIPackage.TTableSourceUIPackage");
    TRttiUtil::RegisterClass<TTableSourceController>("UTableSourceController.TTableSourceController");
    TRttiUtil::RegisterClass<TQuerySourceUIPackage>("UQuerySourceUIPackage.TQuerySourceUIPackage");
    TRttiUtil::RegisterClass<TQuerySourceController>("UQuerySourceController.TQuerySourceController");
    TRttiUtil::RegisterClass<TSchemaChoiceUIPackage>("USchemaChoiceUIPackage.TSchemaChoiceUIPackage");
    TRttiUtil::RegisterClass<TSchemaChoiceController>("USchemaChoiceController.TSchemaChoiceController");
    TRttiUtil::RegisterClass<TTableDestUIPackage>("UTableDestUIPackage.TTableDestUIPackage");
    TRttiUtil::RegisterClass<TTableDestController>("UTableDestController.TTableDestController");
    TRttiUtil::RegisterClass<TSchemaContainUIPackage>("USchemaContainUIPackage.TSchemaContainUIPackage");
    TRttiUtil::RegisterClass<TSchemaContainController>("USchemaContainController.TSchemaContainController");
}

namespace UIFactory {

namespace {

TConvertSessionObjectFactory& Sessions() {
    return SessionFactory();
}

std::string Qualified(const std::string& name) {
    return "U" + name + ".T" + name;
}

template <class B>
std::unique_ptr<B> ByName(const std::string& name, const char* baseName) {
    return TRttiUtil::CreateInstanceAs<B>(Qualified(name), baseName);
}

[[noreturn]] void TypeError(const std::string& operation, const TConvertTypeOptions& type) {
    throw EError("TConvertSessionObjectFactory." + operation + " Error ConvertTypeOptions: " + type.ToText());
}

bool IsSetWithoutItems(const std::string& destType) {
    return destType == "TableSet" || destType == "MongoCollectionSet";
}

}  // namespace

TConvertSessionObjectFactory& SessionFactory() {
    static std::once_flag registered;
    std::call_once(registered, RegisterWizardClasses);
    auto* factory = dynamic_cast<TConvertSessionObjectFactory*>(ConvertFactories().SessionObjectFactory);
    if (!factory) throw EError("Cast Error: TSessionObjectFactory to TConvertSessionObjectFactory");
    return *factory;
}

std::unique_ptr<TWizardDlg> NewDialog(const std::string& itemType, const std::string& dialogType) {
    if (dialogType == "Source" && itemType == "Table") return std::make_unique<TOpenTableDlg>();
    if (dialogType == "Source" && itemType == "Query") return std::make_unique<TOpenQueryDlg>();
    if (dialogType == "SourceSet" && itemType == "TableSet") return std::make_unique<TSelectSourceDBSchemaDlg>();
    if (dialogType == "Dest" && itemType == "Table") return std::make_unique<TSetTableDlg>();
    if (dialogType == "DestSet" && itemType == "TableSet") return std::make_unique<TSelectDestDBSchemaDlg>();
    if (dialogType == "Summary") {
        if (itemType == "Table") return std::make_unique<TPreviewSummaryDlg>();
        return std::make_unique<TSimpleSummaryDlg>();
    }
    if (dialogType == "Convert") {
        if (IsSetType(itemType)) return std::make_unique<TOutputAllDlg>();
        return std::make_unique<TOutputDlg>();
    }
    throw EError("Error ItemType/DlgType: " + itemType + "/" + dialogType);
}

std::unique_ptr<TConvertUIPackage> NewConvertUIPackage(const TConvertTypeOptions& typeOptions) {
    if (typeOptions.IsNToN()) return std::make_unique<TBatchConvertUIPackage>(typeOptions);
    return std::make_unique<TConvertUIPackage>(typeOptions);
}

std::unique_ptr<TConvertSessionViewConfiguration> NewViewConfiguration(TConvertSession& session,
                                                                       TConvertUIPackage& package) {
    return std::make_unique<TConvertSessionViewConfiguration>(session, package);
}

std::unique_ptr<TUIPackage> NewSourceAreaUIPackage(const TConvertTypeOptions& type) {
    if (type.Is1To1()) return NewSourceUIPackage(type.SourceType);
    if (type.IsNTo1() || type.IsNToN())
        return std::make_unique<TNItemSourceSetUIPackage>(ItemTypeOf(type.SourceType), type.SetType());
    TypeError("NewSourceAreaUIPackage", type);
}

std::unique_ptr<TUIPackage> NewDestAreaUIPackage(const TConvertTypeOptions& type) {
    if (type.Is1To1() || type.IsNTo1()) return NewDestUIPackage(type.DestType);
    if (type.IsNToN()) return std::make_unique<TNItemDestSetUIPackage>(ItemTypeOf(type.DestType));
    TypeError("NewDestAreaUIPackage", type);
}

std::unique_ptr<TUIPackage> NewItemMapUIPackage(const TConvertTypeOptions& type) {
    if (type.Is1To1() || type.IsNTo1()) return std::make_unique<TPartUIPackage>();
    if (type.IsNToN()) return std::make_unique<TItemMapUIPackage>();
    TypeError("NewItemMapUIPackage", type);
}

std::unique_ptr<TUIPackage> NewFieldMapUIPackage(const TConvertTypeOptions& type) {
    if (IsSetWithoutItems(type.DestType)) return std::make_unique<TPartUIPackage>();
    return std::make_unique<TFieldMapUIPackage>();
}

std::unique_ptr<TUIPackage> NewPreviewUIPackage(const TConvertTypeOptions& type) {
    if (type.DestType == "Table") return std::make_unique<TGridPreviewUIPackage>();
    return std::make_unique<TPartUIPackage>();
}

std::unique_ptr<TUIPackage> NewExecuteUIPackage(const TConvertTypeOptions& type) {
    if (type.Is1To1()) return std::make_unique<TConvertExecuteUIPackage>();
    if (type.IsNTo1() || type.IsNToN()) return std::make_unique<TNItemConvertExecuteUIPackage>();
    TypeError("NewExecuteUIPackage", type);
}

std::unique_ptr<TUIPackage> NewSourceUIPackage(const std::string& type) {
    std::string name = Sessions().GetSourceTypeClass(type, "SourceUIPackage");
    if (name == "ShowDataSourceUIPackage") return std::make_unique<TShowDataSourceUIPackage>(type + "_Origin");
    return ByName<TSourceUIPackage>(name, "TSourceUIPackage");
}

std::unique_ptr<TUIPackage> NewSourceSetChoiceUIPackage(const std::string& itemType) {
    return ByName<TPartUIPackage>(Sessions().GetSourceTypeClass(itemType, "SourceSetChoiceUIPackage"),
                                  "TPartUIPackage");
}

std::unique_ptr<TUIPackage> NewDestUIPackage(const std::string& type) {
    return ByName<TPartUIPackage>(Sessions().GetDestTypeClass(type, "DestUIPackage"), "TPartUIPackage");
}

std::unique_ptr<TUIPackage> NewDestSetContainUIPackage(const std::string& itemType) {
    return ByName<TPartUIPackage>(Sessions().GetDestTypeClass(itemType, "DestSetContainUIPackage"),
                                  "TPartUIPackage");
}

std::unique_ptr<TSourceSetController> NewSourceSetController(const TConvertTypeOptions& type) {
    if (type.Is1To1()) return std::make_unique<T1ItemSourceSetController>(type.SourceType);
    if (type.IsNTo1() || type.IsNToN())
        return std::make_unique<TNItemSourceSetController>(ItemTypeOf(type.SourceType), type.SetType());
    TypeError("NewSourceSetController", type);
}

std::unique_ptr<TDestSetController> NewDestSetController(const TConvertTypeOptions& type) {
    if (type.Is1To1() || type.IsNTo1()) return std::make_unique<T1ItemDestSetController>(type.DestType);
    if (type.IsNToN()) return std::make_unique<TNItemDestSetController>(ItemTypeOf(type.DestType));
    TypeError("NewDestSetController", type);
}

std::unique_ptr<TItemMapController> NewItemMapController(const TConvertTypeOptions& type) {
    if (type.Is1To1() || type.IsNTo1()) return std::make_unique<TNullItemMapController>();
    if (type.IsNToN()) return std::make_unique<TNToNItemMapController>();
    return nullptr;
}

std::unique_ptr<TFieldMapController> NewFieldMapController(const TConvertTypeOptions& type) {
    if (type.DestType == "Table") return std::make_unique<TTableFieldMapController>();
    if (IsSetWithoutItems(type.DestType)) return std::make_unique<TNullFieldMapController>();
    TypeError("NewFieldMapController", type);
}

std::unique_ptr<TPreviewController> NewPreviewController(const TConvertTypeOptions& type) {
    if (type.DestType == "Table") return std::make_unique<TGridPreviewController>();
    return std::make_unique<TNullPreviewController>();
}

std::unique_ptr<TConvertSessionExecuteController> NewExcuteController(const TConvertTypeOptions& type) {
    if (type.Is1To1()) return std::make_unique<TConvertSessionExecuteController>();
    if (type.IsNTo1() || type.IsNToN()) return std::make_unique<TNItemConvertSessionExecuteController>();
    TypeError("NewExcuteController", type);
}

std::unique_ptr<TSourceController> NewSourceController(const std::string& type) {
    std::string name = Sessions().GetSourceTypeClass(type, "SourceController");
    if (name == "ShowDataSourceController") return std::make_unique<TShowDataSourceController>(type + "_Origin");
    return ByName<TSourceController>(name, "TSourceController");
}

std::unique_ptr<TDataConvertController> NewSourceSetChoiceController(const std::string& itemType) {
    return ByName<TDataConvertController>(Sessions().GetSourceTypeClass(itemType, "SourceSetChoiceController"),
                                          "TDataConvertController");
}

std::unique_ptr<TDestController> NewDestController(const std::string& type) {
    return ByName<TDestController>(Sessions().GetDestTypeClass(type, "DestController"), "TDestController");
}

std::unique_ptr<TDataConvertController> NewDestSetContainController(const std::string& itemType) {
    return ByName<TDataConvertController>(Sessions().GetDestTypeClass(itemType, "DestSetContainController"),
                                          "TDataConvertController");
}

}  // namespace UIFactory
