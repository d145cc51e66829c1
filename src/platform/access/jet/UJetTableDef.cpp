/*
 * Reads and writes table-definition blocks: a header, one record per real index, column entries,
 * column names, real and logical index entries, index names, then long-value usage-map entries
 * ended by 0xFFFF and any stored tail. LayOutColumns numbers the columns and places each one in
 * the fixed area or the variable list. EncodeTableDef always writes the Jet4 layout and starts
 * from the stored bytes of each entry when the table was read, so only the fields it knows change.
 * DecodeTableDef walks the same sequence through TReader, using a TDefLayout per format.
 * ReadTableDefBlock gathers the block from its chained pages, and DescribeTable turns a decoded
 * table into a TJetTableDef.
 */
#include "platform/access/jet/UJetTableDef.h"

#include <algorithm>
#include <set>

#include "platform/access/jet/UJetBytes.h"
#include "platform/access/jet/UJetText.h"
#include "platform/os/UErrors.h"
#include "platform/os/UTextUtil.h"

namespace {

// Constants every definition written by Access carries in these places.
constexpr std::uint32_t DefStamp = 0x0659;
constexpr std::uint32_t RealIndexStamp = 0x0783;
// Written at column offset 11 for new columns only; a Decimal column uses offsets 11 and 12 for
// precision and scale instead.
constexpr std::uint16_t GeneralSortOrder = 0x0409;
// Jet4 sizes; Jet3Layout carries its own header and entry sizes.
constexpr std::size_t HeaderSize = 63, ColumnEntrySize = 25, RealIndexEntrySize = 52,
                      LogicalIndexEntrySize = 28;
// Bits of the column flag byte at offset 15. EncodeTableDef replaces only these three bits and
// keeps all others.
constexpr std::uint8_t FlagFixed = 0x01, FlagNullable = 0x02, FlagAutoLong = 0x04;

// Maps a column type to its stored code, its fixed length and whether it sits in the fixed area.
struct TTypeInfo {
    TJetType Type;
    std::uint8_t Code;
    std::uint16_t Length;  // 0: from the column size
    bool Fixed;
};

// Complex, big-integer and extended-date codes are absent here, so only JetTypeFromCode knows
// them; InfoOf throws for them, and so do LayOutColumns and EncodeTableDef.
constexpr TTypeInfo TypeTable[] = {
    {TJetType::Boolean, JetColBool, 1, true},   {TJetType::Byte, JetColByte, 1, true},
    {TJetType::Short, JetColShort, 2, true},    {TJetType::Long, JetColLong, 4, true},
    {TJetType::Currency, JetColMoney, 8, true}, {TJetType::Single, JetColFloat, 4, true},
    {TJetType::Double, JetColDouble, 8, true},  {TJetType::DateTime, JetColDate, 8, true},
    {TJetType::Binary, JetColBinary, 0, false}, {TJetType::Text, JetColText, 0, false},
    {TJetType::OleObject, JetColOle, 0, false}, {TJetType::Memo, JetColMemo, 0, false},
    {TJetType::Guid, JetColGuid, 16, true},     {TJetType::Decimal, JetColNumeric, 17, true},
};

const TTypeInfo& InfoOf(TJetType type) {
    for (const TTypeInfo& t : TypeTable)
        if (t.Type == type) return t;
    throw EError("Unknown Access column type");
}

// Always writes the Jet4 form: a 16-bit length, then the UCS-2 bytes. The length is the byte count
// of the converted text, not a character count.
void AppendName(std::vector<std::uint8_t>& b, const std::string& name) {
    std::vector<std::uint8_t> u = Utf8ToUcs2(name);
    Append16(b, static_cast<std::uint32_t>(u.size()));
    b.insert(b.end(), u.begin(), u.end());
}

// A definition entry to write: the stored one when the table was read, else zeros.
std::vector<std::uint8_t> Entry(const std::vector<std::uint8_t>& stored, std::size_t size) {
    return stored.size() == size ? stored : std::vector<std::uint8_t>(size, 0);
}

// Bounds-checked cursor over a definition block. Every read calls Need first, so a short block
// throws "Damaged table definition" instead of reading past its end. It holds a reference, so the
// block must outlive the reader.
class TReader {
  public:
    TReader(const std::vector<std::uint8_t>& b, std::size_t nameLength, TJetCodePage* codePage)
        : FB(b), FNameLength(nameLength), FCodePage(codePage) {}
    void Need(std::size_t n) const {
        if (FPos + n > FB.size()) throw EError("Damaged table definition");
    }
    std::uint8_t U8() {
        Need(1);
        return FB[FPos++];
    }
    std::uint16_t U16() {
        Need(2);
        FPos += 2;
        return Get16(&FB[FPos - 2]);
    }
    std::uint32_t U32() {
        Need(4);
        FPos += 4;
        return Get32(&FB[FPos - 4]);
    }
    const std::uint8_t* Skip(std::size_t n) {
        Need(n);
        FPos += n;
        return &FB[FPos - n];
    }
    // Jet3: a byte of length and code page text; else two bytes of length and UCS-2.
    std::string Name() {
        // FNameLength comes from TDefLayout::NameLength: 1 for Jet3, 2 otherwise.
        std::uint16_t n = FNameLength == 1 ? U8() : U16();
        const std::uint8_t* p = Skip(n);
        if (FNameLength == 1) {
            // Jet3 names are code-page text, so decoding fails without one.
            if (!FCodePage) throw EError("Jet3 names need the file's code page");
            return FCodePage->ToUtf8(p, n);
        }
        return JetTextToUtf8(p, n);
    }
    std::size_t Pos() const { return FPos; }
    // Seek itself checks nothing; the next read checks the position.
    void Seek(std::size_t p) { FPos = p; }

