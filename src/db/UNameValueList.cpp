/*
 * Entries sit in a vector searched linearly with SameText, so lookups ignore case and SetValue
 * appends a new name at the end, keeping insertion order.
 */
#include "db/UNameValueList.h"

#include "platform/os/UTextUtil.h"

std::string TNameValueList::Value(const std::string& name) const {
    for (const auto& [n, v] : FEntries)
        if (SameText(n, name)) return v;
    return "";
}

void TNameValueList::SetValue(const std::string& name, const std::string& value) {
    for (auto& [n, v] : FEntries)
        if (SameText(n, name)) {
            v = value;
            return;
        }
    FEntries.emplace_back(name, value);
}

bool TNameValueList::Contains(const std::string& name) const {
    for (const auto& entry : FEntries)
        if (SameText(entry.first, name)) return true;
    return false;
}

bool LenientBool(const std::string& text) {
    return StrToBoolDef(text, false);
}

const char* BoolText(bool value) {
    // "-1" is a number other than 0, so LenientBool reads it back as true.
    return value ? "-1" : "0";
}
