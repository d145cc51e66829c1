#include "read/UDB2Reader.h"

#include "db/db2/UDB2RecordCounter.h"
#include "platform/dal/UUniQuery.h"

TDB2Reader::TDB2Reader() : FRecordCounter(std::make_unique<TDB2RecordCounter>()) {}

TDB2Reader::~TDB2Reader() = default;

void TDB2Reader::SetConnection(TUniConnection* connection) {
    TUniDBReader::SetConnection(connection);
    FRecordCounter->SetConnection(connection);
    // Version 6 servers cannot count an open result.
    if (FRecordCounter->IsVersion6()) Query().QueryRecCount = false;
}

void TDB2Reader::CountTotalRows() {
    if (FRecordCounter->IsVersion6()) {
        SetTotalRowCount(FRecordCounter->CountRows(Sql));
        return;
    }
    try {
        SetTotalRowCount(Query().RecordCount());
    } catch (const EError&) {
        SetTotalRowCount(FRecordCounter->CountRows(Sql));
    }
}
