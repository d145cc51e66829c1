#pragma once
// The embedded DB2 database of the benchmarks that run marrowgate: BENCH, owned by the user "bench".
#include <memory>

#include "platform/dal/UUniConnection.h"

inline const char* const BenchPassword = "bench-pw";

// A connection to it; `create` makes the database.
inline std::unique_ptr<TUniConnection> ConnectBenchDB2(bool create = false) {
    auto c = std::make_unique<TUniConnection>();
    c->ProviderName = "DB2";
    c->Database = "BENCH";
    c->Username = "bench";
    c->Password = BenchPassword;
    if (create) c->SpecificOptions["CreateDatabase"] = "True";
    c->Connect();
    return c;
}
