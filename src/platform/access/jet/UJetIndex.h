#pragma once
// Index keys and index pages: keys are byte strings whose byte order is the index order; the
// pages form a B-tree of leaf pages under intermediate pages. Internal to the Jet writer.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/access/jet/UJetPageFile.h"
#include "platform/access/jet/UJetTableDef.h"

// The key of a row for an index (stored column bytes in table column order).
std::string IndexKey(const TJetTable& table, const TJetRealIndex& index,
                     const std::vector<std::optional<TJetBytes>>& raw);
// True when a key column of the row is NULL.
bool IndexKeyHasNull(const TJetTable& table, const TJetRealIndex& index,
                     const std::vector<std::optional<TJetBytes>>& raw);

// An index entry: the key and the row pointer, which orders equal keys.
std::string IndexEntry(const std::string& key, std::uint32_t rowPointer);

// Writes the whole tree of an index from its entries (key and row pointer), reusing the pages
// it owned; returns the root page.
std::uint32_t WriteIndexTree(TJetPageFile& file, std::uint32_t tdefPage, const TJetRealIndex& index,
                             std::vector<std::pair<std::string, std::uint32_t>>& entries);
// Puts added entries into the tree and takes removed ones out; returns the root page.
std::uint32_t UpdateIndexTree(TJetPageFile& file, std::uint32_t tdefPage, const TJetRealIndex& index,
                              const std::set<std::string>& added, const std::set<std::string>& removed);
// How many entries of the tree have this key.
std::size_t IndexKeyCount(TJetPageFile& file, const TJetRealIndex& index, const std::string& key);
// An empty leaf page for a new index.
std::uint32_t NewIndexRoot(TJetPageFile& file, std::uint32_t tdefPage, std::uint32_t usedMap);
