/*
 * Tests how a table description written for one database kind is rewritten for another: column
 * types, default values, key flags and indexes. It also covers the function that strips quoting
 * from default values and the map from query field-type names to column types. Each fixture test
 * builds a TTableInfo in memory with Table and AddIndex, passes it through Mapped and compares the
 * resulting name-value lists with expected ones. TakeReport then gives the lines the mapper
 * recorded about what it left out, and whether the result is incomplete. The mapper's dictionary
 * lists no schemas, so no database is involved.
 */
#include <tuple>

#include "TestSupport.h"
#include "base/ULogger.h"
#include "base/UMemoryLogAppender.h"
#include "platform/os/UErrors.h"
#include "schema/UTableInfoMapper.h"

namespace {

// One column of a test table. The defaults mean no default value, not part of the key and no
// identity, written as the "0"/"-1" flag strings that descriptions hold.
struct TColumn {
    const char* name;
    const char* type;
    const char* defaultValue = "";
    const char* key = "0";
    const char* identity = "0";
};

// Builds table "T" with the columns in the given order, each one nullable and given the index type
// "No".
TTableInfo Table(const std::vector<TColumn>& columns) {
    TTableInfo info;
    info.TableName = "T";
    for (const TColumn& c : columns) {
        info.FieldNames.push_back(c.name);
        info.FieldTypes.SetValue(c.name, c.type);
        info.NotNulls.SetValue(c.name, "0");
        info.IndexTypes.SetValue(c.name, "No");
        info.DefaultValues.SetValue(c.name, c.defaultValue);
        info.PrimaryKeys.SetValue(c.name, c.key);
        info.AutoIncrements.SetValue(c.name, c.identity);
    }
    return info;
}

// Indexes are stored by their own name in the same IndexTypes list that holds the per-column "No"
// entries, so column names and index names share one list.
void AddIndex(TTableInfo& info, const char* name, const char* columns, const char* type) {
    info.IndexColumns.SetValue(name, columns);
    info.IndexTypes.SetValue(name, type);
}

// The mapper reads nothing here: its rewriting steps run on descriptions built by the test.
class TableInfoMapperTest : public ::testing::Test {
  protected:
    // Takes the description by value, so the caller's copy stays unmapped and can be compared with
    // the result, as the FieldNames and PrimaryKeys checks do.
    TTableInfo Mapped(TTableInfo info, const char* from, const char* to) {
        Mapper.MapTableInfo(info, from, to);
        return info;
    }
    // A dictionary that reports no schemas and an empty current schema.
    struct TNoDictionary : TUniDBDictionary {
        std::vector<std::string> GetSchemas() override { return {}; }
        std::string GetCurrentSchema() override { return ""; }
    } Dictionary;
    // Dictionary is declared before Mapper, so it is constructed before Mapper is built from it;
    // swapping the two members would hand Mapper an object that does not exist yet.
    TTableInfoMapper Mapper{Dictionary};
};

}  // namespace

