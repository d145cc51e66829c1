#pragma once
// TDB2Writer: the writer into DB2 tables: always row by row with a prepared statement (the base's
// strategy).
#include "write/UUniDBWriter.h"

class TDB2Writer : public TUniDBWriter {
  public:
    std::string ClassName() const override { return "TDB2Writer"; }
};
