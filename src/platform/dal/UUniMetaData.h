#pragma once
// TUniMetaData: rows of a metadata kind of the connected database ("Tables", "Columns", "Indexes",
// "IndexColumns", "SpecialColumns"; Access also "ForeignKeys", "LinkedTables"), read like a forward-only data
// set.
//
// Fields by kind (restrictions in brackets; a missing restriction matches everything):
//   Tables        [TABLE_CATALOG, TABLE_SCHEMA, TABLE_TYPE "TABLE"/"VIEW", TABLE_NAME]
//                 TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE
//   Columns       [TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME]  TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME,
//                 COLUMN_POSITION, DATA_TYPE (the database's type name), DATA_LENGTH,
//                 DATA_PRECISION, DATA_SCALE, NULLABLE (1/0), DEFAULT_VALUE
//   Indexes       [TABLE_SCHEMA, TABLE_NAME, INDEX_NAME]  TABLE_SCHEMA, TABLE_NAME, INDEX_NAME, UNIQUE (1/0);
//                 Access also PRIMARY_KEY, IGNORE_NULLS (NULL keys stay out), REQUIRED (no NULL key column)
//                 (1/0)
//   IndexColumns  [TABLE_SCHEMA, TABLE_NAME, INDEX_NAME]  TABLE_SCHEMA, TABLE_NAME, INDEX_NAME,
//                 COLUMN_NAME, COLUMN_POSITION, SORT_ORDER ("ASC"/"DESC")
//   SpecialColumns [TABLE_SCHEMA, TABLE_NAME]  TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, COLUMN_POSITION
//                 (the primary key's columns)
//   ForeignKeys   [TABLE_NAME] (Access: enforced relationships) FK_NAME, FK_TABLE_NAME, FK_COLUMN_NAME,
//                 PK_TABLE_NAME, PK_COLUMN_NAME, KEY_SEQ, UPDATE_RULE, DELETE_RULE (0 cascade, 1 restrict)
//   LinkedTables  (Access) TABLE_NAME, TARGET_DATABASE, TARGET_TABLE_NAME, TARGET_EXISTS (1/0)
#include <string>

#include "platform/dal/UUniConnection.h"
#include "platform/dal/UUniDataSet.h"

class TUniMetaData : public TUniDataSet {
  public:
    explicit TUniMetaData(TUniConnection* connection = nullptr) : TUniDataSet(connection) {}

    std::string MetaDataKind;
    TDalOptions Restrictions;

    void Open();
};
