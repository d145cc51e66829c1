#pragma once
// The system tables a new database holds, with the flags of their catalogue entries. Internal
// to the Jet writer.
#include <cstdint>
#include <vector>

#include "platform/access/jet/UJetTypes.h"

constexpr std::int32_t JetSystemObjectFlag = INT32_MIN;

struct TJetSystemTable {
    TJetTableDef Def;
    std::int32_t Flags;  // of its catalogue entry
};

// MSysObjects first: it must take page 2.
std::vector<TJetSystemTable> JetSystemTables(TJetFormat format);