  private:
    const std::vector<std::uint8_t>& FB;
    std::size_t FNameLength;
    TJetCodePage* FCodePage;
    std::size_t FPos = 0;
};

}  // namespace

std::uint8_t JetTypeCode(TJetType type) {
    return InfoOf(type).Code;
}

// Codes in TypeTable come first, then three codes that can only be read. Any other code gives
// Unknown instead of an error, so a definition with unfamiliar columns still decodes.
TJetType JetTypeFromCode(std::uint8_t code) {
    for (const TTypeInfo& t : TypeTable)
        if (t.Code == code) return t.Type;
    switch (code) {
        case JetColComplex:
            return TJetType::Complex;
        case JetColBigInt:
            return TJetType::BigInt;
        case JetColExtDate:
            return TJetType::DateTimeExtended;
        default:
            return TJetType::Unknown;
    }
}

// Compares names with SameText and returns the position in Columns, or -1 when no column matches.
int TJetTable::FindColumn(const std::string& name) const {
    for (std::size_t i = 0; i < Columns.size(); ++i)
        if (SameText(Columns[i].Name, name)) return static_cast<int>(i);
    return -1;
}

// Takes the furthest end of any fixed non-Boolean column, not a sum. For example, a Long at offset
// 0 (length 4) and a Double at offset 4 (length 8) give 12.
std::uint16_t TJetTable::FixedAreaSize() const {
    std::uint16_t size = 0;
    for (const TJetColumn& c : Columns)
        if (c.IsFixed() && c.Type != TJetType::Boolean)
            size = std::max<std::uint16_t>(size, c.FixedOffset + c.Length);
    return size;
}

std::uint16_t TJetTable::VarColumnCount() const {
    std::uint16_t n = 0;
    for (const TJetColumn& c : Columns) n += c.IsFixed() ? 0 : 1;
    return n;
}

// Numbers columns from 0 in list order and packs the fixed ones back to back. For example, Long,
// Text, Double gives the Long offset 0, the Text VarIndex 0, and the Double offset 4, Number 2.
void LayOutColumns(TJetTable& table) {
    std::uint16_t fixedOffset = 0, varIndex = 0, number = 0;
    for (TJetColumn& c : table.Columns) {
        const TTypeInfo& info = InfoOf(c.Type);
        c.Number = number++;
        c.Fixed = info.Fixed;
        // A length of 0 in TypeTable leaves Length as the caller set it, which is how variable
        // types keep their size.
        if (info.Length) c.Length = info.Length;
        if (c.Type == TJetType::Boolean) {
            // The value lives in the null mask: no bytes of its own.
            c.FixedOffset = 0;
        } else if (info.Fixed) {
            c.FixedOffset = fixedOffset;
            fixedOffset += c.Length;
        } else {
            c.VarIndex = varIndex++;
        }
    }
    // After layout MaxColumns equals the number of columns.
    table.MaxColumns = number;
}

