#pragma once
// TTableInfo describes a table (as the dictionary reads it, or as it is to be created);
// TFieldInfo is one column while a table is created.
#include <string>
#include <vector>

#include "db/UNameValueList.h"

class TTableInfo {
public:
    std::string Schema;
    std::string TableName;
    std::vector<std::string> FieldNames;
    TNameValueList FieldTypes;      // column = type text, e.g. varchar(50)
    TNameValueList NotNulls;        // column = boolean text
    TNameValueList PrimaryKeys;     // column = boolean text
    TNameValueList AutoIncrements;  // column = boolean text
    TNameValueList DefaultValues;   // column = default text as the database reports it
    TNameValueList IndexColumns;    // index = its columns joined with ","
    TNameValueList IndexTypes;      // index = "UNIQUE" or "NON_UNIQUE"; every column = "No"
};

struct TFieldInfo {
    std::string Name;
    std::string Type;
    bool NotNull = false;
    bool PrimaryKey = false;
    bool AutoIncrement = false;
    std::string DefaultValue;
};
