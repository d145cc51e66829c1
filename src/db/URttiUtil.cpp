/*
 * Keeps one map from unit-qualified names to factories; RegisterClass fills it at start-up, and
 * every creation path looks names up through Find, which logs and throws EError for an unknown
 * name.
 */
#include "db/URttiUtil.h"

#include <map>

#include "base/ULogger.h"

namespace {

struct TRegistration {
    bool isComponent;
    TRttiUtil::TFactory factory;
};

std::map<std::string, TRegistration>& Registry() {
    // A function-local static is built on first use, so registrations made by other start-up code
    // find it ready.
    static std::map<std::string, TRegistration> registry;
    return registry;
}

const TRegistration& Find(const std::string& qualifiedName) {
    auto it = Registry().find(qualifiedName);
    if (it == Registry().end()) {
        std::string message = "Can not find class type: " + qualifiedName;
        TLog::GetLogger().Error(message);
        throw EError(message);
    }
    return it->second;
}

}  // namespace

void TRttiUtil::RegisterClass(const std::string& qualifiedName, bool isComponent, TFactory factory) {
    // emplace does nothing when the name is already present, which is why the first registration
    // wins.
    Registry().emplace(qualifiedName, TRegistration{isComponent, std::move(factory)});
}

std::unique_ptr<TObject> TRttiUtil::CreateInstance(const std::string& qualifiedName) {
    // A component class created this way gets a null owner.
    return Find(qualifiedName).factory(nullptr);
}

std::unique_ptr<TObject> TRttiUtil::CreateComponent(const std::string& qualifiedName, TComponent* owner) {
    return Find(qualifiedName).factory(owner);
}

bool TRttiUtil::IsComponentClass(const std::string& qualifiedName) {
    return Find(qualifiedName).isComponent;
}

std::string TRttiUtil::ClassNameOf(const std::string& qualifiedName) {
    size_t dot = qualifiedName.rfind('.');
    // A name without a dot is returned whole.
    return dot == std::string::npos ? qualifiedName : qualifiedName.substr(dot + 1);
}

std::string TRttiUtil::CastErrorText(const std::string& qualifiedName, const std::string& baseName) {
    return "Cast Error: " + std::string(IsComponentClass(qualifiedName) ? "TComponent" : "TObject") + " to " +
           baseName + ", Real type: " + ClassNameOf(qualifiedName);
}