std::vector<std::uint8_t> EncodeTableDef(const TJetTable& t) {
    std::vector<std::uint8_t> b = Entry(t.StoredHeader, HeaderSize);
    // Only a new header gets these fixed bytes; a header that was read keeps its own.
    if (t.StoredHeader.empty()) {
        b[0] = 0x02;
        b[1] = 0x01;
        Put32(&b[12], DefStamp);
        b[24] = 0x01;  // autonumbers enabled
        b[40] = t.System ? 0x53 : 0x4E;
    }
    // Counts and usage maps are rewritten from the table every time, whether or not the header was
    // read.
    Put32(&b[16], t.RowCount);
    Put32(&b[20], t.LastAutoNumber);
    Put16(&b[41], t.MaxColumns);
    Put16(&b[43], t.VarColumnCount());
    Put16(&b[45], static_cast<std::uint32_t>(t.Columns.size()));
    Put32(&b[47], static_cast<std::uint32_t>(t.Indexes.size()));
    Put32(&b[51], static_cast<std::uint32_t>(t.RealIndexes.size()));
    Put32(&b[55], t.UsedMap);
    Put32(&b[59], t.FreeMap);
    // Writes 12 bytes per real index with only the row count set, matching the RealIndexHead of 12
    // that DecodeTableDef skips through.
    for (const TJetRealIndex& r : t.RealIndexes) {
        Append32(b, 0);
        Append32(b, r.RowCount);
        Append32(b, 0);
    }
    for (const TJetColumn& c : t.Columns) {
        std::size_t at = b.size();
        AppendBytes(b, Entry(c.Stored, ColumnEntrySize));
        std::uint8_t* e = &b[at];
        e[0] = JetTypeCode(c.Type);
        Put16(e + 5, c.Number);
        Put16(e + 7, c.VarIndex);
        // Only new entries get the stamp, a copy of the column number at 9 and the sort order.
        // Entries that were read keep their own bytes there.
        if (c.Stored.empty()) {
            Put32(e + 1, DefStamp);
            Put16(e + 9, c.Number);
            if (c.Type != TJetType::Decimal) Put16(e + 11, GeneralSortOrder);
        }
        if (c.Type == TJetType::Decimal) {
            e[11] = c.Precision;
            e[12] = c.Scale;
        }
        constexpr std::uint8_t known = FlagFixed | FlagNullable | FlagAutoLong;
        // For example, a stored flag byte of 0x13 for a fixed, non-nullable, non-autonumber column
        // becomes (0x13 & ~0x07) | 0x01 = 0x11.
        e[15] =
            static_cast<std::uint8_t>((e[15] & ~known) | (c.IsFixed() ? FlagFixed : 0) |
                                      (c.Nullable ? FlagNullable : 0) | (c.AutoIncrement ? FlagAutoLong : 0));
        Put16(e + 21, c.FixedOffset);
        Put16(e + 23, c.Length);
    }
    // Names follow all the entries, in the same column order.
    for (const TJetColumn& c : t.Columns) AppendName(b, c.Name);
    for (const TJetRealIndex& r : t.RealIndexes) {
        std::size_t at = b.size();
        AppendBytes(b, Entry(r.Stored, RealIndexEntrySize));
        std::uint8_t* e = &b[at];
        if (r.Stored.empty()) Put32(e, RealIndexStamp);
        // Ten key slots. An unused slot gets column 0xFFFF and order byte 0x00, which
        // DecodeTableDef skips.
        for (std::size_t k = 0; k < 10; ++k) {
            bool used = k < r.Columns.size();
            Put16(e + 4 + 3 * k, used ? r.Columns[k].Column : 0xFFFF);
            // Access marks a descending column 0x00, an ascending one 0x01.
            e[6 + 3 * k] = used && r.Columns[k].Ascending ? 0x01 : 0x00;
        }
        Put32(e + 34, r.UsedMap);
        Put32(e + 38, r.FirstPage);
        e[46] = r.Flags;
    }
    for (const TJetLogicalIndex& l : t.Indexes) {
        std::size_t at = b.size();
        AppendBytes(b, Entry(l.Stored, LogicalIndexEntrySize));
        std::uint8_t* e = &b[at];
        Put32(e + 4, l.Number);
        Put32(e + 8, l.RealIndex);
        // Stored offset 13 is where DecodeTableDef reads the related index (LogicalStart 4 plus
        // 9).
        if (l.RelatedTable) Put32(e + 13, static_cast<std::uint32_t>(l.RelatedIndex));
        if (l.Stored.empty()) {
            Put32(e, DefStamp);
            Put32(e + 13, 0xFFFFFFFFu);  // not a foreign key
            e[21] = 0x04;
            e[22] = 0x04;
            e[23] = l.Primary ? 0x01 : 0x00;
        }
    }
    for (const TJetLogicalIndex& l : t.Indexes) AppendName(b, l.Name);
    // Each long-value column gets its number and two usage-map words. The 0xFFFF that follows ends
    // DecodeTableDef's reading loop.
    for (const TJetColumn& c : t.Columns)
        if (c.IsLong()) {
            Append16(b, c.Number);
            Append32(b, c.LvUsedMap);
            Append32(b, c.LvFreeMap);
        }
    Append16(b, 0xFFFF);
    // Bytes that followed the terminator in the block that was read are written back unchanged.
    AppendBytes(b, t.StoredTail);
    // The total length goes at offset 8 last, once it is known; DecodeTableDef uses it to find the
    // tail.
    Put32(&b[8], static_cast<std::uint32_t>(b.size()));
    return b;
}

