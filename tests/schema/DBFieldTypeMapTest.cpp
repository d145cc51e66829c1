#include "TestSupport.h"
#include "base/ULogger.h"
#include "base/UMemoryLogAppender.h"
#include "platform/os/UErrors.h"
#include "schema/UDBFieldTypeMap.h"

namespace {

std::string Convert(const std::string& from, const std::string& to, const std::string& type) {
    TDBFieldTypeMap map;
    map.SetSourceDBType(from);
    map.SetDestDBType(to);
    return map.ConvertType(type);
}

}  // namespace

// The Access types as the Access dictionary reports them, to DB2.
TEST(DBFieldTypeMapTest, AccessToDB2) {
    struct Case {
        const char* access;
        const char* db2;
    } cases[] = {
        {"varchar(50)", "nvarchar(50)"},
        {"longchar", "dbclob(512M)"},
        {"byte", "integer"},
        {"smallint", "integer"},
        {"integer", "bigint"},
        {"counter", "bigint"},
        {"real", "real"},
        {"double", "double"},
        {"numeric(18,2)", "decimal(18,2)"},
        {"currency", "decimal(19,4)"},
        {"guid", "varchar(255)"},
        {"datetime", "timestamp"},
        {"datetime2", "timestamp(9)"},  // Date/Time Extended keeps its 100 ns steps
        {"bit", "smallint"},
        {"longbinary", "blob(1G)"},
        {"binary(16)", "varbinary(16)"},
        {"binary", "varbinary(255)"},
        {"complex", "varchar(255)"},  // no row: through "other"
        {"varchar(300)", "nvarchar(300)"},
        {"varchar(5000)", "clob"},
        {"varchar", "nvarchar(255)"},
        {"varchar(0)", "nvarchar(255)"},
        {"numeric(,)", "decimal"},
        {"VARCHAR(50)", "nvarchar(255)"},  // no length part: "varchar" is not spelled so in the text
        {"varchar(x)", "nvarchar(255)"},
    };
    for (const Case& c : cases) EXPECT_EQ(Convert("Access", "DB2", c.access), c.db2) << c.access;
}

TEST(DBFieldTypeMapTest, OtherKindsAndLengthRules) {
    struct Case {
        const char* from;
        const char* to;
        const char* type;
        const char* result;
    } cases[] = {
        {"DB2", "Access", "varchar(100)", "varchar(100)"},
        {"DB2", "Access", "varchar(300)", "longchar"},
        {"DB2", "Access", "decimal(10,2)", "numeric"},
        {"DB2", "Access", "date", "date"},
        {"DB2", "Access", "dbclob", "longchar"},
        {"Access", "MsSql", "varchar(5000)", "nvarchar(MAX)"},
        {"Access", "Mysql", "varchar(30000)", "text"},
        {"Access", "Oracle", "varchar(3000)", "nclob"},
        {"Access", "Oracle", "varchar(30)", "nvarchar2(30)"},
        {"Postgres", "DB2", "numeric(,)", "decimal"},
        {"MsSql", "DB2", "decimal(18,0)", "bigint"},
        {"MsSql", "DB2", "nvarchar(MAX)", "dbclob(512M)"},
        {"MsSql", "DB2", "varbinary(100)", "blob(1G)"},  // the LOB keeps its own length
        {"Oracle", "DB2", "number(10,0)", "bigint"},
        {"Oracle", "DB2", "number(10,2)", "decimal(10,2)"},
        {"Oracle", "DB2", "timestamp(6)", "timestamp"},
        {"Sqlite", "DB2", "varchar(300)", "clob(1G)"},
        {"Sqlite", "DB2", "varchar(100)", "varchar(100)"},
        {"Mysql", "Postgres", "blob", "bytea"},
        {"Access", "Nowhere", "integer", ""},
        {"Nowhere", "DB2", "integer", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Convert(c.from, c.to, c.type), c.result) << c.from << " " << c.type << " " << c.to;
}

TEST(DBFieldTypeMapTest, ConvertTypesKeepsNamesAndRepairsSameKind) {
    TDBFieldTypeMap map;
    map.SetSourceDBType("Access");
    map.SetDestDBType("DB2");
    TNameValueList types;
    types.SetValue("Name", "varchar(50)");
    types.SetValue("Amount", "currency");
    TNameValueList converted = map.ConvertTypes(types);
    ASSERT_EQ(converted.Count(), 2u);
    EXPECT_EQ(converted.Entries()[0], (TNameValueList::TEntry{"Name", "nvarchar(50)"}));
    EXPECT_EQ(converted.Entries()[1], (TNameValueList::TEntry{"Amount", "decimal(19,4)"}));

    struct Case {
        const char* kind;
        const char* type;
        const char* result;
    } cases[] = {
        {"Access", "longchar", "longchar"},
        {"Access", "varchar", "varchar"},
        {"DB2", "varchar", "varchar"},
        {"Mysql", "enum('a','b')", "varchar('a','b')"},
        {"Oracle", "number(,)", "number"},
        {"Postgres", "character varying()", "character varying(255)"},
        {"Postgres", "character", "character(255)"},
        {"MsSql", "varchar(MAX)", "varchar(MAX)"},
    };
    for (const Case& c : cases) {
        TDBFieldTypeMap same;
        same.SetSourceDBType(c.kind);
        same.SetDestDBType(c.kind);
        TNameValueList list;
        list.SetValue("C", c.type);
        EXPECT_EQ(same.ConvertTypes(list).Value("C"), c.result) << c.kind << " " << c.type;
    }
}

TEST(DBFieldTypeMapTest, OldSqlServerTypes) {
    TDBFieldTypeMap map;
    map.SetSourceDBType("Access");
    map.SetDestDBType("MsSql");
    EXPECT_EQ(map.ConvertType("longchar"), "nvarchar(MAX)");
    map.SetDestServerVersion("Microsoft SQL Server 8.00.2039");
    EXPECT_EQ(map.ConvertType("longchar"), "NTEXT");
    EXPECT_EQ(map.ConvertType("longbinary"), "IMAGE");
    map.SetDestServerVersion("Microsoft SQL Server 2008 R2");
    EXPECT_THROW(map.ConvertType("longchar"), EError);
}

TEST(DBFieldTypeMapTest, LogsEveryConversion) {
    TMemoryLogAppender log;
    TLog::GetLogger().AddAppender(&log);
    Convert("Access", "DB2", "varchar(50)");
    TLog::GetLogger().RemoveAppender(&log);
    EXPECT_NE(
        log.GetText().find("[info]\tTDBFieldTypeMap.ConvertType: Access varchar(50) => DB2 nvarchar(50)"),
        std::string::npos)
        << log.GetText();
}
