#pragma once
// The window-mode half of the session object factory: pages, UI packages, controllers and the
// view configuration of a session's kind. The option objects come from the session layer's
// factory; these are the Qt objects that edit them.
#include <memory>
#include <string>

class TConvertTypeOptions;
class TConvertSession;
class TWizardDlg;
class TUIPackage;
class TConvertUIPackage;
class TConvertSessionViewConfiguration;
class TDataConvertController;
class TSourceSetController;
class TSourceController;
class TDestSetController;
class TDestController;
class TItemMapController;
class TFieldMapController;
class TPreviewController;
class TConvertSessionExecuteController;

class TConvertSessionObjectFactory;

namespace UIFactory {

// The published session object factory (registers the window-mode classes on first use).
TConvertSessionObjectFactory& SessionFactory();

// A page of the wizards; fails with "Error ItemType/DlgType: <item type>/<dialog type>".
std::unique_ptr<TWizardDlg> NewDialog(const std::string& itemType, const std::string& dialogType);

std::unique_ptr<TConvertUIPackage> NewConvertUIPackage(const TConvertTypeOptions& typeOptions);
std::unique_ptr<TConvertSessionViewConfiguration> NewViewConfiguration(TConvertSession& session,
                                                                       TConvertUIPackage& package);

std::unique_ptr<TUIPackage> NewSourceAreaUIPackage(const TConvertTypeOptions& typeOptions);
std::unique_ptr<TUIPackage> NewDestAreaUIPackage(const TConvertTypeOptions& typeOptions);
std::unique_ptr<TUIPackage> NewItemMapUIPackage(const TConvertTypeOptions& typeOptions);
std::unique_ptr<TUIPackage> NewFieldMapUIPackage(const TConvertTypeOptions& typeOptions);
std::unique_ptr<TUIPackage> NewPreviewUIPackage(const TConvertTypeOptions& typeOptions);
std::unique_ptr<TUIPackage> NewExecuteUIPackage(const TConvertTypeOptions& typeOptions);
std::unique_ptr<TUIPackage> NewSourceUIPackage(const std::string& type);
std::unique_ptr<TUIPackage> NewSourceSetChoiceUIPackage(const std::string& itemType);
std::unique_ptr<TUIPackage> NewDestUIPackage(const std::string& type);
std::unique_ptr<TUIPackage> NewDestSetContainUIPackage(const std::string& itemType);

std::unique_ptr<TSourceSetController> NewSourceSetController(const TConvertTypeOptions& typeOptions);
std::unique_ptr<TDestSetController> NewDestSetController(const TConvertTypeOptions& typeOptions);
// Nothing for type options of none of the three set types.
std::unique_ptr<TItemMapController> NewItemMapController(const TConvertTypeOptions& typeOptions);
std::unique_ptr<TFieldMapController> NewFieldMapController(const TConvertTypeOptions& typeOptions);
std::unique_ptr<TPreviewController> NewPreviewController(const TConvertTypeOptions& typeOptions);
std::unique_ptr<TConvertSessionExecuteController> NewExcuteController(const TConvertTypeOptions& typeOptions);
std::unique_ptr<TSourceController> NewSourceController(const std::string& type);
std::unique_ptr<TDataConvertController> NewSourceSetChoiceController(const std::string& itemType);
std::unique_ptr<TDestController> NewDestController(const std::string& type);
std::unique_ptr<TDataConvertController> NewDestSetContainController(const std::string& itemType);

}  // namespace UIFactory

// Registers the window-mode classes (packages, controllers) with the class registry.
void RegisterWizardClasses();
