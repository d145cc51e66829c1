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
    std::vector<std::size_t> columnIndex(varCount, 0);
    for (std::size_t i = 0; i < table.Columns.size(); ++i)
        if (!table.Columns[i].IsFixed()) columnIndex[table.Columns[i].VarIndex] = i;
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

namespace {

[[noreturn]] void BadRow(const std::string& what) {
    throw EError("damaged row: " + what);
}

// The offsets of the variable values and, last, the end of the variable data.
// Jet4: two bytes each, stored backwards before the count of variable values.
void VarOffsetsJet4(const std::uint8_t* row, std::size_t end, std::vector<std::size_t>& offsets) {
    if (end < 4) BadRow("too short for its variable columns");
    std::size_t count = Get16(row + end - 2);
    if (end < 2 + 2 + 2 * (count + 1)) BadRow("more variable columns than the row holds");
    for (std::size_t k = 0; k <= count; ++k) offsets.push_back(Get16(row + end - 4 - 2 * k));
}

// Jet3: one byte each, the 256s of an offset in a jump table between them and the count: one
// entry per 256 bytes of row, each the first variable column at or past its boundary (an
// entry past the last column stands for none).
void VarOffsetsJet3(const std::uint8_t* row, std::size_t size, std::size_t end,
                    std::vector<std::size_t>& offsets) {
    if (end < 3) BadRow("too short for its variable columns");
    std::size_t count = row[end - 1];
    std::size_t jumps = (size - 1) / 256;
    if (end < 1 + 1 + jumps + count + 1) BadRow("more variable columns than the row holds");
    const std::uint8_t* jumpTable = row + end - 1 - jumps;
    const std::uint8_t* last = jumpTable - 1;  // the first column's entry; later ones lie before it
    for (std::size_t k = 0; k <= count; ++k) {
        std::size_t high = 0;
        for (std::size_t j = 0; j < jumps; ++j) high += jumpTable[j] <= k && jumpTable[j] <= count ? 1 : 0;
        offsets.push_back(high * 256 + *(last - k));
    }
}

}  // namespace

void LocateValues(const TJetTable& table, const std::uint8_t* row, std::size_t size,
                  std::vector<TJetValueSpan>& spans) {
    const bool jet3 = table.Format == TJetFormat::Jet3;
    const std::size_t countSize = jet3 ? 1 : 2;
    if (size < countSize) BadRow("empty");
    const std::size_t rowCols = jet3 ? row[0] : Get16(row);
    const std::size_t maskSize = (rowCols + 7) / 8;
    if (rowCols > table.MaxColumns) BadRow("more columns than its table");
    if (size < countSize + maskSize) BadRow("too short for its null mask");
    const std::uint8_t* mask = row + size - maskSize;
    const std::size_t end = size - maskSize;  // of the part before the mask
    thread_local std::vector<std::size_t> offsets;
    offsets.clear();
    if (table.VarColumnCount() > 0) {
        if (jet3)
            VarOffsetsJet3(row, size, end, offsets);
        else
            VarOffsetsJet4(row, end, offsets);
        std::size_t tableStart =
            end - (jet3 ? 1 : 2) - (offsets.size()) * (jet3 ? 1 : 2) - (jet3 ? (size - 1) / 256 : 0);
        for (std::size_t k = 0; k < offsets.size(); ++k)
            if (offsets[k] < countSize || offsets[k] > tableStart || (k > 0 && offsets[k] < offsets[k - 1]))
                BadRow("a variable column lies outside it");
    }
    const std::size_t fixedEnd = offsets.empty() ? end : offsets[0];
    const std::size_t varCount = offsets.empty() ? 0 : offsets.size() - 1;
    spans.assign(table.Columns.size(), TJetValueSpan{});
    for (std::size_t i = 0; i < table.Columns.size(); ++i) {
        const TJetColumn& c = table.Columns[i];
        TJetValueSpan& v = spans[i];
        v.Present = c.Number < rowCols && (mask[c.Number / 8] & (1u << (c.Number % 8)));
        if ((c.Type == TJetType::Boolean && !c.Calculated) || !v.Present) continue;
        if (c.IsFixed()) {
            if (countSize + c.FixedOffset + c.Length > fixedEnd)
                BadRow("column " + c.Name + " lies outside it");
            v.Offset = static_cast<std::uint16_t>(countSize + c.FixedOffset);
            v.Size = c.Length;
        } else if (c.VarIndex < varCount) {
            v.Offset = static_cast<std::uint16_t>(offsets[c.VarIndex]);
            v.Size = static_cast<std::uint16_t>(offsets[c.VarIndex + 1] - offsets[c.VarIndex]);
        } else {
            v.Present = false;  // a column added after the row was written
        }
    }
}

TJetRawRow DecodeRow(const TJetTable& table, const std::uint8_t* row, std::size_t size) {
    std::vector<TJetValueSpan> spans;
    LocateValues(table, row, size, spans);
    TJetRawRow out(table.Columns.size());
    for (std::size_t i = 0; i < spans.size(); ++i) {
        if (table.Columns[i].Type == TJetType::Boolean)
            out[i] = TJetBytes{static_cast<std::uint8_t>(spans[i].Present ? 1 : 0)};
        else if (spans[i].Present)
            out[i] = TJetBytes(row + spans[i].Offset, row + spans[i].Offset + spans[i].Size);
    }
    return out;
}
