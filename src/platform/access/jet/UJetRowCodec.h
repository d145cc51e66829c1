#pragma once
// The byte layout of one row on a data page. Internal to the Jet layer.
#include <optional>
#include <vector>

#include "platform/access/jet/UJetTableDef.h"

// The stored bytes of each column (in table column order); no value is NULL, and a Yes/No
// column holds one byte 0 or 1.
using TJetRawRow = std::vector<std::optional<TJetBytes>>;

// Where a column's value lies in a row. A Yes/No column is never absent: Present is its value.
struct TJetValueSpan {
    bool Present = false;
    std::uint16_t Offset = 0, Size = 0;
};

TJetBytes EncodeRow(const TJetTable& table, const TJetRawRow& values);
// The place of every column's value (in table column order). Fails, saying what is wrong, when
// the row's counts and offsets do not fit inside it.
void LocateValues(const TJetTable& table, const std::uint8_t* row, std::size_t size,
                  std::vector<TJetValueSpan>& spans);
TJetRawRow DecodeRow(const TJetTable& table, const std::uint8_t* row, std::size_t size);
