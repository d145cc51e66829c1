#include "ui/wizard/UDataConvertController.h"

#include <cxxabi.h>

#include <cstdlib>
#include <iostream>
#include <typeinfo>

#include "base/ULogger.h"
#include "platform/os/UErrors.h"
#include "session/UDataConvertModel.h"
#include "ui/common/UMessageBox.h"

namespace {

std::string PlainName(const std::type_info& type) {
    int status = 0;
    char* plain = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && plain ? plain : type.name();
    std::free(plain);
    return name;
}

std::string PlainClassName(const TDataConvertController& controller) {
    return PlainName(typeid(controller));
}

}  // namespace

TDataConvertController::~TDataConvertController() = default;

std::string TDataConvertController::QualifiedClassName() const {
    std::string name = PlainClassName(*this);
    return "U" + name.substr(1) + "." + name;
}

void TDataConvertController::WiringFailed(const char* what, const std::type_info& wanted,
                                          const std::type_info* found) const {
    std::string message = QualifiedClassName() + " needs a " + what + " of class " + PlainName(wanted) +
                          ", not " + (found ? PlainName(*found) : "none");
    TLog::GetLogger().Error(message);
#ifndef NDEBUG
    std::cerr << message << std::endl;  // debug builds and tests stop at the mistake
    std::abort();
#endif
    throw EError(message);
}

void TDataConvertController::InitUIForSubControllers() {
    if (!FSubControllers.empty())
        throw EError("Should inherited InitUIForSubControllers for " + QualifiedClassName());
}

void TDataConvertController::InitUI(TUIPackage* package) {
    FUIPackage = package;
    CreateView();
    if (FView) FView->OnChange = [this](QObject* sender) { OnViewChanged(sender); };
    InitUIForSubControllers();
}

void TDataConvertController::NotifyChange(QObject* sender) {
    if (!OnChange) return;
    if (FModel) FModel->Refresh();
    OnChange(sender);
}

// Runs from a Qt signal, which an exception must not cross: the database's message is shown.
void TDataConvertController::OnViewChanged(QObject* sender) {
    try {
        SaveOptions();
        NotifyChange(sender);
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
    }
}

void TDataConvertController::LoadSessionOptions() {
    try {
        LoadOptions();
        for (auto& sub : FSubControllers) sub->LoadSessionOptions();
    } catch (const std::exception& e) {
        TLog::GetLogger().Error("Class: " + PlainClassName(*this) + ".LoadSessionOptions, " + e.what());
        throw EError("Can not load session");
    }
}

void TDataConvertController::SaveSessionOptions() {
    try {
        for (auto& sub : FSubControllers) sub->SaveSessionOptions();
        SaveOptions();
    } catch (const std::exception& e) {
        TLog::GetLogger().Error("Class: " + PlainClassName(*this) + ".SaveSessionOptions, " + e.what());
        throw EError("Can not save session");
    }
}

bool TDataConvertController::ValidateTree() {
    if ((FView && !FView->Validate()) || !Validate()) return false;
    for (auto& sub : FSubControllers)
        if (!sub->ValidateTree()) return false;
    return true;
}

void TDataConvertController::ApplyTypedInputTree() {
    ApplyTypedInput();
    for (auto& sub : FSubControllers) sub->ApplyTypedInputTree();
}

void TDataConvertController::SaveAndNotify() {
    SaveSessionOptions();
    NotifyChange(nullptr);
}

TDataConvertController& TDataConvertController::AddSubController(
    std::unique_ptr<TDataConvertController> controller) {
    FSubControllers.push_back(std::move(controller));
    return *FSubControllers.back();
}
