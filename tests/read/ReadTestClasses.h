#pragma once
// The schema layer's test classes and the DB2 reader.
#include "read/UDB2Reader.h"
#include "schema/SchemaTestClasses.h"

inline void RegisterReadTestClasses() {
    RegisterSchemaTestClasses();
    TRttiUtil::RegisterClass<TDB2Reader>("UDB2Reader.TDB2Reader");
}
