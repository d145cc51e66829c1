#include "platform/access/jet/UJetIndex.h"

#include <algorithm>
#include <cstring>

#include "platform/access/jet/UJetBytes.h"
#include "platform/access/jet/UJetText.h"
#include "platform/access/jet/UJetUsageMap.h"
#include "platform/os/UErrors.h"

namespace {

constexpr std::size_t MaskStart = 0x1B, EntryStart = 0x1E0;
constexpr std::size_t EntrySpace = JetPageSize - EntryStart;
constexpr std::uint8_t LeafPage = 0x04, NodePage = 0x03;

void AppendBigEndian(std::string& key, const std::uint8_t* littleEndian, std::size_t n, bool flipSign) {
    for (std::size_t k = n; k-- > 0;) key += static_cast<char>(littleEndian[k]);
    if (flipSign) key[key.size() - n] = static_cast<char>(key[key.size() - n] ^ 0x80);
}

// Positive numbers get the sign bit set, negative ones all bits inverted: byte order follows
// numeric order.
void AppendFloating(std::string& key, const std::uint8_t* littleEndian, std::size_t n) {
    std::size_t at = key.size();
    AppendBigEndian(key, littleEndian, n, false);
    bool negative = static_cast<std::uint8_t>(key[at]) & 0x80;
    for (std::size_t k = at; k < key.size(); ++k)
        key[k] = static_cast<char>(negative ? ~key[k] : (k == at ? key[k] ^ 0x80 : key[k]));
}

// Alphabetic order of the General sort: digits before letters, letters without case.
void AppendText(std::string& key, const std::string& text) {
    for (unsigned char ch : text) {
        std::uint8_t weight;
        if (ch >= '0' && ch <= '9') weight = static_cast<std::uint8_t>(0x56 + (ch - '0'));
        else if (ch >= 'A' && ch <= 'Z') weight = static_cast<std::uint8_t>(0x60 + (ch - 'A'));
        else if (ch >= 'a' && ch <= 'z') weight = static_cast<std::uint8_t>(0x60 + (ch - 'a'));
        else if (ch < 0x80) weight = static_cast<std::uint8_t>(0x08 + ch % 0x4E);
        else weight = static_cast<std::uint8_t>(0x7A + (ch & 0x3F));
        key += static_cast<char>(weight);
    }
    key += '\0';
}

void AppendColumn(std::string& key, const TJetColumn& c, const std::optional<TJetBytes>& v, bool ascending) {
    std::size_t at = key.size();
    if (!v) {
        key += '\0';
    } else {
        key += '\x7F';
        const std::uint8_t* p = v->data();
        switch (c.Type) {
            case TJetType::Boolean: key += static_cast<char>((*v)[0] ? 0x00 : 0xFF); break;
            case TJetType::Byte: key += static_cast<char>(p[0]); break;
            case TJetType::Short:
            case TJetType::Long:
            case TJetType::Currency: AppendBigEndian(key, p, v->size(), true); break;
            case TJetType::Single:
            case TJetType::Double:
            case TJetType::DateTime: AppendFloating(key, p, v->size()); break;
            case TJetType::Text: AppendText(key, JetTextToUtf8(p, v->size())); break;
            case TJetType::Decimal: {
                bool negative = p[0] & 0x80;
                key += static_cast<char>(negative ? 0x00 : 0x01);
                for (std::size_t k = 1; k < 17; ++k) {
                    std::uint8_t b = p[1 + (k - 1) / 4 * 4 + 3 - (k - 1) % 4];
                    key += static_cast<char>(negative ? ~b : b);
                }
                break;
            }
            default: key.append(reinterpret_cast<const char*>(p), v->size()); break;
        }
    }
    if (!ascending)
        for (std::size_t k = at; k < key.size(); ++k) key[k] = static_cast<char>(~key[k]);
}

const TJetColumn& ColumnByNumber(const TJetTable& t, std::uint16_t number, std::size_t& index) {
    for (index = 0; index < t.Columns.size(); ++index)
        if (t.Columns[index].Number == number) return t.Columns[index];
    throw EError("Index on a missing column");
}

struct TPageEntries {
    std::vector<std::string> Entries;
    std::size_t Bytes = 0;
};

void WriteIndexPage(TJetPage& page, std::uint8_t type, std::uint32_t tdefPage, std::uint32_t prev,
                    std::uint32_t next, const std::vector<std::string>& entries) {
    std::fill(page.begin(), page.end(), 0);
    page[0] = type;
    page[1] = 0x01;
    Put32(&page[4], tdefPage);
    Put32(&page[8], prev);
    Put32(&page[12], next);
    std::size_t at = 0;
    for (const std::string& e : entries) {
        std::memcpy(&page[EntryStart + at], e.data(), e.size());
        at += e.size();
        // A bit marks where each entry ends, which is where the next one starts.
        page[MaskStart + at / 8] |= static_cast<std::uint8_t>(1u << (at % 8));
    }
    Put16(&page[2], static_cast<std::uint32_t>(EntrySpace - at));
}

std::string PointerBytes(std::uint32_t rowPointer) {
    std::string s(4, '\0');
    std::uint32_t page = PointerPage(rowPointer);
    s[0] = static_cast<char>(page >> 16);
    s[1] = static_cast<char>(page >> 8);
    s[2] = static_cast<char>(page);
    s[3] = static_cast<char>(PointerRow(rowPointer));
    return s;
}

std::string PageBytes(std::uint32_t page) {
    std::string s(4, '\0');
    for (int k = 0; k < 4; ++k) s[k] = static_cast<char>(page >> (8 * (3 - k)));
    return s;
}

}  // namespace

