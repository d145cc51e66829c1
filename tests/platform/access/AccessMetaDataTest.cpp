/*
 * Checks the schema rows that TUniMetaData gives for Access fixture files. MetaRows connects, sets
 * the metadata kind with an empty schema restriction and a table-name restriction, opens the
 * result and flattens each row's chosen fields into one "|"-joined string. A whole result is then
 * one vector of strings, and a field with no value shows as nothing between two bars.
 */
#include <gtest/gtest.h>

#include "DalTestSupport.h"
#include "platform/dal/UUniMetaData.h"

using Rows = std::vector<std::string>;

namespace {

// The named fields of every row of a metadata kind, joined with "|".
Rows MetaRows(const std::string& file, const std::string& kind, const std::string& table,
              const std::vector<std::string>& fields) {
    TUniConnection c;
    ConnectAccess(c, file);
    TUniMetaData meta(&c);
    meta.MetaDataKind = kind;
    meta.Restrictions["TABLE_SCHEMA"] = "";
    meta.Restrictions["TABLE_NAME"] = table;
    meta.Open();
    Rows rows;
    for (; !meta.Eof(); meta.Next()) {
        std::string line;
        for (size_t i = 0; i < fields.size(); ++i)
            line += (i ? "|" : "") + meta.FieldByName(fields[i]).AsString();
        rows.push_back(line);
    }
    return rows;
}

// Field order of each Columns row: name, type, length, precision, scale, nullable flag (1 means
// NULL is allowed), default value.
const std::vector<std::string> ColumnFields{"COLUMN_NAME", "DATA_TYPE", "DATA_LENGTH",  "DATA_PRECISION",
                                            "DATA_SCALE",  "NULLABLE",  "DEFAULT_VALUE"};

}  // namespace

TEST(AccessMetaData, ColumnsInTheAccessTypeVocabulary) {
    // A, the primary key, is never NULL.
    const Rows table1{"A|varchar|50|||0|", "B|varchar|100|||1|",   "C|byte||||1|0",
                      "D|smallint||||1|0", "E|integer||||1|0",     "F|double||||1|0",
                      "G|datetime||||1|",  "H|currency||19|4|1|0", "I|bit||||0|"};
    // The same Table1 must describe identically in the 1997, 2000 and 2010 file formats.
    for (const char* file : {"V1997/test.mdb", "V2000/test.mdb", "V2010/test.accdb"})
        EXPECT_EQ(MetaRows(file, "Columns", "Table1", ColumnFields), table1) << file;
    EXPECT_EQ(MetaRows("V2000/test.mdb", "Columns", "Table4", ColumnFields),
              (Rows{"name|varchar|50|||1|", "data|guid|38|||0|GenGUID()"}));
    EXPECT_EQ(MetaRows("V2000/test.mdb", "Columns", "Table3", ColumnFields),
              (Rows{"a|counter||||0|", "b|varchar|50|||1|"}));
    // Only the first two rows are compared; a longchar has no length, and numeric reports
    // precision 18 and scale 0.
    EXPECT_EQ(MetaRows("V2010/numeric.accdb", "Columns", "test", ColumnFields)[0], "col1|longchar||||1|");
    EXPECT_EQ(MetaRows("V2010/numeric.accdb", "Columns", "test", ColumnFields)[1], "col2|numeric||18|0|1|");
    // In this file the column named Numeric reads as integer with default 0.
    EXPECT_EQ(MetaRows("V2016/bigint.accdb", "Columns", "Table", ColumnFields)[1], "Numeric|integer||||1|0");
}

TEST(AccessMetaData, IndexesKeysAndTheirColumns) {
    // UNIQUE is 1 only for the primary key index; the plain index on B gives 0.
    EXPECT_EQ(MetaRows("V2000/test.mdb", "Indexes", "Table1", {"INDEX_NAME", "UNIQUE"}),
              (Rows{"B|0", "PrimaryKey|1"}));
    // Each index lists its columns with a 1-based position; both indexes here have one column.
    EXPECT_EQ(MetaRows("V2000/test.mdb", "IndexColumns", "Table1",
                       {"INDEX_NAME", "COLUMN_NAME", "COLUMN_POSITION"}),
              (Rows{"B|B|1", "PrimaryKey|A|1"}));
    // The special column of Table1 is its key column A.
    EXPECT_EQ(MetaRows("V2000/test.mdb", "SpecialColumns", "Table1", {"COLUMN_NAME", "COLUMN_POSITION"}),
              Rows{"A|1"});
    EXPECT_EQ(MetaRows("V2000/test.mdb", "SpecialColumns", "Table4", {"COLUMN_NAME"}), Rows{"data"});
    EXPECT_EQ(MetaRows("V1997/test.mdb", "Indexes", "Table1", {"INDEX_NAME", "UNIQUE"}),
              (Rows{"B|0", "PrimaryKey|1"}));
}

TEST(AccessMetaData, UnknownTableFails) {
    // The error comes while opening the metadata of a table that does not exist.
    EXPECT_THROW(MetaRows("V2000/test.mdb", "Columns", "Missing", ColumnFields), EUniError);
}
