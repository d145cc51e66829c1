#pragma once
// The read layer's test classes and the writers of both kinds.
#include "read/ReadTestClasses.h"
#include "write/UAccessWriter.h"
#include "write/UDB2Writer.h"

inline void RegisterWriteTestClasses() {
    RegisterReadTestClasses();
    TRttiUtil::RegisterClass<TAccessWriter>("UAccessWriter.TAccessWriter");
    TRttiUtil::RegisterClass<TDB2Writer>("UDB2Writer.TDB2Writer");
}
