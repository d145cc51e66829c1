#include "platform/access/jet/UJetUsageMap.h"

#include <cstring>

#include "platform/access/jet/UJetBytes.h"
#include "platform/access/jet/UJetDataPage.h"
#include "platform/os/UErrors.h"

namespace {

constexpr std::uint32_t InlineBits = (JetUsageMapRowSize - 5) * 8;
constexpr std::uint32_t BitsPerMapPage = (JetPageSize - 4) * 8;
constexpr std::uint32_t MapPageSlots = (JetUsageMapRowSize - 1) / 4;

std::uint8_t* MapRow(TJetPageFile& file, std::uint32_t map, bool forWrite) {
    TJetPage& page = forWrite ? file.Write(PointerPage(map)) : const_cast<TJetPage&>(file.Read(PointerPage(map)));
    auto bounds = DataPageRow(page, static_cast<std::uint16_t>(PointerRow(map)));
    if (!bounds || bounds->second - bounds->first < JetUsageMapRowSize) throw EError("Damaged page usage map");
    return &page[bounds->first];
}

void SetBit(std::uint8_t* bits, std::uint32_t n) { bits[n / 8] |= static_cast<std::uint8_t>(1u << (n % 8)); }

}  // namespace

std::vector<std::uint8_t> EmptyUsageMap(std::uint32_t start) {
    std::vector<std::uint8_t> row(JetUsageMapRowSize, 0);
    Put32(&row[1], start);
    return row;
}

std::vector<std::uint32_t> UsageMapPages(TJetPageFile& file, std::uint32_t map) {
    std::uint8_t row[JetUsageMapRowSize];
    std::memcpy(row, MapRow(file, map, false), sizeof row);
    std::vector<std::uint32_t> pages;
    if (row[0] == 0) {
        std::uint32_t start = Get32(row + 1);
        for (std::uint32_t i = 0; i < InlineBits; ++i)
            if (row[5 + i / 8] & (1u << (i % 8))) pages.push_back(start + i);
        return pages;
    }
    for (std::uint32_t slot = 0; slot < MapPageSlots; ++slot) {
        std::uint32_t mapPage = Get32(row + 1 + 4 * slot);
        if (!mapPage) continue;
        const TJetPage& bits = file.Read(mapPage);
        for (std::uint32_t i = 0; i < BitsPerMapPage; ++i)
            if (bits[4 + i / 8] & (1u << (i % 8))) pages.push_back(slot * BitsPerMapPage + i);
    }
    return pages;
}

void UsageMapAdd(TJetPageFile& file, std::uint32_t map, std::uint32_t page) {
    std::uint8_t* row = MapRow(file, map, true);
    if (row[0] == 0) {
        std::uint32_t start = Get32(row + 1);
        if (page >= start && page - start < InlineBits) {
            SetBit(row + 5, page - start);
            return;
        }
        // The window is too small: move to bitmap pages.
        std::vector<std::uint32_t> pages = UsageMapPages(file, map);
        row = MapRow(file, map, true);
        std::memset(row, 0, JetUsageMapRowSize);
        row[0] = 0x01;
        for (std::uint32_t p : pages) UsageMapAdd(file, map, p);
        row = MapRow(file, map, true);
    }
    std::uint32_t slot = page / BitsPerMapPage;
    if (slot >= MapPageSlots) throw EError("Page beyond the reach of a usage map");
    std::uint32_t mapPage = Get32(row + 1 + 4 * slot);
    if (!mapPage) {
        mapPage = file.Allocate();
        TJetPage& fresh = file.Write(mapPage);
        fresh[0] = 0x05;
        fresh[1] = 0x01;
        Put32(MapRow(file, map, true) + 1 + 4 * slot, mapPage);
    }
    SetBit(&file.Write(mapPage)[4], page % BitsPerMapPage);
}
