#pragma once
// TDataConvertController pairs one option object (its model) with a view over a page's controls:
// load copies the model into the controls, save the controls into the model, validate checks the
// input, and a change refreshes the model and tells the parent. The family bases below add the
// slots the view configuration wires; the null classes stand in where a kind has no such area.
#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/os/UObject.h"
#include "session/UDataConvertModel.h"
#include "ui/wizard/UDataConvertView.h"
#include "ui/wizard/UUIPackage.h"

class TSourceSetOptions;
class TSourceOptions;
class TDestOptions;
class TDestSetOptions;
class TConvertSession;

class TDataConvertController : public TObject {
  public:
    using TChangeEvent = std::function<void(QObject* sender)>;

    ~TDataConvertController() override;

    virtual void SaveOptions() {}
    virtual void LoadOptions() {}
    virtual void CreateView() {}
    // Fails with "Should inherited InitUIForSubControllers for <unit>.<class>" when there are
    // sub-controllers.
    virtual void InitUIForSubControllers();
    virtual bool Validate() { return true; }
    // Input typed but not read yet (a query not run) is read now: the page is being left.
    virtual void ApplyTypedInput() {}
    virtual void SetModel(TDataConvertModel* model) { FModel = model; }

    // Keeps the package, makes the view, wires its changes and gives the sub-controllers their UI.
    void InitUI(TUIPackage* package);
    // Refreshes the model, then calls OnChange; nothing when OnChange is not set.
    void NotifyChange(QObject* sender);
    void OnViewChanged(QObject* sender);
    // Errors are logged per level and replaced by "Can not load session" / "Can not save session".
    void LoadSessionOptions();
    void SaveSessionOptions();
    bool ValidateTree();
    void ApplyTypedInputTree();
    void SaveAndNotify();

    // "U<name>.T<name>" of the class, as the registry knows it.
    std::string QualifiedClassName() const;

    TChangeEvent OnChange;
    TUIPackage* UIPackage() const { return FUIPackage; }
    TDataConvertModel* Model() const { return FModel; }
    TDataConvertView* View() const { return FView.get(); }
    const std::vector<std::unique_ptr<TDataConvertController>>& SubControllers() const {
        return FSubControllers;
    }

  protected:
    // The package and the model as the types this controller works with. Anything else (or none) is
    // a wiring mistake, which must not leave a control that silently does nothing: debug builds
    // abort with the message, others throw it.
    template <class T>
    T& PackageAs() const {
        return Wired<T>(FUIPackage, "UI package");
    }
    template <class T>
    T& ModelAs() const {
        return Wired<T>(FModel, "model");
    }

    // The same check for another object the controller was given.
    template <class T, class TWired>
    T& Wired(TWired* wired, const char* what) const {
        auto* typed = dynamic_cast<T*>(wired);
        if (!typed) WiringFailed(what, typeid(T), wired ? &typeid(*wired) : nullptr);
        return *typed;
    }

    void SetView(std::unique_ptr<TDataConvertView> view) { FView = std::move(view); }
    TDataConvertController& AddSubController(std::unique_ptr<TDataConvertController> controller);

  private:
    [[noreturn]] void WiringFailed(const char* what, const std::type_info& wanted,
                                   const std::type_info* found) const;

    TUIPackage* FUIPackage = nullptr;
    TDataConvertModel* FModel = nullptr;
    std::unique_ptr<TDataConvertView> FView;
    std::vector<std::unique_ptr<TDataConvertController>> FSubControllers;
};

class TSourceController : public TDataConvertController {
  public:
    virtual void SetSetType(const std::string& setType) { FSetType = setType; }
    virtual void SelectSourceName(const std::string&) {}

  protected:
    std::string FSetType = "SetType1To1";
};

class TSourceSetController : public TDataConvertController {
  public:
    explicit TSourceSetController(std::string type) : FType(std::move(type)) {}
    const std::string& Type() const { return FType; }

  private:
    std::string FType;
};

class TDestController : public TDataConvertController {
  public:
    void SetSourceOptions(TSourceOptions* options) { FSourceOptions = options; }
    virtual void OnSourceChanged() {}
    virtual void ViewResult() {}

  protected:
    TSourceOptions* FSourceOptions = nullptr;
};

class TDestSetController : public TDataConvertController {
  public:
    virtual void SetSourceSet(TSourceSetOptions* sourceSet) { FSourceSet = sourceSet; }
    virtual void OnSourceChanged() {}
    virtual void ViewResult() {}

  protected:
    TSourceSetOptions* FSourceSet = nullptr;
};

class TItemMapController : public TDataConvertController {
  public:
    virtual void OnSourceChanged() {}
    virtual void OnDestChanged() {}
    virtual void AfterRun() {}
};

class TFieldMapController : public TDataConvertController {
  public:
    virtual void SetSourceOptions(TSourceOptions* options) { FSourceOptions = options; }
    virtual void SetDestOptions(TDestOptions* options) { FDestOptions = options; }
    virtual void OnSourceChanged() {}
    virtual void OnDestChanged() {}

  protected:
    TSourceOptions* FSourceOptions = nullptr;
    TDestOptions* FDestOptions = nullptr;
};

class TPreviewController : public TDataConvertController {
  public:
    void SetOptions(TSourceOptions* source, TDestOptions* dest) {
        FSourceOptions = source;
        FDestOptions = dest;
    }
    virtual void ShowPreview() {}
    virtual void OnSourceChanged() {}
    virtual void OnFieldMapChanged() {}

  protected:
    TSourceOptions* FSourceOptions = nullptr;
    TDestOptions* FDestOptions = nullptr;
};

class TNullItemMapController : public TItemMapController {};
class TNullFieldMapController : public TFieldMapController {};
class TNullPreviewController : public TPreviewController {};
