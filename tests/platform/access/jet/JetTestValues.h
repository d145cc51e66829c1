#pragma once
// Writer values shown as text the way the reader tests compare them.
#include <string>

#include "platform/access/jet/UJetTypes.h"

std::string ShowValue(const TJetValue& v, TJetType type);
std::string HexOf(const std::string& bytes);
