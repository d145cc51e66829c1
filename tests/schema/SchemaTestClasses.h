#pragma once
// The database layer's test classes and the table creators of both kinds.
#include "db/DBTestClasses.h"
#include "schema/UAccessTableCreator.h"
#include "schema/UDB2TableCreator.h"

inline void RegisterSchemaTestClasses() {
    RegisterDBTestClasses();
    TRttiUtil::RegisterClass<TAccessTableCreator>("UAccessTableCreator.TAccessTableCreator");
    TRttiUtil::RegisterClass<TDB2TableCreator>("UDB2TableCreator.TDB2TableCreator");
}
