/*
 * Reads and updates page usage maps. A map row on a data page either holds a start page and a
 * bitmap of the pages after it, or lists bitmap pages, each covering a fixed run of page numbers
 * counted from zero. Readers list the set pages. The writer adds a page, first turning an inline
 * row into the listed kind when the page falls outside its window. The free page map is rewritten
 * so that pages from a given number on are free.
 */
#include "platform/access/jet/UJetUsageMap.h"

#include <cstring>

#include "platform/access/jet/UJetBytes.h"
#include "platform/access/jet/UJetDataPage.h"
#include "platform/os/UErrors.h"

namespace {

// Bits on a bitmap page after its 4-byte header: a 4096-byte page gives 4092 * 8 = 32736.
std::uint32_t BitsPerMapPage(const TJetPageFile& file) {
    return (file.PageSize() - 4) * 8;
}

[[noreturn]] void DamagedMap(std::uint32_t page, const std::string& what) {
    throw EError("damaged page usage map on page " + std::to_string(page) + ": " + what);
}
constexpr std::uint8_t InlineMap = 0x00, ReferenceMap = 0x01;

// A map row as stored: Access writes rows of other lengths than ours (inline bitmaps of 105
// bytes and more), so the window and the number of bitmap pages come from the row's length.
struct TMapRow {
    std::uint8_t* Data;
    std::size_t Size;
    // For a 69-byte row: (69 - 5) * 8 = 512 inline bits after the kind byte and start page, or (69
    // - 1) / 4 = 17 bitmap page slots.
    std::uint32_t InlineBits() const { return static_cast<std::uint32_t>((Size - 5) * 8); }
    std::uint32_t Slots() const { return static_cast<std::uint32_t>((Size - 1) / 4); }
};

// The result points into the page's bytes, and a write fetches the page through Write. It fails
// unless the page is a data page holding the row, with at least 5 bytes and a known kind.
TMapRow MapRow(TJetPageFile& file, std::uint32_t map, bool forWrite) {
    TJetPage& page =
        forWrite ? file.Write(PointerPage(map)) : const_cast<TJetPage&>(file.Read(PointerPage(map)));
    if (page[0] != 0x01) DamagedMap(PointerPage(map), "not a data page");
    auto bounds = DataPageRow(page, static_cast<std::uint16_t>(PointerRow(map)));
    if (!bounds || bounds->second - bounds->first < 5) DamagedMap(PointerPage(map), "no map row");
    TMapRow row{&page[bounds->first], bounds->second - bounds->first};
    if (row.Data[0] != InlineMap && row.Data[0] != ReferenceMap)
        DamagedMap(PointerPage(map), "unknown kind of map");
    return row;
}

void SetBit(std::uint8_t* bits, std::uint32_t n, bool on) {
    auto mask = static_cast<std::uint8_t>(1u << (n % 8));
    bits[n / 8] = static_cast<std::uint8_t>(on ? bits[n / 8] | mask : bits[n / 8] & ~mask);
}

bool GetBit(const std::uint8_t* bits, std::uint32_t n) {
    return (bits[n / 8] & (1u << (n % 8))) != 0;
}

}  // namespace

std::vector<std::uint8_t> EmptyUsageMap(std::uint32_t start) {
    std::vector<std::uint8_t> row(JetUsageMapRowSize, 0);
    Put32(&row[1], start);
    return row;
}

std::vector<std::uint32_t> UsageMapPages(TJetPageFile& file, std::uint32_t map) {
    if (PointerPage(map) == 0 || PointerPage(map) >= file.PageCount())
        DamagedMap(PointerPage(map), "beyond the end of the file");
    TMapRow at = MapRow(file, map, false);
    // Works on a copy, so reading bitmap pages through the same file cannot disturb the bytes
    // being walked.
    std::vector<std::uint8_t> row(at.Data, at.Data + at.Size);
    TMapRow copy{row.data(), row.size()};
    std::vector<std::uint32_t> pages;
    if (row[0] == InlineMap) {
        std::uint32_t start = Get32(&row[1]);
        // Bit i stands for page start + i: with start 100, bit 3 names page 103.
        for (std::uint32_t i = 0; i < copy.InlineBits(); ++i)
            if (GetBit(&row[5], i)) pages.push_back(start + i);
        return pages;
    }
    for (std::uint32_t slot = 0; slot < copy.Slots(); ++slot) {
        std::uint32_t mapPage = Get32(&row[1 + 4 * slot]);
        if (!mapPage) continue;
        if (mapPage >= file.PageCount())
            DamagedMap(PointerPage(map), "names a map page beyond the end of the file");
        const TJetPage& bits = file.Read(mapPage);
        if (bits[0] != 0x05) DamagedMap(mapPage, "not a page of a usage map");
        const std::uint32_t perPage = BitsPerMapPage(file);
        // Slots give absolute page numbers: with 32736 bits per page, bit 5 of slot 1 is page
        // 32741.
        for (std::uint32_t i = 0; i < perPage; ++i)
            if (GetBit(&bits[4], i)) pages.push_back(slot * perPage + i);
    }
    return pages;
}

