#include "platform/dal/UDalProvider.h"

#include "platform/os/UTextUtil.h"

namespace {

std::map<std::string, TDalSessionFactory, TDalNameLess>& Providers() {
    static std::map<std::string, TDalSessionFactory, TDalNameLess> providers;
    return providers;
}

}  // namespace

bool TDalNameLess::operator()(const std::string& a, const std::string& b) const {
    return LowerCase(a) < LowerCase(b);
}

void RegisterDalProvider(const std::string& providerName, TDalSessionFactory factory) {
    Providers()[providerName] = std::move(factory);
}

bool IsDalProviderRegistered(const std::string& providerName) {
    return Providers().count(providerName) > 0;
}

const TDalSessionFactory& FindDalProvider(const std::string& providerName) {
    auto it = Providers().find(providerName);
    if (it == Providers().end()) throw EUniError("Provider is not registered: " + providerName);
    return it->second;
}

std::vector<std::optional<EUniError>> TDalStatement::ExecuteSets(
    const std::vector<std::vector<const TDalParam*>>& sets) {
    std::vector<std::optional<EUniError>> results(sets.size());
    FSetsRowsAffected = 0;
    for (size_t r = 0; r < sets.size(); ++r) {
        try {
            Execute(sets[r]);
        } catch (const EUniError& e) {
            results[r] = e;
            continue;
        }
        const int64_t rows = RowsAffected();
        FSetsRowsAffected = rows < 0 || FSetsRowsAffected < 0 ? -1 : FSetsRowsAffected + rows;
    }
    return results;
}
