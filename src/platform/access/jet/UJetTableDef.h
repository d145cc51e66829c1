#pragma once
// A table as its definition pages describe it, and the bytes of those pages. Internal to the
// Jet layer.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/access/jet/UJetPageFile.h"
#include "platform/access/jet/UJetText.h"
#include "platform/access/jet/UJetTypes.h"

// Column type codes of the file format.
enum : std::uint8_t {
    JetColBool = 0x01,
    JetColByte = 0x02,
    JetColShort = 0x03,
    JetColLong = 0x04,
    JetColMoney = 0x05,
    JetColFloat = 0x06,
    JetColDouble = 0x07,
    JetColDate = 0x08,
    JetColBinary = 0x09,
    JetColText = 0x0A,
    JetColOle = 0x0B,
    JetColMemo = 0x0C,
    JetColGuid = 0x0F,
    JetColNumeric = 0x10,
    JetColComplex = 0x12,
    JetColBigInt = 0x13,
    JetColExtDate = 0x14
};

// Index flags.
constexpr std::uint8_t IndexUnique = 0x01, IndexIgnoreNulls = 0x02, IndexRequired = 0x08;

struct TJetColumn {
    std::string Name;
    TJetType Type = TJetType::Text;
    std::uint8_t Code = 0;          // type code as stored
    bool Calculated = false;        // its values wrapped, in the type of the expression's result
    std::uint16_t Number = 0;       // position in the row's null mask
    std::uint16_t VarIndex = 0;     // slot in the row's variable offset table
    std::uint16_t FixedOffset = 0;  // offset in the fixed area
    std::uint16_t Length = 0;       // bytes; 0 for Memo and OLE
    std::uint8_t Precision = 0, Scale = 0;
    bool Nullable = true;
    bool AutoIncrement = false;
    // Values in the fixed area; Access keeps some fixed-size columns (MSysCompactError's Long) in the
    // variable one.
    bool Fixed = false;
    std::string DefaultValue;
    std::uint32_t LvUsedMap = 0, LvFreeMap = 0;  // usage maps of Memo/OLE columns
    std::vector<std::uint8_t>
        Stored;  // the entry as read: fields this writer does not know stay as they were

    bool IsFixed() const { return Fixed; }
    bool IsLong() const { return Type == TJetType::Memo || Type == TJetType::OleObject; }
};

struct TJetIndexKeyColumn {
    std::uint16_t Column;  // column number
    bool Ascending;
};

struct TJetRealIndex {
    std::vector<TJetIndexKeyColumn> Columns;
    std::uint32_t UsedMap = 0;    // usage map row of the index pages
    std::uint32_t FirstPage = 0;  // root page
    std::uint8_t Flags = 0;       // 0x01 unique, 0x08 required (primary key)
    std::uint32_t RowCount = 0;
    std::vector<std::uint8_t> Stored;
};

struct TJetLogicalIndex {
    std::string Name;
    std::uint32_t Number = 0;
    std::uint32_t RealIndex = 0;
    bool Primary = false;
    bool ForeignKey = false;  // kept for a relationship, not asked for as an index
    // One side of a relationship: the other table's definition page and its logical index number.
    std::uint32_t RelatedTable = 0;
    std::int32_t RelatedIndex = -1;
    bool Referencing = false;          // this table's side holds the foreign key
    std::vector<std::uint8_t> Stored;  // relationship fields (cascades, kind) included
};

struct TJetTable {
    std::string Name;
    TJetFormat Format = TJetFormat::Jet4;  // Jet4 and ACE share the layouts
    std::uint32_t TdefPage = 0;
    bool System = false;
    std::uint32_t RowCount = 0;
    std::uint32_t LastAutoNumber = 0;
    std::uint16_t MaxColumns = 0;
    std::vector<TJetColumn> Columns;  // in column-number order
    std::vector<TJetRealIndex> RealIndexes;
    std::vector<TJetLogicalIndex> Indexes;
    std::uint32_t UsedMap = 0, FreeMap = 0;
    std::vector<std::uint8_t> StoredHeader,
        StoredTail;  // as read: header fields and bytes after the long value maps

    int FindColumn(const std::string& name) const;  // -1 when absent
    std::uint16_t FixedAreaSize() const;
    std::uint16_t VarColumnCount() const;
};

// Fills Length, FixedOffset, VarIndex and Number from the types, in the order given.
void LayOutColumns(TJetTable& table);

// The definition as one byte block (header fields at their page offsets, continuing after
// offset 8 on follow-up pages), and back. Jet3 names are text of the file's code page.
std::vector<std::uint8_t> EncodeTableDef(const TJetTable& table);
TJetTable DecodeTableDef(const std::vector<std::uint8_t>& block, TJetFormat format = TJetFormat::Jet4,
                         TJetCodePage* codePage = nullptr);
// The block of the definition starting on tdefPage; fails when its pages are not definition
// pages, lie past the end of the file or run in a circle.
std::vector<std::uint8_t> ReadTableDefBlock(TJetPageFile& file, std::uint32_t tdefPage);
// Fails naming the first column whose values this writer cannot write.
void CheckWritableColumns(const TJetTable& table);

// The table as the layer's users see it.
TJetTableDef DescribeTable(const TJetTable& table);

std::uint8_t JetTypeCode(TJetType type);
// Unknown for a code this layer does not know.
TJetType JetTypeFromCode(std::uint8_t code);