// Outer parentheses are peeled off one pair at a time ("((1))" gives "1"), an N prefix and the
// enclosing quotes go, a doubled quote inside becomes one, a "::type" cast is cut off and a
// nextval sequence call leaves nothing.
TEST(SimplifyDefaultValueTest, Forms) {
    struct Case {
        const char* value;
        const char* simple;
    } cases[] = {
        {"(0)", "0"},
        {"((1))", "1"},
        {"('abc')", "abc"},
        {"N'text'", "text"},
        {"'it''s'", "it's"},
        {"nextval('item_seq'::regclass)", ""},
        {"'x'::character varying", "x"},
        {"Now()", ")"},
        {"42", "42"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SimplifyDefaultValue(c.value), c.simple) << c.value;
}

// Access defaults become DB2 expressions of the same meaning; the others are left out and said so.
TEST_F(TableInfoMapperTest, AccessToDB2TypesAndDefaults) {
    // ID's key and identity flags are Access's "-1". The defaults use Access forms: double quotes,
    // "=" prefixes, "null" and -1 as true.
    TTableInfo info = Table({
        {"ID", "counter", "", "-1", "-1"},
        {"Name", "varchar(50)", "\"abc\""},
        {"Qty", "smallint", "null"},
        {"Price", "currency", "0"},
        {"Note", "longchar", "'none'"},
        {"Done", "bit", "=No"},
        {"Flag", "bit", "-1"},
        {"Day", "datetime", "=Date()"},
        {"Stamp", "datetime", "Now()"},
        {"Key", "guid", "GenGUID()"},
    });
    TTableInfo mapped = Mapped(info, "Access", "DB2");
    TNameValueList types, defaults;
    // Expected results for DB2. The counter becomes bigint, "null" and the identity's default
    // vanish, yes/no values become smallint 0/1, and Date()/Now() become DB2's current-date and
    // current-timestamp expressions.
    for (auto [name, type, value] : {std::tuple{"ID", "bigint", ""},
                                     {"Name", "nvarchar(50)", "'abc'"},
                                     {"Qty", "integer", ""},
                                     {"Price", "decimal(19,4)", "0"},
                                     {"Note", "dbclob(512M)", "'none'"},
                                     {"Done", "smallint", "0"},
                                     {"Flag", "smallint", "1"},
                                     {"Day", "timestamp", "TIMESTAMP(CURRENT DATE)"},
                                     {"Stamp", "timestamp", "CURRENT TIMESTAMP"},
                                     {"Key", "varchar(255)", ""}}) {
        types.SetValue(name, type);
        defaults.SetValue(name, value);
    }
    EXPECT_EQ(mapped.FieldTypes, types);
    EXPECT_EQ(mapped.DefaultValues, defaults);
    // Column names and key flags pass through unchanged when nothing has to be dropped.
    EXPECT_EQ(mapped.FieldNames, info.FieldNames);
    EXPECT_EQ(mapped.PrimaryKeys, info.PrimaryKeys);
    // Dropping a default loses no column, key or index, so the report is not marked incomplete; it
    // still says which default went and why.
    TSchemaReport report = Mapper.TakeReport();
    EXPECT_FALSE(report.Incomplete);
    EXPECT_EQ(report.Lines,
              std::vector<std::string>{
                  "Table \"T\": the default GenGUID() of column \"Key\" is left out: a varchar(255) "
                  "column cannot take it."});
}

// Keys and indexes over a column DB2 cannot index are left out, and said so.
TEST_F(TableInfoMapperTest, DB2DropsIndexesOverLongColumns) {
    // A and D together form the key. A (longchar) and C (longbinary) map to the large-object types
    // named in the report lines.
    TTableInfo info = Table({{"A", "longchar", "", "-1"},
                             {"B", "varchar(255)"},
                             {"C", "longbinary"},
                             {"D", "integer", "", "-1"}});
    AddIndex(info, "IA", "A", "NON_UNIQUE");
    AddIndex(info, "IB", "B", "UNIQUE");
    AddIndex(info, "IC", "C", "NON_UNIQUE");
    AddIndex(info, "ID", "D", "NON_UNIQUE");
    AddIndex(info, "IDA", "D,A", "NON_UNIQUE");
    TTableInfo mapped = Mapped(info, "Access", "DB2");
    for (const char* index : {"IA", "IC", "IDA"}) {
        EXPECT_FALSE(mapped.IndexColumns.Contains(index)) << index;
        EXPECT_FALSE(mapped.IndexTypes.Contains(index)) << index;
    }
    EXPECT_EQ(mapped.IndexColumns.Value("IB"), "B");
    EXPECT_EQ(mapped.IndexColumns.Value("ID"), "D");
    // A dropped key sets every key flag to the string "false", including the flag of D, which
    // itself could be indexed.
    EXPECT_EQ(mapped.PrimaryKeys.Value("A"), "false");
    EXPECT_EQ(mapped.PrimaryKeys.Value("D"), "false");  // the key goes as a whole
    EXPECT_EQ(mapped.IndexTypes.Value("B"), "No");      // column entries stay
    TSchemaReport report = Mapper.TakeReport();
    // Losing a key or an index marks the report incomplete. The key's line comes first, then one
    // line per dropped index, naming the first column that cannot be indexed (A for IDA over
    // "D,A").
    EXPECT_TRUE(report.Incomplete);
    EXPECT_EQ(
        report.Lines,
        (std::vector<std::string>{
            "Table \"T\": the primary key is not created: its column \"A\" is a dbclob(512M), which can not "
            "be "
            "indexed.",
            "Table \"T\": index IA is not created: its column \"A\" is a dbclob(512M), which can not be "
            "indexed.",
            "Table \"T\": index IC is not created: its column \"C\" is a blob(1G), which can not be indexed.",
            "Table \"T\": index IDA is not created: its column \"A\" is a dbclob(512M), which can not be "
            "indexed."}));
}

// DB2 to DB2: a varchar keeps its index up to 1022 and loses it at 1023; long varchar and clob
// lose it, while vargraphic(2000) and integer keep it.
TEST_F(TableInfoMapperTest, DB2KeyRuleOnVaryingLengths) {
    struct Case {
        const char* type;
        bool kept;
    } cases[] = {
        {"varchar(1022)", true}, {"varchar(1023)", false},   {"long varchar", false},
        {"clob", false},         {"vargraphic(2000)", true}, {"integer", true},
    };
    for (const Case& c : cases) {
        TTableInfo info = Table({{"A", c.type}});
        AddIndex(info, "IA", "A", "NON_UNIQUE");
        TTableInfo mapped = Mapped(info, "DB2", "DB2");
        EXPECT_EQ(mapped.IndexColumns.Contains("IA"), c.kept) << c.type;
    }
    // A length of MAX is not one DB2 knows, so mapping throws instead of judging the index.
    TTableInfo info = Table({{"A", "varchar(MAX)"}});
    AddIndex(info, "IA", "A", "NON_UNIQUE");
    EXPECT_THROW(Mapped(info, "DB2", "DB2"), EError);
}

// An identity column stays what the source made it: no key is made of it.
TEST_F(TableInfoMapperTest, IdentityColumnsAreNoKeys) {
    // N's identity flag is spelled "true" here. Only the identity column numeric(18,0) becomes
    // bigint; M keeps its type.
    TTableInfo info = Table({{"N", "numeric(18,0)", "", "0", "true"}, {"M", "numeric(18,0)"}});
    TTableInfo mapped = Mapped(info, "MsSql", "Mysql");
    EXPECT_EQ(mapped.FieldTypes.Value("N"), "bigint");
    EXPECT_EQ(mapped.FieldTypes.Value("M"), "numeric(18,0)");
    EXPECT_EQ(mapped.PrimaryKeys, info.PrimaryKeys);
    // Access's "-1" identity flag gives the same result for a counter going to DB2.
    EXPECT_EQ(Mapped(Table({{"N", "counter", "", "0", "-1"}}), "Access", "DB2").FieldTypes.Value("N"),
              "bigint");
}

// Each case maps one column C from one kind to another and checks its type and simplified default.
// Oracle number(38,4) becomes double while number(31,4) stays decimal. MySQL b'1' and "5" lose
// their quoting. Sqlite 'true'/'no' become 1/0. A longtext or identity column loses its default,
// and Access to Access leaves "null" as it is.
TEST_F(TableInfoMapperTest, KindRules) {
    struct Case {
        const char* from;
        const char* to;
        TColumn column;
        const char* type;
        const char* defaultValue;
    } cases[] = {
        {"Oracle", "DB2", {"C", "number(38,4)"}, "double", ""},
        {"Oracle", "DB2", {"C", "number(31,4)"}, "decimal(31,4)", ""},
        {"Mysql", "DB2", {"C", "bit", "b'1'"}, "smallint", "1"},
        {"Mysql", "DB2", {"C", "int", "\"5\""}, "integer", "5"},
        {"Postgres", "DB2", {"C", "integer", "nextval('c_seq'::regclass)"}, "integer", ""},
        {"Sqlite", "DB2", {"C", "boolean", "'true'"}, "smallint", "1"},
        {"Sqlite", "DB2", {"C", "boolean", "'no'"}, "smallint", "0"},
        {"Access", "Mysql", {"C", "longchar", "'x'"}, "longtext", ""},
        {"Access", "MsSql", {"C", "integer", "5", "true"}, "bigint", ""},
        {"Access", "Access", {"C", "longchar", "null"}, "longchar", "null"},
    };
    for (const Case& c : cases) {
        TTableInfo mapped = Mapped(Table({c.column}), c.from, c.to);
        EXPECT_EQ(mapped.FieldTypes.Value("C"), c.type) << c.from << " " << c.column.type;
        EXPECT_EQ(mapped.DefaultValues.Value("C"), c.defaultValue) << c.from << " " << c.column.type;
    }
    // With two timestamp columns going from DB2 to MySQL, both defaults are cleared.
    TTableInfo twoStamps = Mapped(Table({{"A", "timestamp", "x"}, {"B", "timestamp", "y"}}), "DB2", "Mysql");
    EXPECT_EQ(twoStamps.DefaultValues.Value("A"), "");
    EXPECT_EQ(twoStamps.DefaultValues.Value("B"), "");
}

// Query column field-type names become DB2 column types through TTableCreateHelper. A name with no
// row, such as ftSmallint, falls back to varchar(255), and "largeint" is matched without the ft
// prefix.
TEST(FieldTypeNameMapTest, QueryColumnsToDB2) {
    const std::pair<const char*, const char*> cases[] = {
        {"ftWideString", "vargraphic(255)"},
        {"ftString", "varchar(255)"},
        {"ftMemo", "clob(1G)"},
        {"ftWideMemo", "clob(1G)"},
        {"ftSmallint", "varchar(255)"},  // no row
        {"ftDateTime", "timestamp"},
        {"ftBytes", "blob"},
        {"ftVarBytes", "blob"},
        {"ftBlob", "blob(1G)"},
        {"largeint", "bigint"},
        {"ftBoolean", "smallint"},
        {"ftGuid", "varchar(255)"},
    };
    TNameValueList columns, expected;
    for (const auto& [fieldType, type] : cases) {
        columns.SetValue(std::string("C_") + fieldType, fieldType);
        expected.SetValue(std::string("C_") + fieldType, type);
    }
    TTableCreateHelper helper;
    helper.SetColumns(columns, "DB2");
    EXPECT_EQ(helper.ColumnTypes, expected);

    TFieldTypeNameMap map;
    // Before a destination kind is set, the map gives an empty name. An unknown kind such as
    // "Nowhere" still gets a type (varchar(MAX) for ftMemo).
    EXPECT_EQ(map.MapFieldType("ftString"), "");
    map.SetDestDBType("MsSql");
    EXPECT_EQ(map.MapFieldType("ftGuid"), "uniqueidentifier");
    map.SetDestDBType("Nowhere");
    EXPECT_EQ(map.MapFieldType("ftMemo"), "varchar(MAX)");
    map.SetDestDBType("Access");
    EXPECT_EQ(map.MapFieldType("ftBoolean"), "yesno");
}
