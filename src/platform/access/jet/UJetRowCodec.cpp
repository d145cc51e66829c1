#include "platform/access/jet/UJetRowCodec.h"

#include <cstring>

#include "platform/access/jet/UJetBytes.h"
#include "platform/os/UErrors.h"

// Row: column count, fixed area, variable data, then from the end backwards the null mask,
// the variable column count, the variable offsets (first column nearest) and the end offset.
TJetBytes EncodeRow(const TJetTable& table, const TJetRawRow& values) {
    const std::uint16_t numCols = table.MaxColumns;
    const std::uint16_t varCount = table.VarColumnCount();
    TJetBytes row;
    Append16(row, numCols);
    row.resize(2 + table.FixedAreaSize(), 0);
    std::vector<std::uint8_t> nullMask((numCols + 7) / 8, 0);
    std::vector<std::uint16_t> varOffsets(varCount, 0);
    for (std::size_t i = 0; i < table.Columns.size(); ++i) {
        const TJetColumn& c = table.Columns[i];
        const std::optional<TJetBytes>& v = values[i];
        bool present = v.has_value() && (c.Type != TJetType::Boolean || (!v->empty() && (*v)[0] != 0));
        if (present) nullMask[c.Number / 8] |= static_cast<std::uint8_t>(1u << (c.Number % 8));
        if (c.Type == TJetType::Boolean || !c.IsFixed() || !v) continue;
        if (v->size() != c.Length) throw EError("Wrong value size for column " + c.Name);
        std::memcpy(&row[2 + c.FixedOffset], v->data(), v->size());
    }
    // Variable data in offset-table order.
    std::vector<const TJetColumn*> byVarIndex(varCount, nullptr);
    std::vector<std::size_t> columnIndex(varCount, 0);
    for (std::size_t i = 0; i < table.Columns.size(); ++i)
        if (!table.Columns[i].IsFixed()) {
            byVarIndex[table.Columns[i].VarIndex] = &table.Columns[i];
            columnIndex[table.Columns[i].VarIndex] = i;
        }
    for (std::uint16_t k = 0; k < varCount; ++k) {
        varOffsets[k] = static_cast<std::uint16_t>(row.size());
        const std::optional<TJetBytes>& v = values[columnIndex[k]];
        if (v) row.insert(row.end(), v->begin(), v->end());
    }
    if (varCount > 0) {
        std::uint16_t eod = static_cast<std::uint16_t>(row.size());
        Append16(row, eod);
        for (int k = varCount - 1; k >= 0; --k) Append16(row, varOffsets[k]);
        Append16(row, varCount);
    }
    row.insert(row.end(), nullMask.begin(), nullMask.end());
    if (row.size() > 0xFFFF) throw EError("Row too large");
    return row;
}

TJetRawRow DecodeRow(const TJetTable& table, const std::uint8_t* row, std::size_t size) {
    auto fail = []() -> TJetRawRow { throw EError("Damaged row in an Access table"); };
    if (size < 2) return fail();
    const std::uint16_t rowCols = Get16(row);
    const std::size_t maskSize = (rowCols + 7) / 8;
    if (size < 2 + maskSize) return fail();
    const std::uint8_t* mask = row + size - maskSize;
    std::uint16_t rowVarCount = 0;
    std::vector<std::uint16_t> offsets;
    if (table.VarColumnCount() > 0) {
        if (size < 4 + maskSize) return fail();
        rowVarCount = Get16(row + size - maskSize - 2);
        if (size < 4 + maskSize + 2u * rowVarCount + 2) return fail();
        for (std::uint16_t k = 0; k <= rowVarCount; ++k) offsets.push_back(Get16(row + size - maskSize - 4 - 2 * k));
    }
    TJetRawRow out(table.Columns.size());
    for (std::size_t i = 0; i < table.Columns.size(); ++i) {
        const TJetColumn& c = table.Columns[i];
        bool present = c.Number < rowCols && (mask[c.Number / 8] & (1u << (c.Number % 8)));
        if (c.Type == TJetType::Boolean) {
            out[i] = TJetBytes{static_cast<std::uint8_t>(present ? 1 : 0)};
            continue;
        }
        if (!present) continue;
        if (c.IsFixed()) {
            if (2u + c.FixedOffset + c.Length > size) return fail();
            out[i] = TJetBytes(row + 2 + c.FixedOffset, row + 2 + c.FixedOffset + c.Length);
        } else if (c.VarIndex < rowVarCount) {
            std::uint16_t from = offsets[c.VarIndex], to = offsets[c.VarIndex + 1];
            if (from > to || to > size) return fail();
            out[i] = TJetBytes(row + from, row + to);
        }
    }
    return out;
}