namespace {

// Where a definition keeps its fields: Jet3 packs them tighter than Jet4 and ACE.
struct TDefLayout {
    std::size_t RowCount, AutoNumber, TableType, MaxColumns, VarColumns, Columns, Indexes, RealIndexes,
        UsedMap, FreeMap, Header;
    std::size_t RealIndexHead;  // per real index, before the columns
    std::size_t ColumnEntry, ColNumber, ColVarIndex, ColPrecision, ColFlags, ColFixedOffset, ColLength;
    std::size_t NameLength;  // bytes of a name's length
    std::size_t RealIndexEntry, RealColumns, RealUsedMap, RealFirstPage, RealFlags;
    std::size_t LogicalIndexEntry, LogicalStart;  // the Jet4 entry has four more bytes first
};

// Same offsets as the constants EncodeTableDef uses directly, for example RowCount 16, MaxColumns
// 41 and UsedMap 55.
constexpr TDefLayout Jet4Layout{16,
                                20,
                                40,
                                41,
                                43,
                                45,
                                47,
                                51,
                                55,
                                59,
                                HeaderSize,
                                12,
                                ColumnEntrySize,
                                5,
                                7,
                                11,
                                15,
                                21,
                                23,
                                2,
                                RealIndexEntrySize,
                                4,
                                34,
                                38,
                                46,
                                LogicalIndexEntrySize,
                                4};
// Values in member order. A Jet3 definition has a 43-byte header, 18-byte column entries and
// one-byte name lengths.
constexpr TDefLayout Jet3Layout{12, 16, 20, 21, 23, 25, 27, 31, 35, 39, 43, 8,  18, 1,
                                3,  9,  13, 14, 16, 1,  39, 0,  30, 34, 38, 20, 0};

// A definition cannot hold more of these than fit its 2 GB file; far fewer in practice.
constexpr std::uint32_t MaxIndexes = 1000;

}  // namespace

