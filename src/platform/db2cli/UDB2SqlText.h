#pragma once
// Reading DB2 SQL text: named ":param" markers turned into the CLI's "?" markers, and scripts split
// into statements the way the DB2 command line does. Both leave string literals, quoted names and
// comments alone.
#include <string>
#include <string_view>
#include <vector>

// Index just past the string literal, quoted name or comment that starts at `i`, or `i` when none
// starts there. An unterminated one runs to the end of the text.
size_t SkipLiteralOrComment(std::string_view sql, size_t i);

// A statement with named markers, rewritten with "?" markers. A name used twice binds twice.
class TDB2ParamSql {
public:
    explicit TDB2ParamSql(std::string_view sql);

    const std::string& Sql() const { return FSql; }
    // Distinct parameter names (as first written), in order of first use.
    const std::vector<std::string>& Names() const { return FNames; }
    // 1-based positions of the "?" markers of Names()[nameIndex].
    const std::vector<int>& Positions(size_t nameIndex) const { return FPositions[nameIndex]; }
    // Index into Names() of a name (letter case ignored), -1 when the statement has no such marker.
    int IndexOf(std::string_view name) const;
    int MarkerCount() const { return FMarkerCount; }

private:
    void AddMarker(std::string name);
    std::string FSql;
    std::vector<std::string> FNames;
    std::vector<std::vector<int>> FPositions;
    int FMarkerCount = 0;
};

// The statements of a script, trimmed, without their terminators; parts holding only blanks and
// comments are dropped. The terminator is ";" until a line "--#SET TERMINATOR x" changes it.
std::vector<std::string> SplitDB2Script(std::string_view script);