std::string IndexKey(const TJetTable& table, const TJetRealIndex& index,
                     const std::vector<std::optional<TJetBytes>>& raw) {
    std::string key;
    for (const TJetIndexKeyColumn& k : index.Columns) {
        std::size_t i;
        const TJetColumn& c = ColumnByNumber(table, k.Column, i);
        AppendColumn(key, c, raw[i], k.Ascending);
    }
    return key;
}

bool IndexKeyHasNull(const TJetTable& table, const TJetRealIndex& index,
                     const std::vector<std::optional<TJetBytes>>& raw) {
    for (const TJetIndexKeyColumn& k : index.Columns) {
        std::size_t i;
        ColumnByNumber(table, k.Column, i);
        if (!raw[i]) return true;
    }
    return false;
}

std::uint32_t NewIndexRoot(TJetPageFile& file, std::uint32_t tdefPage, std::uint32_t usedMap) {
    std::uint32_t page = file.Allocate();
    WriteIndexPage(file.Write(page), LeafPage, tdefPage, 0, 0, {});
    UsageMapAdd(file, usedMap, page);
    return page;
}

std::uint32_t WriteIndexTree(TJetPageFile& file, std::uint32_t tdefPage, const TJetRealIndex& index,
                             std::vector<std::pair<std::string, std::uint32_t>>& entries) {
    std::sort(entries.begin(), entries.end());
    std::vector<std::uint32_t> spare = UsageMapPages(file, index.UsedMap);
    std::size_t spareUsed = 0;
    auto takePage = [&]() {
        if (spareUsed < spare.size()) return spare[spareUsed++];
        std::uint32_t page = file.Allocate();
        UsageMapAdd(file, index.UsedMap, page);
        return page;
    };
    // Level by level: split entries into pages, then index each page by its last entry.
    std::vector<std::string> level;
    level.reserve(entries.size());
    for (auto& [key, pointer] : entries) level.push_back(key + PointerBytes(pointer));
    std::uint8_t type = LeafPage;
    for (;;) {
        std::vector<TPageEntries> pages(1);
        for (std::string& e : level) {
            if (e.size() > EntrySpace) throw EError("Index key too long");
            if (pages.back().Bytes + e.size() > EntrySpace) pages.emplace_back();
            pages.back().Bytes += e.size();
            pages.back().Entries.push_back(std::move(e));
        }
        std::vector<std::uint32_t> numbers;
        for (std::size_t k = 0; k < pages.size(); ++k) numbers.push_back(takePage());
        std::vector<std::string> parents;
        for (std::size_t k = 0; k < pages.size(); ++k) {
            WriteIndexPage(file.Write(numbers[k]), type, tdefPage, k ? numbers[k - 1] : 0,
                           k + 1 < pages.size() ? numbers[k + 1] : 0, pages[k].Entries);
            if (!pages[k].Entries.empty()) {
                const std::string& last = type == LeafPage ? pages[k].Entries.back()
                                                           : pages[k].Entries.back().substr(0, pages[k].Entries.back().size() - 4);
                parents.push_back(last + PageBytes(numbers[k]));
            }
        }
        if (pages.size() == 1) {
            // Pages the index no longer needs stay with it as empty leaves.
            for (; spareUsed < spare.size(); ++spareUsed)
                WriteIndexPage(file.Write(spare[spareUsed]), LeafPage, tdefPage, 0, 0, {});
            return numbers[0];
        }
        level = std::move(parents);
        type = NodePage;
    }
}