TJetTable DecodeTableDef(const std::vector<std::uint8_t>& block, TJetFormat format, TJetCodePage* codePage) {
    const TDefLayout& L = format == TJetFormat::Jet3 ? Jet3Layout : Jet4Layout;
    TReader r(block, L.NameLength, codePage);
    // After this check the header fields below can be read straight from block.
    r.Need(L.Header);
    TJetTable t;
    t.Format = format;
    t.StoredHeader.assign(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(L.Header));
    t.RowCount = Get32(&block[L.RowCount]);
    t.LastAutoNumber = Get32(&block[L.AutoNumber]);
    t.System = block[L.TableType] == 0x53;
    t.MaxColumns = Get16(&block[L.MaxColumns]);
    std::uint16_t numCols = Get16(&block[L.Columns]);
    std::uint32_t numIdx = Get32(&block[L.Indexes]), numReal = Get32(&block[L.RealIndexes]);
    t.UsedMap = Get32(&block[L.UsedMap]);
    t.FreeMap = Get32(&block[L.FreeMap]);
    // Both index counts are capped before they size vectors, so a damaged count cannot cause a
    // huge allocation. The 16-bit column count is held in check by the reader.
    if (numIdx > MaxIndexes || numReal > MaxIndexes) throw EError("Damaged table definition");
    r.Seek(L.Header);
    t.RealIndexes.resize(numReal);
    // From each per-index record only the row count at offset 4 is kept.
    for (TJetRealIndex& ri : t.RealIndexes) {
        const std::uint8_t* e = r.Skip(L.RealIndexHead);
        ri.RowCount = Get32(e + 4);
    }
    for (std::uint16_t i = 0; i < numCols; ++i) {
        const std::uint8_t* e = r.Skip(L.ColumnEntry);
        TJetColumn c;
        c.Stored.assign(e, e + L.ColumnEntry);
        c.Code = e[0];
        c.Type = JetTypeFromCode(c.Code);
        c.Number = Get16(e + L.ColNumber);
        c.VarIndex = Get16(e + L.ColVarIndex);
        // Read for every column; these bytes mean precision and scale only for Decimal.
        c.Precision = e[L.ColPrecision];
        c.Scale = e[L.ColPrecision + 1];
        c.Nullable = (e[L.ColFlags] & FlagNullable) != 0;
        c.AutoIncrement = (e[L.ColFlags] & FlagAutoLong) != 0;
        c.Fixed = (e[L.ColFlags] & FlagFixed) != 0;
        c.FixedOffset = Get16(e + L.ColFixedOffset);
        c.Length = Get16(e + L.ColLength);
        t.Columns.push_back(c);
    }
    // Names follow all entries and are taken in stored order, before the sort at the end.
    for (TJetColumn& c : t.Columns) c.Name = r.Name();
    for (TJetRealIndex& ri : t.RealIndexes) {
        const std::uint8_t* e = r.Skip(L.RealIndexEntry);
        ri.Stored.assign(e, e + L.RealIndexEntry);
        for (std::size_t k = 0; k < 10; ++k) {
            std::uint16_t col = Get16(e + L.RealColumns + 3 * k);
            // Any nonzero order byte reads as ascending, which matches the 0x01 or 0x00 that
            // EncodeTableDef writes.
            if (col != 0xFFFF) ri.Columns.push_back({col, e[L.RealColumns + 2 + 3 * k] != 0x00});
        }
        ri.UsedMap = Get32(e + L.RealUsedMap);
        ri.FirstPage = Get32(e + L.RealFirstPage);
        ri.Flags = e[L.RealFlags];
    }
    t.Indexes.resize(numIdx);
    for (TJetLogicalIndex& l : t.Indexes) {
        const std::uint8_t* stored = r.Skip(L.LogicalIndexEntry);
        l.Stored.assign(stored, stored + L.LogicalIndexEntry);
        // Skipping the leading bytes of the Jet4 entry lets the same offsets from e serve both
        // layouts.
        const std::uint8_t* e = stored + L.LogicalStart;
        l.Number = Get32(e);
        l.RealIndex = Get32(e + 4);
        l.RelatedIndex = static_cast<std::int32_t>(Get32(e + 9));
        // A negative related index means none, and RelatedTable keeps its default.
        if (l.RelatedIndex >= 0) l.RelatedTable = Get32(e + 13);
        l.Referencing = e[8] == 0x02;
        l.Primary = e[19] == 0x01;
        l.ForeignKey = e[19] == 0x02;
    }
    for (TJetLogicalIndex& l : t.Indexes) l.Name = r.Name();
    // A column number that matches no column is read and dropped. A block without the 0xFFFF
    // terminator runs out and throws.
    for (;;) {
        std::uint16_t col = r.U16();
        if (col == 0xFFFF) break;
        std::uint32_t used = r.U32(), free = r.U32();
        for (TJetColumn& c : t.Columns)
            if (c.Number == col) {
                c.LvUsedMap = used;
                c.LvFreeMap = free;
            }
    }
    // The tail is kept only when the stored length lies past the reader and within the block;
    // otherwise StoredTail stays empty.
    std::uint32_t length = Get32(&block[8]);
    if (length > r.Pos() && length <= block.size())
        t.StoredTail.assign(block.begin() + static_cast<std::ptrdiff_t>(r.Pos()), block.begin() + length);
    // Sorting comes after names and long-value maps are attached, so each value stays with its
    // column while Columns ends in Number order.
    std::sort(t.Columns.begin(), t.Columns.end(),
              [](const TJetColumn& a, const TJetColumn& b) { return a.Number < b.Number; });
    return t;
}