void UsageMapAdd(TJetPageFile& file, std::uint32_t map, std::uint32_t page) {
    TMapRow row = MapRow(file, map, true);
    if (row.Data[0] == InlineMap) {
        std::uint32_t start = Get32(row.Data + 1);
        if (page >= start && page - start < row.InlineBits()) {
            SetBit(row.Data + 5, page - start, true);
            return;
        }
        // The window is too small: move to bitmap pages, every bit of the old row included.
        std::vector<std::uint32_t> pages = UsageMapPages(file, map);
        // The row is fetched again after UsageMapPages. Clearing it also clears the start field,
        // leaving the reference kind and empty slots, before each page is added again through the
        // slot path.
        row = MapRow(file, map, true);
        std::memset(row.Data, 0, row.Size);
        row.Data[0] = ReferenceMap;
        for (std::uint32_t p : pages) UsageMapAdd(file, map, p);
        row = MapRow(file, map, true);
    }
    // Page 40000 with 32736 bits per page falls in slot 1 at bit 7264. A slot past the row's last
    // one throws.
    std::uint32_t slot = page / BitsPerMapPage(file);
    if (slot >= row.Slots()) throw EError("Page beyond the reach of a usage map");
    std::uint32_t mapPage = Get32(row.Data + 1 + 4 * slot);
    if (!mapPage) {
        mapPage = file.Allocate();
        TJetPage& fresh = file.Write(mapPage);
        fresh[0] = 0x05;
        fresh[1] = 0x01;
        // A new bitmap page gets its header. The map row is then fetched again to store the page's
        // number, rather than being written through the earlier row pointer.
        Put32(MapRow(file, map, true).Data + 1 + 4 * slot, mapPage);
    }
    SetBit(&file.Write(mapPage)[4], page % BitsPerMapPage(file), true);
}

void UsageMapMarkFreeFrom(TJetPageFile& file, std::uint32_t map, std::uint32_t firstFree) {
    // Only changed bytes are written, so that an unchanged map leaves its page clean.
    auto mark = [&](std::uint32_t pageOfMap, std::size_t offset, std::uint32_t firstPage,
                    std::uint32_t bits) {
        for (std::uint32_t i = 0; i < bits; ++i) {
            // Pages before firstFree are marked used and the rest free: with start 0 and firstFree
            // 10, bits 0 to 9 are cleared and the others set.
            bool freeBit = firstPage + i >= firstFree;
            const std::uint8_t* now = &file.Read(pageOfMap)[offset];
            if (GetBit(now, i) != freeBit) SetBit(&file.Write(pageOfMap)[offset], i, freeBit);
        }
    };
    TMapRow row = MapRow(file, map, false);
    // The row's offset within its page lets each slot be read afresh from the page.
    std::size_t rowOffset = static_cast<std::size_t>(row.Data - file.Read(PointerPage(map)).data());
    if (row.Data[0] == InlineMap) {
        mark(PointerPage(map), rowOffset + 5, Get32(row.Data + 1), row.InlineBits());
        return;
    }
    for (std::uint32_t slot = 0; slot < row.Slots(); ++slot) {
        std::uint32_t mapPage = Get32(file.Read(PointerPage(map)).data() + rowOffset + 1 + 4 * slot);
        // Empty slots, and slots naming pages past the end of the file, are left as they are.
        if (mapPage && mapPage < file.PageCount())
            mark(mapPage, 4, slot * BitsPerMapPage(file), BitsPerMapPage(file));
    }
}
