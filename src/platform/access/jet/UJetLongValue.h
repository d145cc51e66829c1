#pragma once
// Memo and OLE values: inline in the row when short, else on long value pages of their column,
// chained page by page when longer than one page. Internal to the Jet layer.
#include <cstdint>

#include "platform/access/jet/UJetPageFile.h"
#include "platform/access/jet/UJetTableDef.h"

// The bytes the row stores for a long value. `fillPage` is the column's long value page being
// filled (0: none yet) and is updated.
TJetBytes StoreLongValue(TJetPageFile& file, const TJetColumn& column, std::uint32_t& fillPage,
                         const TJetBytes& value);
TJetBytes LoadLongValue(TJetPageFile& file, const TJetBytes& stored);
// Into value (its room reused). Fails, naming the page, when a part lies outside the file or off
// a long value page, or the chain of parts runs short or in a circle.
void LoadLongValue(TJetPageFile& file, const std::uint8_t* stored, std::size_t size, TJetBytes& value);
// Marks the long value pages' rows of a value deleted.
void FreeLongValue(TJetPageFile& file, const TJetBytes& stored);
