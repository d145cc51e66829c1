#pragma once
// Rows on data pages (table rows, long values and usage maps share this layout), in pages of
// 4 KB or of 2 KB (Jet3). Internal to the Jet layer.
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/access/jet/UJetPageFile.h"

constexpr std::uint32_t JetLvalTag = 0x4C41564C;  // "LVAL" in place of the owner's page
constexpr std::size_t JetDataHeaderSize = 14;
constexpr std::size_t JetMaxRowsPerPage = 255;  // a row pointer has one byte for the row
constexpr std::size_t JetMaxRowSize = JetPageSize - JetDataHeaderSize - 2;

void InitDataPage(TJetPage& page, std::uint32_t owner);
std::uint32_t DataPageOwner(const TJetPage& page);
std::uint16_t DataPageRowCount(const TJetPage& page);
std::size_t DataPageFree(const TJetPage& page);
// Fails, saying what is wrong, when the row table does not fit the page, a row lies outside
// the page or overlaps another, or the free space the page states is not what its rows leave.
void CheckDataPageRows(const TJetPage& page);
// Start and end of a row; no value for a deleted row, a pointer to a moved row or a moved row.
std::optional<std::pair<std::size_t, std::size_t>> DataPageRow(const TJetPage& page, std::uint16_t row);
// Start and end of a row's bytes whatever its flags (a moved row is flagged on its own page).
std::optional<std::pair<std::size_t, std::size_t>> DataPageRowBytes(const TJetPage& page, std::uint16_t row);
// Where Access moved a row that outgrew its page (a row pointer), for a row entry that points there.
std::optional<std::uint32_t> DataPageMovedRow(const TJetPage& page, std::uint16_t row);
// Adds a row; no value when it does not fit.
std::optional<std::uint16_t> DataPageAddRow(TJetPage& page, const std::uint8_t* data, std::size_t size);
void DataPageDeleteRow(TJetPage& page, std::uint16_t row);
// Puts new bytes in the place of a live row, moving the page's other rows when the length
// changes; false (page unchanged) when the page has no room for them.
bool DataPageReplaceRow(TJetPage& page, std::uint16_t row, const std::uint8_t* data, std::size_t size);
