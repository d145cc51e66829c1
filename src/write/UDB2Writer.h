#pragma once
// TDB2Writer: the writer into DB2 tables: always row by row with a prepared statement.
#include "write/UUniDBWriter.h"

class TDB2Writer : public TUniDBWriter {
public:
    void ChooseStrategy() override;
    std::string ClassName() const override { return "TDB2Writer"; }
};