// Complex columns keep their values in hidden tables, keyed by numbers the definition hands
// out, that this writer does not keep.
void CheckWritableColumns(const TJetTable& t) {
    std::string complex;
    int complexCount = 0;
    for (const TJetColumn& c : t.Columns) {
        // Complex columns are gathered so one error can name them all. Any type whose enum value
        // is at or past BigInt throws at once.
        if (c.Type == TJetType::Complex)
            complex += (complexCount++ ? ", '" : "'") + c.Name + "'";
        else if (c.Type >= TJetType::BigInt)
            throw EError("column '" + c.Name + "' has type code " + std::to_string(c.Code) +
                         ", which this writer cannot write");
    }
    // For example, two complex columns A and B give "columns 'A', 'B' hold …".
    if (complexCount)
        throw EError((complexCount == 1 ? "column " + complex + " holds" : "columns " + complex + " hold") +
                     " attachments, multiple values or a memo's history, which this writer cannot write");
}

// Follows the page chain, reading the next page number at offset 4, until it reaches 0. The first
// page is kept whole, and later pages drop their first 8 bytes. The seen set and the page-count
// check turn a loop or a bad link into an error.
std::vector<std::uint8_t> ReadTableDefBlock(TJetPageFile& file, std::uint32_t tdefPage) {
    std::vector<std::uint8_t> block;
    std::set<std::uint32_t> seen;
    for (std::uint32_t page = tdefPage; page;) {
        if (!seen.insert(page).second || page >= file.PageCount())
            throw EError("Damaged table definition: its pages run in a circle or past the end of the file");
        const TJetPage& p = file.Read(page);
        if (p[0] != 0x02)
            throw EError("Damaged table definition: page " + std::to_string(page) + " is not one");
        block.insert(block.end(), p.begin() + (block.empty() ? 0 : 8), p.end());
        page = Get32(&p[4]);
    }
    return block;
}

TJetTableDef DescribeTable(const TJetTable& t) {
    TJetTableDef def;
    def.Name = t.Name;
    for (const TJetColumn& c : t.Columns) {
        TJetColumnDef d;
        d.Name = c.Name;
        d.Type = c.Type;
        // Outside Jet3 a Text column stores two bytes per character, so a Length of 100 gives a
        // Size of 50.
        d.Size = c.Type == TJetType::Text && t.Format != TJetFormat::Jet3 ? c.Length / 2 : c.Length;
        d.Precision = c.Precision;
        d.Scale = c.Scale;
        // A Boolean is never NotNull, since its value lives in the null mask.
        d.NotNull = !c.Nullable && c.Type != TJetType::Boolean;
        d.AutoIncrement = c.AutoIncrement;
        d.DefaultValue = c.DefaultValue;
        d.Calculated = c.Calculated;
        def.Columns.push_back(d);
    }
    for (const TJetLogicalIndex& l : t.Indexes) {
        // RealIndex is a position in RealIndexes.
        if (l.RealIndex >= t.RealIndexes.size())
            throw EError("Damaged table definition: an index names no index data");
        const TJetRealIndex& r = t.RealIndexes[l.RealIndex];
        TJetIndexDef i;
        i.Name = l.Name;
        // Key column numbers are matched to names; a number that matches no column is dropped.
        for (const TJetIndexKeyColumn& k : r.Columns)
            for (const TJetColumn& c : t.Columns)
                if (c.Number == k.Column) i.Columns.push_back({c.Name, k.Ascending});
        i.Primary = l.Primary;
        i.Unique = (r.Flags & IndexUnique) != 0;
        i.IgnoreNulls = (r.Flags & IndexIgnoreNulls) != 0;
        i.Required = (r.Flags & IndexRequired) != 0;
        i.ForeignKey = l.ForeignKey;
        def.Indexes.push_back(i);
    }
    return def;
}
