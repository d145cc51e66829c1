#pragma once
// Every parameter set's value of one "?" marker laid out for array input: one element per set, each
// as TDB2CliParamBuffer lays out a single value, bound once for the whole array.
#include <string>
#include <vector>

#include "platform/db2cli/UDB2CliParam.h"

class TDB2CliParamArray {
  public:
    // Lays out sets[r][marker] for every set r. False when the values need C or SQL types of different
    // kinds, which one array cannot hold.
    bool Load(const std::vector<std::vector<const TDalParam*>>& sets, size_t marker);
    // The shape to bind: Data is the first element, BufferLength the size of each.
    const TDB2CliBindShape& Shape() const { return FShape; }
    SQLLEN* Indicators() { return FIndicators.data(); }

  private:
    // Kept between blocks, so that each keeps its room.
    TDB2CliParamBuffer FBuffer;
    std::string FStaged;
    std::vector<size_t> FLengths;
    TDB2CliBindShape FShape;
    std::vector<char> FData;
    std::vector<SQLLEN> FIndicators;
};
