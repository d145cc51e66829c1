#pragma once
// Destination structures and row feeding for the writer tests.
#include <string>
#include <vector>

#include "LogCapture.h"
#include "read/UTableStruct.h"
#include "write/UDataWriter.h"
#include "write/WriteTestClasses.h"

// One destination column: name, field type and database type text.
struct TTestColumn {
    std::string Name;
    TFieldType Type;
    std::string DBType;
};

// A structure of the kind's columns, as reading the destination table would fill it.
inline void FillStruct(TTableStruct& s, const std::string& kind, const std::vector<TTestColumn>& columns,
                       const std::string& loadType = "Append", const std::string& key = "") {
    s.SetDBType(kind);
    s.Clear();
    s.SchemaName = kind == "DB2" ? "S" : "";
    s.TableName = "T";
    for (const TTestColumn& c : columns) {
        s.FieldNames.push_back(c.Name);
        s.AllFieldNames.push_back(c.Name);
        s.AddFieldType(c.Name, c.Type);
        s.FieldDBTypes.SetValue(c.Name, c.DBType);
    }
    s.LoadType = loadType;
    s.UpdateKey = key;
}

inline void WriteRow(TDataWriter& writer, const std::vector<std::string>& values) {
    writer.BeginRecord();
    for (size_t i = 0; i < values.size(); ++i) writer.SetValue(static_cast<int>(i), values[i]);
    writer.Write();
}
