#pragma once
// TNameValueList: an ordered list of name=value entries with case-insensitive names, the shape of
// the column and index lists of a table description.
#include <string>
#include <utility>
#include <vector>

class TNameValueList {
  public:
    using TEntry = std::pair<std::string, std::string>;

    // The value of the first entry of that name; empty when absent.
    std::string Value(const std::string& name) const;
    // Replaces the value of the first entry of that name, or appends an entry.
    void SetValue(const std::string& name, const std::string& value);
    bool Contains(const std::string& name) const;
    const std::vector<TEntry>& Entries() const { return FEntries; }
    size_t Count() const { return FEntries.size(); }
    bool operator==(const TNameValueList& other) const = default;

  private:
    std::vector<TEntry> FEntries;
};

// Boolean texts of table descriptions: "true" in any case and any number other than 0 are true;
// anything else is false.
bool LenientBool(const std::string& text);
// "-1" or "0".
const char* BoolText(bool value);
