#include "platform/access/jet/UJetDataPage.h"

#include <algorithm>
#include <cstring>

#include "platform/access/jet/UJetBytes.h"
#include "platform/os/UErrors.h"

namespace {

// Access marks a deleted row with both flags. A row that grew out of its page is moved: its entry
// keeps 0x4000 alone and four bytes pointing to the moved row, which is marked 0x8000 alone on
// its page (so that scans meet it only through the pointer).
constexpr std::uint16_t DeletedFlags = 0xC000, PointerFlag = 0x4000, OffsetMask = 0x1FFF;

// Jet3, the only format with 2 KB pages, lacks four bytes of the header.
bool IsJet3Page(const TJetPage& page) {
    return page.size() == JetJet3PageSize;
}
std::size_t RowCountOffset(const TJetPage& page) {
    return IsJet3Page(page) ? 8 : 12;
}
std::size_t RowTableStart(const TJetPage& page) {
    return RowCountOffset(page) + 2;
}

std::uint16_t RowEntry(const TJetPage& page, std::uint16_t row) {
    return Get16(&page[RowTableStart(page) + 2 * row]);
}

// Rows grow downwards from the end of the page; the lowest start is where the next one ends.
std::size_t LowestRowStart(const TJetPage& page) {
    std::size_t lowest = page.size();
    for (std::uint16_t r = 0; r < DataPageRowCount(page); ++r)
        lowest = std::min<std::size_t>(lowest, RowEntry(page, r) & OffsetMask);
    return lowest;
}

}  // namespace

void InitDataPage(TJetPage& page, std::uint32_t owner) {
    std::fill(page.begin(), page.end(), 0);
    page[0] = 0x01;
    page[1] = 0x01;
    Put16(&page[2], JetPageSize - JetDataHeaderSize);
    Put32(&page[4], owner);
}

std::uint32_t DataPageOwner(const TJetPage& page) {
    return Get32(&page[4]);
}
std::uint16_t DataPageRowCount(const TJetPage& page) {
    return Get16(&page[RowCountOffset(page)]);
}
std::size_t DataPageFree(const TJetPage& page) {
    return Get16(&page[2]);
}

std::optional<std::pair<std::size_t, std::size_t>> DataPageRowBytes(const TJetPage& page, std::uint16_t row) {
    if (row >= DataPageRowCount(page)) return std::nullopt;
    std::size_t start = RowEntry(page, row) & OffsetMask;
    std::size_t end = row == 0 ? page.size() : (RowEntry(page, row - 1) & OffsetMask);
    if (start > end || end > page.size()) return std::nullopt;
    return std::make_pair(start, end);
}

void CheckDataPageRows(const TJetPage& page) {
    const std::size_t rows = DataPageRowCount(page);
    const std::size_t tableEnd = RowTableStart(page) + 2 * rows;
    if (rows > JetMaxRowsPerPage || tableEnd > page.size())
        throw EError("the page claims " + std::to_string(rows) + " rows, more than it can hold");
    std::size_t end = page.size();
    for (std::size_t r = 0; r < rows; ++r) {
        std::size_t start = RowEntry(page, static_cast<std::uint16_t>(r)) & OffsetMask;
        if (start < tableEnd || start > end)
            throw EError("row " + std::to_string(r) + " lies outside the page or overlaps another row");
        end = start;
    }
    if (DataPageFree(page) != end - tableEnd) throw EError("the page's free space does not match its rows");
}

std::optional<std::pair<std::size_t, std::size_t>> DataPageRow(const TJetPage& page, std::uint16_t row) {
    if (row >= DataPageRowCount(page) || (RowEntry(page, row) & DeletedFlags)) return std::nullopt;
    return DataPageRowBytes(page, row);
}

std::optional<std::uint32_t> DataPageMovedRow(const TJetPage& page, std::uint16_t row) {
    if (row >= DataPageRowCount(page) || (RowEntry(page, row) & DeletedFlags) != PointerFlag)
        return std::nullopt;
    auto bounds = DataPageRowBytes(page, row);
    if (!bounds || bounds->second - bounds->first < 4) return std::nullopt;
    return Get32(&page[bounds->first]);  // the row's number, then its page in three bytes
}

std::optional<std::uint16_t> DataPageAddRow(TJetPage& page, const std::uint8_t* data, std::size_t size) {
    std::uint16_t rows = DataPageRowCount(page);
    if (rows >= JetMaxRowsPerPage || DataPageFree(page) < size + 2) return std::nullopt;
    std::size_t start = LowestRowStart(page) - size;
    std::memcpy(&page[start], data, size);
    Put16(&page[14 + 2 * rows], static_cast<std::uint32_t>(start));
    Put16(&page[12], rows + 1u);
    Put16(&page[2], static_cast<std::uint32_t>(DataPageFree(page) - size - 2));
    return rows;
}

void DataPageDeleteRow(TJetPage& page, std::uint16_t row) {
    Put16(&page[14 + 2 * row], RowEntry(page, row) | DeletedFlags);
}

// Rows are laid out again from the end of the page in row order; deleted rows keep their entry
// and flags with no bytes, so every other row keeps its number (and its index entries). Pointers
// to moved rows and moved rows keep their bytes.
bool DataPageReplaceRow(TJetPage& page, std::uint16_t row, const std::uint8_t* data, std::size_t size) {
    auto old = DataPageRow(page, row);
    if (!old) return false;
    std::size_t oldSize = old->second - old->first;
    if (size > oldSize && DataPageFree(page) < size - oldSize) return false;
    TJetPage laidOut = page;
    std::uint16_t rows = DataPageRowCount(page);
    std::size_t end = JetPageSize;
    for (std::uint16_t r = 0; r < rows; ++r) {
        std::uint16_t entry = RowEntry(page, r);
        std::size_t start = entry & OffsetMask;
        std::size_t previousEnd = r == 0 ? JetPageSize : (RowEntry(page, r - 1) & OffsetMask);
        std::size_t length =
            (entry & DeletedFlags) == DeletedFlags || start > previousEnd ? 0 : previousEnd - start;
        const std::uint8_t* bytes = &page[start];
        if (r == row) {
            bytes = data;
            length = size;
        }
        end -= length;
        std::memcpy(&laidOut[end], bytes, length);
        Put16(&laidOut[14 + 2 * r], static_cast<std::uint32_t>((entry & ~OffsetMask) | end));
    }
    Put16(&laidOut[2], static_cast<std::uint32_t>(end - JetDataHeaderSize - 2 * rows));
    page = std::move(laidOut);
    return true;
}
