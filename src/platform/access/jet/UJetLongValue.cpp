#include "platform/access/jet/UJetLongValue.h"

#include <set>

#include "platform/access/jet/UJetBytes.h"
#include "platform/access/jet/UJetDataPage.h"
#include "platform/access/jet/UJetUsageMap.h"
#include "platform/os/UErrors.h"

namespace {

constexpr std::size_t MaxLongValue = 0xFFFFFF;
constexpr std::uint32_t InlineFlag = 0x80000000u, SinglePageFlag = 0x40000000u, LengthMask = 0x3FFFFFFFu;
constexpr std::size_t HeaderSize = 12;
constexpr std::size_t MaxInline = 64;
constexpr std::size_t ChunkSize = JetMaxRowSize - 4;

std::uint32_t PlaceRow(TJetPageFile& file, const TJetColumn& column, std::uint32_t& fillPage,
                       const std::uint8_t* data, std::size_t size) {
    if (fillPage) {
        if (auto row = DataPageAddRow(file.Write(fillPage), data, size)) return RowPointer(fillPage, *row);
    }
    fillPage = file.Allocate();
    InitDataPage(file.Write(fillPage), JetLvalTag);
    UsageMapAdd(file, column.LvUsedMap, fillPage);
    auto row = DataPageAddRow(file.Write(fillPage), data, size);
    return RowPointer(fillPage, *row);
}

// A row of a long value page, checked: inside the file, on a long value page, live.
std::pair<const std::uint8_t*, std::size_t> RowAt(TJetPageFile& file, std::uint32_t pointer) {
    const std::uint32_t pageNumber = PointerPage(pointer);
    auto fail = [&](const char* what) -> std::pair<const std::uint8_t*, std::size_t> {
        throw EError("damaged long value: page " + std::to_string(pageNumber) + " " + what);
    };
    if (pageNumber == 0 || pageNumber >= file.PageCount()) return fail("lies outside the file");
    const TJetPage& page = file.Read(pageNumber);
    if (page[0] != 0x01 || DataPageOwner(page) != JetLvalTag) return fail("is not a long value page");
    auto bounds = DataPageRow(page, static_cast<std::uint16_t>(PointerRow(pointer)));
    if (!bounds) return fail("lacks the value's row");
    return {&page[bounds->first], bounds->second - bounds->first};
}

}  // namespace

TJetBytes StoreLongValue(TJetPageFile& file, const TJetColumn& column, std::uint32_t& fillPage,
                         const TJetBytes& value) {
    // Readers take the length from three bytes and the fourth as flags.
    if (value.size() > MaxLongValue)
        throw EError("Value of column " + column.Name +
                     " is too large: an Access file holds at most 16 MB less one byte per value");
    TJetBytes stored(HeaderSize, 0);
    auto length = static_cast<std::uint32_t>(value.size());
    if (value.size() <= MaxInline) {
        Put32(&stored[0], length | InlineFlag);
        AppendBytes(stored, value);
    } else if (value.size() <= JetMaxRowSize) {
        Put32(&stored[0], length | SinglePageFlag);
        Put32(&stored[4], PlaceRow(file, column, fillPage, value.data(), value.size()));
    } else {
        // Written last chunk first, so that each chunk can point at the next.
        std::uint32_t next = 0;
        std::size_t chunks = (value.size() + ChunkSize - 1) / ChunkSize;
        TJetBytes row;
        for (std::size_t k = chunks; k-- > 0;) {
            std::size_t from = k * ChunkSize, to = std::min(value.size(), from + ChunkSize);
            row.assign(4, 0);
            Put32(row.data(), next);
            row.insert(row.end(), value.begin() + static_cast<std::ptrdiff_t>(from),
                       value.begin() + static_cast<std::ptrdiff_t>(to));
            next = PlaceRow(file, column, fillPage, row.data(), row.size());
            fillPage = 0;  // a full chunk fills its page
        }
        Put32(&stored[0], length);
        Put32(&stored[4], next);
    }
    return stored;
}

void LoadLongValue(TJetPageFile& file, const std::uint8_t* stored, std::size_t storedSize, TJetBytes& value) {
    if (storedSize < HeaderSize) throw EError("damaged long value: its header is cut short");
    std::uint32_t header = Get32(stored);
    std::size_t length = header & LengthMask;
    std::uint32_t pointer = Get32(stored + 4);
    value.clear();
    if (header & InlineFlag) {
        if (storedSize < HeaderSize + length) throw EError("damaged long value: longer than its row");
        value.assign(stored + HeaderSize, stored + HeaderSize + length);
        return;
    }
    // No value is longer than the file that holds it: a damaged length allocates nothing.
    if (length > static_cast<std::uint64_t>(file.PageCount()) * file.PageSize())
        throw EError("damaged long value: longer than the file");
    if (header & SinglePageFlag) {
        auto [data, size] = RowAt(file, pointer);
        if (size < length)
            throw EError("damaged long value: page " + std::to_string(PointerPage(pointer)) +
                         " holds less than its length");
        value.assign(data, data + length);
        return;
    }
    value.reserve(length);
    std::set<std::uint32_t> visited;
    while (value.size() < length) {
        if (!pointer) throw EError("damaged long value: its chain of pages ends early");
        if (!visited.insert(pointer).second)
            throw EError("damaged long value: its chain of pages returns to page " +
                         std::to_string(PointerPage(pointer)));
        auto [data, size] = RowAt(file, pointer);
        if (size <= 4)
            throw EError("damaged long value: page " + std::to_string(PointerPage(pointer)) +
                         " holds an empty part");
        std::uint32_t next = Get32(data);
        std::size_t take = std::min(size - 4, length - value.size());
        value.insert(value.end(), data + 4, data + 4 + take);
        pointer = next;
    }
}

TJetBytes LoadLongValue(TJetPageFile& file, const TJetBytes& stored) {
    TJetBytes value;
    LoadLongValue(file, stored.data(), stored.size(), value);
    return value;
}

void FreeLongValue(TJetPageFile& file, const TJetBytes& stored) {
    if (stored.size() < HeaderSize) return;
    std::uint32_t header = Get32(&stored[0]);
    if (header & InlineFlag) return;
    std::uint32_t pointer = Get32(&stored[4]);
    std::size_t remaining = header & LengthMask;
    bool chained = !(header & SinglePageFlag);
    while (pointer) {
        auto [data, size] = RowAt(file, pointer);
        std::uint32_t next = chained && size >= 4 ? Get32(data) : 0;
        std::size_t held = chained ? size - 4 : size;
        DataPageDeleteRow(file.Write(PointerPage(pointer)), static_cast<std::uint16_t>(PointerRow(pointer)));
        remaining = remaining > held ? remaining - held : 0;
        pointer = remaining ? next : 0;
    }
}
