#pragma once
// TTableInfo describes a table (as the dictionary reads it, or as it is to be created);
// TFieldInfo is one column while a table is created.
#include <string>
#include <vector>

#include "db/UNameValueList.h"

// A reference from a table's columns to the key of another table (an enforced Access relationship).
struct TForeignKeyInfo {
    std::string Name;                  // the relationship's own name
    std::vector<std::string> Columns;  // of the referencing table, in key order
    std::string RefSchema;
    std::string RefTable;
    std::vector<std::string> RefColumns;  // of the referenced table, pairing with Columns
    bool CascadeDelete = false;
    bool CascadeUpdate = false;
};

class TTableInfo {
  public:
    std::string Schema;
    std::string TableName;
    std::vector<std::string> FieldNames;
    TNameValueList FieldTypes;         // column = type text, e.g. varchar(50)
    TNameValueList NotNulls;           // column = boolean text
    TNameValueList PrimaryKeys;        // column = boolean text; the key's columns stand in key order
    TNameValueList AutoIncrements;     // column = boolean text
    TNameValueList DefaultValues;      // column = default text as the database reports it
    TNameValueList IndexColumns;       // index = its columns joined with ","
    TNameValueList IndexTypes;         // index = "UNIQUE" or "NON_UNIQUE"; every column = "No"
    TNameValueList IndexExcludeNulls;  // unique index = boolean text: keys that are all NULL may repeat
    std::vector<TForeignKeyInfo> ForeignKeys;  // references of this table to others
};

// A table of a database that stands for a table of another file (an Access linked table).
struct TLinkedTableInfo {
    std::string Name;         // the link's name in this database
    std::string Database;     // the file the link points to
    std::string ForeignName;  // the table's name in that file
    bool TargetExists = false;
};

struct TFieldInfo {
    std::string Name;
    std::string Type;
    bool NotNull = false;
    bool PrimaryKey = false;
    bool AutoIncrement = false;
    std::string DefaultValue;
};
