#pragma once
// TRttiUtil: the class registry. Classes are registered at start-up under their unit-qualified
// names ("UDB2DBHelper.TDB2DBHelper") and created by name, with a checked cast to a role's base.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "db/UDBType.h"
#include "platform/os/UErrors.h"
#include "platform/os/UObject.h"

class TRttiUtil {
  public:
    using TFactory = std::function<std::unique_ptr<TObject>(TComponent* owner)>;

    // Registering a name twice keeps the first registration.
    static void RegisterClass(const std::string& qualifiedName, bool isComponent, TFactory factory);
    template <class T>
    static void RegisterClass(const std::string& qualifiedName) {
        if constexpr (std::is_base_of_v<TComponent, T>)
            RegisterClass(qualifiedName, true, [](TComponent* owner) { return std::make_unique<T>(owner); });
        else
            RegisterClass(qualifiedName, false, [](TComponent*) { return std::make_unique<T>(); });
    }

    // Fail with "Can not find class type: " + name (logged at error level) for an unknown name.
    static std::unique_ptr<TObject> CreateInstance(const std::string& qualifiedName);
    static std::unique_ptr<TObject> CreateComponent(const std::string& qualifiedName, TComponent* owner);

    // Checked creation: the object must be a B; otherwise "Cast Error: TObject to <baseName>, Real
    // type: <class>" ("TComponent" for components).
    template <class B>
    static std::unique_ptr<B> CreateInstanceAs(const std::string& qualifiedName, const std::string& baseName,
                                               TComponent* owner = nullptr) {
        std::unique_ptr<TObject> object = IsComponentClass(qualifiedName)
                                              ? CreateComponent(qualifiedName, owner)
                                              : CreateInstance(qualifiedName);
        if (auto* typed = dynamic_cast<B*>(object.get())) {
            object.release();
            return std::unique_ptr<B>(typed);
        }
        throw EError(CastErrorText(qualifiedName, baseName));
    }

    // The class name part of a unit-qualified name ("TDB2DBHelper").
    static std::string ClassNameOf(const std::string& qualifiedName);

  private:
    static bool IsComponentClass(const std::string& qualifiedName);
    static std::string CastErrorText(const std::string& qualifiedName, const std::string& baseName);
};

// Checked creation of a role's class for a DB type or provider name (GetDBClassName(x, role)).
template <class B>
std::unique_ptr<B> CreateRoleObject(const std::string& dbTypeOrProvider, const std::string& role,
                                    const std::string& baseName, TComponent* owner = nullptr) {
    return TRttiUtil::CreateInstanceAs<B>(GetDBClassName(dbTypeOrProvider, role), baseName, owner);
}
