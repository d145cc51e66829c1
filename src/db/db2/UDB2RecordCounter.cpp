#include "db/db2/UDB2RecordCounter.h"

#include "platform/dal/UUniQuery.h"
#include "platform/os/UTextUtil.h"

TDB2RecordCounter::TDB2RecordCounter() : FQuery(std::make_unique<TUniQuery>()) {}

TDB2RecordCounter::~TDB2RecordCounter() = default;

void TDB2RecordCounter::SetConnection(TUniConnection* connection) {
    FQuery->SetConnection(connection);
}

void TDB2RecordCounter::LoadVersion() {
    try {
        FQuery->SetSQL("select VERSIONNUMBER from sysibm.sysversions");
        FQuery->Open();
        if (!FQuery->Eof()) FVersion = FQuery->Fields(0).AsString();
    } catch (const EError&) {
        FVersion.clear();
    }
    FQuery->Close();
}

bool TDB2RecordCounter::IsVersion6() {
    if (FVersion.empty()) LoadVersion();
    return StartsWith(FVersion, "6");
}

int64_t TDB2RecordCounter::CountRows(const std::string& query) {
    int64_t count = 0;
    try {
        FQuery->SetSQL("select count(1) from (" + query + ")");
        FQuery->Open();
        if (!FQuery->Eof()) count = FQuery->Fields(0).AsLargeInt();
    } catch (const EError&) {
        count = 0;
    }
    FQuery->Close();
    return count;
}
