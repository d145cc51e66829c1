#pragma once
// TDB2Reader: the database reader of a DB2 connection; counts rows the way the server allows.
#include <memory>

#include "read/UUniDBReader.h"

class TDB2RecordCounter;

class TDB2Reader : public TUniDBReader {
  public:
    TDB2Reader();
    ~TDB2Reader() override;

    void CountTotalRows() override;
    void SetConnection(TUniConnection* connection) override;
    std::string ClassName() const override { return "TDB2Reader"; }

  private:
    std::unique_ptr<TDB2RecordCounter> FRecordCounter;
};
