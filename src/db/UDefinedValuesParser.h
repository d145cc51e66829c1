#pragma once
// Text substitution of the SQL window: DEFINE lines give values to "&&name" markers, and "&name"
// macros are asked from the user before a script runs.
#include <string>
#include <vector>

#include "db/UNameValueList.h"

class TDefinedValuesParser {
  public:
    // The script's lines are not owned.
    explicit TDefinedValuesParser(const std::vector<std::string>& lines) : FLines(lines) {}

    // Each "DEFINE name = value" line gives one entry; the words after "DEFINE" are name=value
    // entries, a part in double quotes may hold blanks.
    void CollectDefinedValues();
    // Every "&&name" whose name has a defined value becomes that value; others stay.
    std::string Substitute(const std::string& script) const;
    const TNameValueList& DefinedValues() const { return FValues; }

  private:
    const std::vector<std::string>& FLines;
    TNameValueList FValues;
};

// The names of the "&name" macros outside quotes and comments, each once, in text order.
std::vector<std::string> FindMacroNames(const std::string& sql);
// Every "&name" macro outside quotes and comments replaced by its value (empty when not given).
std::string SetMacroValues(const std::string& sql, const TNameValueList& values);
// Whether the text opens a result: it starts, trimmed and in any case, with "select" or "pragma".
bool IsResultStatement(const std::string& sql);
