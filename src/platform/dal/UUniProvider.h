#pragma once
// TUniProvider: the component whose creation makes a provider present (its constructor registers
// the provider's session factory with the data access layer, see UDalProvider.h).
#include <string>

#include "platform/os/UObject.h"

class TUniProvider : public TComponent {
  public:
    explicit TUniProvider(TComponent* owner = nullptr) : TComponent(owner) {}
    // "Access", "DB2": the name connections use to find the provider.
    virtual std::string GetProviderName() const = 0;
};
