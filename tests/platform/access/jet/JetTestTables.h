/*
 * Builds single-column ascending index definitions for the Jet writer tests.
 */
#pragma once
// Index definitions the Jet writer tests share.
#include <string>

#include "platform/access/jet/UJetTypes.h"

inline TJetIndexDef JetIndex(const std::string& name, const std::string& column, bool unique = false,
                             bool primary = false) {
    TJetIndexDef i;
    i.Name = name;
    // One column, ascending.
    i.Columns = {{column, true}};
    i.Unique = unique;
    i.Primary = primary;
    return i;
}
