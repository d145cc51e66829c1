#pragma once
// The property blob of a table's catalogue entry, as far as the writer keeps properties: the
// DEFAULT expressions of its columns. Internal to the Jet writer.
#include <map>
#include <string>

#include "platform/access/jet/UJetTypes.h"

// Column name to DEFAULT expression; empty bytes when no column has one.
TJetBytes EncodeDefaultValues(const std::map<std::string, std::string>& defaults);
std::map<std::string, std::string> DecodeDefaultValues(const TJetBytes& blob);
