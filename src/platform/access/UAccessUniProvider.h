#pragma once
// TAccessUniProvider: the data access layer's "Access" provider. Reads .mdb/.accdb files through
// the Jet layer; queries run in SQLite over virtual tables after the Jet-SQL rewrite. Jet DDL and DML
// write through the Jet file writer. With the specific option "CreateIfMissing" set to True,
// connecting to a missing .mdb/.accdb creates it (Jet4/ACE12, the password as database password).
// With "ReadDamaged" True, reads pass over damaged data pages; the session's TakeSkipped names them.
#include "platform/dal/UUniProvider.h"

class TAccessUniProvider : public TUniProvider {
  public:
    explicit TAccessUniProvider(TComponent* owner = nullptr);
    std::string GetProviderName() const override { return "Access"; }
};

// Registers the "Access" session factory with the data access layer (repeating it is harmless).
void RegisterAccessProvider();
