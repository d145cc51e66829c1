#pragma once
// The byte layout of one row on a data page. Internal to the Jet writer.
#include <optional>
#include <vector>

#include "platform/access/jet/UJetTableDef.h"

// The stored bytes of each column (in table column order); no value is NULL, and a Yes/No
// column holds one byte 0 or 1.
using TJetRawRow = std::vector<std::optional<TJetBytes>>;

TJetBytes EncodeRow(const TJetTable& table, const TJetRawRow& values);
TJetRawRow DecodeRow(const TJetTable& table, const std::uint8_t* row, std::size_t size);
