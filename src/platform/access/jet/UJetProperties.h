#pragma once
// The property blob of a table's catalogue entry, as far as the writer keeps properties: the
// DEFAULT expression of a column and whether it is required (NOT NULL); the reader takes
// every property. Internal to the Jet layer.
#include <map>
#include <string>

#include "platform/access/jet/UJetTypes.h"

struct TJetColumnProperties {
    std::string DefaultValue;  // empty: none
    bool Required = false;
};

// By column name; empty bytes when no column has a property to keep.
TJetBytes EncodeColumnProperties(const std::map<std::string, TJetColumnProperties>& columns);
// Every property of every object (the table: "", its columns by name), by name: the value's bytes.
// A Jet3 file's blob (codePage given) keeps its names and texts in the file's code page.
using TJetPropertyMap = std::map<std::string, std::map<std::string, TJetBytes>>;
class TJetCodePage;
TJetPropertyMap DecodeProperties(const TJetBytes& blob, TJetCodePage* codePage = nullptr);
// Column name to DEFAULT expression.
std::map<std::string, std::string> DecodeDefaultValues(const TJetBytes& blob);
