#pragma once
// TAccessWriter: the writer into Access tables: row by row, Upsert as update-then-insert.
#include "write/UUniDBWriter.h"

class TAccessWriter : public TUniDBWriter {
  public:
    void ChooseStrategy() override;
    std::string ClassName() const override { return "TAccessWriter"; }
};
