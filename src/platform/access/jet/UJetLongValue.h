#pragma once
// Memo and OLE values: inline in the row when short, else on long value pages of their column,
// chained page by page when longer than one page. Internal to the Jet writer.
#include <cstdint>

#include "platform/access/jet/UJetPageFile.h"
#include "platform/access/jet/UJetTableDef.h"

// The bytes the row stores for a long value. `fillPage` is the column's long value page being
// filled (0: none yet) and is updated.
TJetBytes StoreLongValue(TJetPageFile& file, const TJetColumn& column, std::uint32_t& fillPage,
                         const TJetBytes& value);
TJetBytes LoadLongValue(TJetPageFile& file, const TJetBytes& stored);
// Marks the long value pages' rows of a value deleted.
void FreeLongValue(TJetPageFile& file, const TJetBytes& stored);
