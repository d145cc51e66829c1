#include "platform/dal/UDalMemoryCursor.h"

void TDalMemoryCursor::AddRow(TDalRow row) {
    row.resize(FFields.size());
    FRows.push_back(std::move(row));
}

size_t TDalMemoryCursor::FetchBlock(std::vector<TDalRow>& rows, size_t maxRows) {
    size_t n = 0;
    while (n < maxRows && FNext < FRows.size()) rows[n++] = FRows[FNext++];
    return n;
}

TDalValue DalText(const std::string& text) {
    TDalValue v;
    v.SetText(text);
    return v;
}

TDalValue DalInt(int64_t value) {
    TDalValue v;
    v.SetInteger(value);
    return v;
}

TDalValue DalNull() {
    return {};
}
