#pragma once
// TDB2UniProvider: the DB2 provider component. Creating it (or calling RegisterDB2DalProvider)
// makes connections with provider name "DB2" open sessions through the DB2 CLI library.
#include "platform/dal/UUniProvider.h"

class TDB2UniProvider : public TUniProvider {
  public:
    explicit TDB2UniProvider(TComponent* owner = nullptr);
    std::string GetProviderName() const override { return "DB2"; }
};

// Registers the "DB2" session factory with the data access layer.
void RegisterDB2DalProvider();
