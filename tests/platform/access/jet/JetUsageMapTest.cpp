// Usage map rows as Access writes them: inline bitmaps longer than the writer's own rows.
#include <gtest/gtest.h>

#include "platform/access/jet/UJetBytes.h"
#include "platform/access/jet/UJetDataPage.h"
#include "platform/access/jet/UJetUsageMap.h"
#include "support/TestSupport.h"

namespace {

// A file of `pages` pages whose page 1 holds one inline map row of `rowSize` bytes with a
// window from page 0, naming `owned`.
std::uint32_t MapWithRow(TJetPageFile& file, std::uint32_t pages, std::size_t rowSize,
                         const std::vector<std::uint32_t>& owned) {
    while (file.PageCount() < pages) file.Allocate();
    InitDataPage(file.Write(1), 0);
    std::vector<std::uint8_t> row(rowSize, 0);
    for (std::uint32_t p : owned) row[5 + p / 8] |= static_cast<std::uint8_t>(1u << (p % 8));
    return RowPointer(1, *DataPageAddRow(file.Write(1), row.data(), row.size()));
}

}  // namespace

// Bits past the writer's 69-byte rows are pages too: read, kept when the row turns into a
// list of bitmap pages, and a 105-byte row reaches past page 512.
TEST(JetUsageMap, LongInlineRowsKeepEveryPage) {
    TTempDir dir;
    TJetPageFile file(dir.File("map.mdb"), true);
    const std::vector<std::uint32_t> owned = {3, 511, 600, 799};
    std::uint32_t map = MapWithRow(file, 1000, 105, owned);
    EXPECT_EQ(UsageMapPages(file, map), owned);

    UsageMapAdd(file, map, 700);  // inside the long window: stays inline
    EXPECT_EQ(UsageMapPages(file, map), (std::vector<std::uint32_t>{3, 511, 600, 700, 799}));
    EXPECT_EQ(file.Read(1)[DataPageRow(file.Read(1), 0)->first], 0x00);

    UsageMapAdd(file, map, 900);  // past the window: bitmap pages, nothing lost
    EXPECT_EQ(file.Read(1)[DataPageRow(file.Read(1), 0)->first], 0x01);
    EXPECT_EQ(UsageMapPages(file, map), (std::vector<std::uint32_t>{3, 511, 600, 700, 799, 900}));

    // The free-page map: every page it can name is free from the first free page on.
    UsageMapMarkFreeFrom(file, map, 800);
    std::vector<std::uint32_t> free = UsageMapPages(file, map);
    ASSERT_FALSE(free.empty());
    EXPECT_EQ(free.front(), 800u);
}
