#pragma once
// The SYSCAT views of tables, columns and indexes that DB2 tools read, and the table of remarks that COMMENT
// ON writes into. Made again by each upgrade of the catalog, so that a database of an older version shows the
// same columns.
#include <sqlite3.h>

void CreateCatalogViews(sqlite3* db);
