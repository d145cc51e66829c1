#include "platform/access/jet/UJetIndex.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>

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

// Text keys of the General sort order (legacy version, the one the header declares): one weight
// per letter whatever its case, digits before letters, then an end-of-text and an end-of-extras
// byte. Weights of letters, digits and '_' are as Access writes them; other characters get a
// stable stand-in weight.
void AppendText(std::string& key, const std::string& text) {
    static const std::uint8_t letters[26] = {0x4A, 0x4C, 0x4D, 0x4F, 0x51, 0x53, 0x55, 0x57, 0x59,
                                             0x5B, 0x5C, 0x5E, 0x60, 0x62, 0x64, 0x66, 0x68, 0x69,
                                             0x6B, 0x6D, 0x6F, 0x71, 0x73, 0x75, 0x76, 0x78};
    for (unsigned char ch : text) {
        if (ch >= '0' && ch <= '9') {
            key += static_cast<char>(0x36 + 2 * (ch - '0'));
        } else if (ch >= 'a' && ch <= 'z') {
            key += static_cast<char>(letters[ch - 'a']);
        } else if (ch >= 'A' && ch <= 'Z') {
            key += static_cast<char>(letters[ch - 'A']);
        } else if (ch == '_') {
            key += "\x2B\x03";
        } else if (ch < 0x80) {
            key += static_cast<char>(0x08 + ch % 0x2C);
        } else {
            key += static_cast<char>(0x7A + (ch & 0x7F));
        }
    }
    key += '\x01';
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
            case TJetType::Boolean:
                key += static_cast<char>((*v)[0] ? 0x00 : 0xFF);
                break;
            case TJetType::Byte:
                key += static_cast<char>(p[0]);
                break;
            case TJetType::Short:
            case TJetType::Long:
            case TJetType::Currency:
                AppendBigEndian(key, p, v->size(), true);
                break;
            case TJetType::Single:
            case TJetType::Double:
            case TJetType::DateTime:
                AppendFloating(key, p, v->size());
                break;
            case TJetType::Text:
                AppendText(key, JetTextToUtf8(p, v->size()));
                break;
            case TJetType::Decimal: {
                bool negative = p[0] & 0x80;
                key += static_cast<char>(negative ? 0x00 : 0x01);
                for (std::size_t k = 1; k < 17; ++k) {
                    std::uint8_t b = p[1 + (k - 1) / 4 * 4 + 3 - (k - 1) % 4];
                    key += static_cast<char>(negative ? ~b : b);
                }
                break;
            }
            default:
                key.append(reinterpret_cast<const char*>(p), v->size());
                break;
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

std::string IndexEntry(const std::string& key, std::uint32_t rowPointer) {
    return key + PointerBytes(rowPointer);
}

std::uint32_t NewIndexRoot(TJetPageFile& file, std::uint32_t tdefPage, std::uint32_t usedMap) {
    std::uint32_t page = file.Allocate();
    WriteIndexPage(file.Write(page), LeafPage, tdefPage, 0, 0, {});
    UsageMapAdd(file, usedMap, page);
    return page;
}

namespace {

// The entries of an index page; a bit in the mask marks where each one ends. Entries after the
// first may leave out a prefix they share with the first.
std::vector<std::string> PageEntries(const TJetPage& page) {
    std::vector<std::string> entries;
    std::size_t prefix = Get16(&page[20]);
    std::size_t start = 0;
    for (std::size_t at = 1; at <= EntrySpace; ++at) {
        if (!(page[MaskStart + at / 8] & (1u << (at % 8)))) continue;
        std::string e(reinterpret_cast<const char*>(&page[EntryStart + start]), at - start);
        if (!entries.empty() && prefix) e = entries.front().substr(0, prefix) + e;
        entries.push_back(std::move(e));
        start = at;
    }
    return entries;
}

std::uint32_t Get32BigEndian(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// Counting through whole entries, for pages written with shared prefixes.
std::size_t IndexKeyCountSlow(TJetPageFile& file, std::uint32_t page, const std::string& key);

std::uint32_t ChildOf(const std::string& nodeEntry) {
    std::uint32_t page = 0;
    for (std::size_t k = nodeEntry.size() - 4; k < nodeEntry.size(); ++k)
        page = (page << 8) | static_cast<std::uint8_t>(nodeEntry[k]);
    return page;
}

// A leaf entry is a key and a row pointer.
bool HasKey(const std::string& entry, const std::string& key) {
    return entry.size() == key.size() + 4 && entry.compare(0, key.size(), key) == 0;
}

std::size_t IndexKeyCountSlow(TJetPageFile& file, std::uint32_t page, const std::string& key) {
    while (file.Read(page)[0] == NodePage) {
        std::vector<std::string> entries = PageEntries(file.Read(page));
        auto next = std::find_if(entries.begin(), entries.end(),
                                 [&](const std::string& e) { return e.compare(0, e.size() - 4, key) >= 0; });
        if (next == entries.end()) return 0;
        page = ChildOf(*next);
    }
    std::size_t count = 0;
    for (; page; page = Get32(&file.Read(page)[12])) {
        std::vector<std::string> entries = PageEntries(file.Read(page));
        for (const std::string& e : entries) count += HasKey(e, key) ? 1 : 0;
        if (entries.empty() || entries.back().compare(0, key.size(), key) > 0) break;
    }
    return count;
}

struct TLeaf {
    std::uint32_t Page;
    std::string Last;  // its last entry; empty for an empty leaf
};

class TIndexWriter {
  public:
    TIndexWriter(TJetPageFile& file, std::uint32_t tdefPage, const TJetRealIndex& index,
                 std::vector<std::uint32_t> spare)
        : FFile(file), FTdefPage(tdefPage), FIndex(index), FSpare(std::move(spare)) {}

    std::uint32_t TakePage() {
        if (FSpareUsed < FSpare.size()) return FSpare[FSpareUsed++];
        std::uint32_t page = FFile.Allocate();
        UsageMapAdd(FFile, FIndex.UsedMap, page);
        return page;
    }

    // Splits entries into pages of one level; gives each page with its last entry.
    std::vector<TLeaf> WriteLevel(std::vector<std::string>& entries, std::uint8_t type,
                                  std::vector<std::uint32_t> pages) {
        std::vector<std::vector<std::string>> split(1);
        std::size_t bytes = 0;
        for (std::string& e : entries) {
            if (e.size() > EntrySpace) throw EError("Index key too long");
            if (bytes + e.size() > EntrySpace) {
                split.emplace_back();
                bytes = 0;
            }
            bytes += e.size();
            split.back().push_back(std::move(e));
        }
        while (pages.size() < split.size()) pages.push_back(TakePage());
        std::vector<TLeaf> written;
        for (std::size_t k = 0; k < split.size(); ++k) {
            WriteIndexPage(FFile.Write(pages[k]), type, FTdefPage, k ? pages[k - 1] : 0,
                           k + 1 < split.size() ? pages[k + 1] : 0, split[k]);
            std::string last = split[k].empty() ? "" : split[k].back();
            if (type == NodePage && !last.empty()) last.resize(last.size() - 4);
            written.push_back({pages[k], last});
        }
        return written;
    }

    // Builds the levels above the leaves; returns the root. Pages left over become empty leaves.
    std::uint32_t WriteNodes(std::vector<TLeaf> level) {
        while (level.size() > 1) {
            std::vector<std::string> entries;
            for (const TLeaf& l : level)
                if (!l.Last.empty()) entries.push_back(l.Last + PageBytes(l.Page));
            level = WriteLevel(entries, NodePage, {});
        }
        for (; FSpareUsed < FSpare.size(); ++FSpareUsed)
            WriteIndexPage(FFile.Write(FSpare[FSpareUsed]), LeafPage, FTdefPage, 0, 0, {});
        return level.front().Page;
    }

  private:
    TJetPageFile& FFile;
    std::uint32_t FTdefPage;
    const TJetRealIndex& FIndex;
    std::vector<std::uint32_t> FSpare;
    std::size_t FSpareUsed = 0;
};

// The leaves in key order with their last entries, and the pages above them.
void ReadTree(TJetPageFile& file, std::uint32_t root, std::vector<TLeaf>& leaves,
              std::vector<std::uint32_t>& nodes) {
    std::vector<TLeaf> level{{root, ""}};
    while (file.Read(level.front().Page)[0] == NodePage) {
        std::vector<TLeaf> below;
        for (const TLeaf& n : level) {
            nodes.push_back(n.Page);
            for (const std::string& e : PageEntries(file.Read(n.Page)))
                below.push_back({ChildOf(e), e.substr(0, e.size() - 4)});
        }
        if (below.empty()) throw EError("Damaged index");
        level = std::move(below);
    }
    leaves = std::move(level);
}

}  // namespace

std::uint32_t WriteIndexTree(TJetPageFile& file, std::uint32_t tdefPage, const TJetRealIndex& index,
                             std::vector<std::pair<std::string, std::uint32_t>>& entries) {
    std::sort(entries.begin(), entries.end());
    std::vector<std::string> level;
    level.reserve(entries.size());
    for (auto& [key, pointer] : entries) level.push_back(IndexEntry(key, pointer));
    TIndexWriter writer(file, tdefPage, index, UsageMapPages(file, index.UsedMap));
    return writer.WriteNodes(writer.WriteLevel(level, LeafPage, {}));
}

namespace {

// Where each entry of a page starts and ends, read from the mask without copying entries.
std::vector<std::pair<std::size_t, std::size_t>> EntryBounds(const TJetPage& page) {
    std::vector<std::pair<std::size_t, std::size_t>> bounds;
    std::size_t start = 0;
    for (std::size_t byte = 0; byte < (EntrySpace + 8) / 8; ++byte) {
        std::uint8_t bits = page[MaskStart + byte];
        for (std::size_t bit = 0; bits; ++bit, bits >>= 1) {
            std::size_t at = byte * 8 + bit;
            if (!(bits & 1) || at == 0 || at > EntrySpace) continue;
            bounds.emplace_back(EntryStart + start, EntryStart + at);
            start = at;
        }
    }
    return bounds;
}

int CompareKey(const TJetPage& page, std::size_t from, std::size_t to, const std::string& key) {
    int c = std::memcmp(&page[from], key.data(), std::min(to - from, key.size()));
    return c != 0 ? c : (to - from < key.size() ? -1 : (to - from > key.size() ? 1 : 0));
}

}  // namespace

std::size_t IndexKeyCount(TJetPageFile& file, const TJetRealIndex& index, const std::string& key) {
    // Pages with shared prefixes are read through whole entries; the writer's own have none.
    std::uint32_t page = index.FirstPage;
    while (file.Read(page)[0] == NodePage) {
        const TJetPage& p = file.Read(page);
        if (Get16(&p[20]) != 0) return IndexKeyCountSlow(file, page, key);
        std::uint32_t child = 0;
        for (auto [from, to] : EntryBounds(p))
            if (CompareKey(p, from, to - 4, key) >= 0) {
                child = Get32BigEndian(&p[to - 4]);
                break;
            }
        if (!child) return 0;
        page = child;
    }
    std::size_t count = 0;
    // Equal keys may continue on the following leaves.
    for (; page; page = Get32(&file.Read(page)[12])) {
        const TJetPage& p = file.Read(page);
        if (Get16(&p[20]) != 0) return count + IndexKeyCountSlow(file, page, key);
        bool beyond = false;
        for (auto [from, to] : EntryBounds(p)) {
            int c = CompareKey(p, from, to - 4, key);
            count += c == 0 ? 1 : 0;
            beyond = c > 0 && std::memcmp(&p[from], key.data(), std::min(to - 4 - from, key.size())) > 0;
        }
        if (beyond) break;
    }
    return count;
}

// Only the leaves that gain or lose entries are written again, split when they overflow; the
// few pages above the leaves are rebuilt.
std::uint32_t UpdateIndexTree(TJetPageFile& file, std::uint32_t tdefPage, const TJetRealIndex& index,
                              const std::set<std::string>& added, const std::set<std::string>& removed) {
    std::vector<TLeaf> leaves;
    std::vector<std::uint32_t> nodes;
    ReadTree(file, index.FirstPage, leaves, nodes);
    auto leafFor = [&](const std::string& entry) {
        for (std::size_t lo = 0, hi = leaves.size();;) {
            if (lo >= hi) return std::min(lo, leaves.size() - 1);
            std::size_t mid = (lo + hi) / 2;
            if (leaves[mid].Last.empty() || leaves[mid].Last < entry)
                lo = mid + 1;
            else
                hi = mid;
        }
    };
    std::map<std::size_t, std::pair<std::vector<std::string>, std::vector<std::string>>> changes;
    for (const std::string& e : added) changes[leafFor(e)].first.push_back(e);
    for (const std::string& e : removed) changes[leafFor(e)].second.push_back(e);

    TIndexWriter writer(file, tdefPage, index, nodes);
    std::vector<TLeaf> result;
    std::size_t next = 0;
    for (const auto& [leaf, change] : changes) {
        for (; next < leaf; ++next) result.push_back(leaves[next]);
        std::vector<std::string> old = PageEntries(file.Read(leaves[leaf].Page)), merged;
        std::set<std::string> gone(change.second.begin(), change.second.end());
        std::vector<std::string> kept;
        for (std::string& e : old)
            if (!gone.count(e)) kept.push_back(std::move(e));
        std::merge(kept.begin(), kept.end(), change.first.begin(), change.first.end(),
                   std::back_inserter(merged));
        for (TLeaf& l : writer.WriteLevel(merged, LeafPage, {leaves[leaf].Page})) result.push_back(l);
        next = leaf + 1;
    }
    for (; next < leaves.size(); ++next) result.push_back(leaves[next]);
    // Links between neighbours, dropping leaves that became empty unless the index is empty.
    std::vector<TLeaf> linked;
    for (const TLeaf& l : result)
        if (!l.Last.empty() || (linked.empty() && &l == &result.back())) linked.push_back(l);
    for (std::size_t k = 0; k < linked.size(); ++k) {
        std::uint32_t prev = k ? linked[k - 1].Page : 0,
                      after = k + 1 < linked.size() ? linked[k + 1].Page : 0;
        const TJetPage& p = file.Read(linked[k].Page);
        if (Get32(&p[8]) != prev || Get32(&p[12]) != after) {
            TJetPage& w = file.Write(linked[k].Page);
            Put32(&w[8], prev);
            Put32(&w[12], after);
        }
    }
    for (const TLeaf& l : result)
        if (std::none_of(linked.begin(), linked.end(), [&](const TLeaf& k) { return k.Page == l.Page; }))
            WriteIndexPage(file.Write(l.Page), LeafPage, tdefPage, 0, 0, {});
    return writer.WriteNodes(linked);
}
