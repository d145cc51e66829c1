#pragma once
// TSchemaReport: what making destination tables could not carry over, as lines for the run's log.
// A loss (a key, an index, a foreign key the destination lacks) leaves the item or run incomplete;
// a note (a default left out) does not.
#include <string>
#include <vector>

struct TSchemaReport {
    std::vector<std::string> Lines;
    bool Incomplete = false;

    // Each line also goes to the log: notes and losses at warning level, errors at error level.
    void Note(const std::string& line);
    void Loss(const std::string& line);
    void Error(const std::string& line);
    void Merge(TSchemaReport other);
    // The report so far; this one is left empty.
    TSchemaReport Take();
};
