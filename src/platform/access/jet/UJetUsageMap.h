#pragma once
// The page usage maps that list the pages a table, an index or a long value column owns: a
// bitmap inside the map row while the pages fit its window, else a list of bitmap pages.
// Internal to the Jet writer.
#include <cstdint>
#include <vector>

#include "platform/access/jet/UJetPageFile.h"

// The length of the map rows this writer adds; rows Access wrote may be longer.
constexpr std::size_t JetUsageMapRowSize = 69;

// A map row that owns no page yet, its window starting at `start`.
std::vector<std::uint8_t> EmptyUsageMap(std::uint32_t start);
// `map` is the row pointer of the map row.
void UsageMapAdd(TJetPageFile& file, std::uint32_t map, std::uint32_t page);
std::vector<std::uint32_t> UsageMapPages(TJetPageFile& file, std::uint32_t map);
// The map of free pages: every page it can name is free from `firstFree` on, used before it.
void UsageMapMarkFreeFrom(TJetPageFile& file, std::uint32_t map, std::uint32_t firstFree);
