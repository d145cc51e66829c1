#include <filesystem>
#include <map>
#include <set>

#include "TestSupport.h"
#include "app/ULogger.h"
#include "app/UMemoryLogAppender.h"
#include "db/UDBObjectFactory.h"
#include "main/UAccessDBClassInit.h"
#include "main/UDB2DBClassInit.h"
#include "platform/access/UAccessUniProvider.h"
#include "platform/dal/UUniConnection.h"
#include "platform/dal/UUniQuery.h"
#include "platform/db2cli/UDB2UniProvider.h"
#include "platform/os/UTextUtil.h"
#include "schema/UCreateDestTableCommand.h"

namespace {

// A column as the DB2 catalog describes it.
struct TCatalogColumn {
    std::string Name, Type;
    int64_t Length = 0;
    int Scale = 0;
    bool Nullable = true;
    int KeySeq = 0;
    bool operator==(const TCatalogColumn&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TCatalogColumn& c) {
    return out << c.Name << " " << c.Type << "(" << c.Length << "," << c.Scale << ")"
               << (c.Nullable ? "" : " not null") << " key " << c.KeySeq;
}

// The catalog's TYPENAME, LENGTH and SCALE for a DB2 type text the mapper writes.
TCatalogColumn CatalogType(const std::string& typeText) {
    static const std::map<std::string, std::pair<std::string, int64_t>> types = {
        {"smallint", {"SMALLINT", 2}}, {"integer", {"INTEGER", 4}}, {"bigint", {"BIGINT", 8}},
        {"real", {"REAL", 4}},         {"double", {"DOUBLE", 8}},   {"timestamp", {"TIMESTAMP", 10}},
        {"decimal", {"DECIMAL", 5}},   {"varchar", {"VARCHAR", 0}}, {"nvarchar", {"VARGRAPHIC", 0}},
        {"blob", {"BLOB", 1048576}},   {"clob", {"CLOB", 1048576}}, {"dbclob", {"DBCLOB", 1048576}},
    };
    std::string base = TypeBaseName(typeText);
    auto it = types.find(base);
    if (it == types.end()) throw std::runtime_error("no catalog type for " + typeText);
    TCatalogColumn c{.Name = "", .Type = it->second.first, .Length = it->second.second};
    size_t open = typeText.find('(');
    std::string inner = open == std::string::npos ? "" : typeText.substr(open + 1, typeText.find(')') - open - 1);
    // A timestamp's length is its digits of fraction, six unless given.
    if (base == "timestamp") c.Scale = inner.empty() ? 6 : std::stoi(inner);
    if (inner.empty() || base == "timestamp") return c;
    std::vector<std::string> parts = SplitString(inner, ',');
    int64_t unit = 1;
    switch (parts[0].back()) {
        case 'K':
            unit = 1024;
            break;
        case 'M':
            unit = 1024 * 1024;
            break;
        case 'G':
            unit = 1024 * 1024 * 1024;
            break;
    }
    if (unit > 1) parts[0].pop_back();
    c.Length = std::stoll(parts[0]) * unit;
    if (parts.size() > 1) c.Scale = std::stoi(parts[1]);
    return c;
}

std::string Quoted(const std::string& text) {
    return "'" + ReplaceAll(text, "'", "''") + "'";
}

class CreateDestTableTest : public TTempHomeTest {
  protected:
    void SetUp() override {
        TTempHomeTest::SetUp();
        RegisterAccessProvider();
        RegisterDB2DalProvider();
        RegisterAccessDBClasses();
        RegisterDB2DBClasses();
        FDB2.ProviderName = "DB2";
        FDB2.Database = "MGTEST";
        FDB2.Username = "tester";
        FDB2.Password = "secret";
        FDB2.Connect();
        FExecutor.SetConnection(&FDB2);
    }
    void TearDown() override {
        FDB2.Disconnect();
        TTempHomeTest::TearDown();
    }

    // Opens the Access file and a dictionary on it.
    std::unique_ptr<TDBDictionary> OpenAccess(TUniConnection& access, const std::string& path,
                                              const std::string& password = "") {
        access.ProviderName = "Access";
        access.Database = path;
        access.Password = password;
        access.Connect();
        return TDBObjectFactory::CreateDictionary(access);
    }

    std::vector<TCatalogColumn> CatalogColumns(const std::string& schema, const std::string& table) {
        TUniQuery q(&FDB2);
        q.SetSQL(
            "select COLNAME, TYPENAME, LENGTH, SCALE, NULLS, KEYSEQ from syscat.COLUMNS where TABSCHEMA = " +
            Quoted(schema) + " and TABNAME = " + Quoted(table) + " order by COLNO");
        q.Open();
        std::vector<TCatalogColumn> columns;
        for (; !q.Eof(); q.Next())
            columns.push_back({q.FieldByName("COLNAME").AsString(), q.FieldByName("TYPENAME").AsString(),
                               q.FieldByName("LENGTH").AsLargeInt(), q.FieldByName("SCALE").AsInteger(),
                               q.FieldByName("NULLS").AsString() == "Y",
                               q.FieldByName("KEYSEQ").IsNull() ? 0 : q.FieldByName("KEYSEQ").AsInteger()});
        return columns;
    }

    // "+A+B:U" per index of the table.
    std::multiset<std::string> CatalogIndexes(const std::string& schema, const std::string& table) {
        TUniQuery q(&FDB2);
        q.SetSQL("select COLNAMES, UNIQUERULE from SYSCAT.INDEXES where TABSCHEMA = " + Quoted(schema) +
                 " and TABNAME = " + Quoted(table));
        q.Open();
        std::multiset<std::string> indexes;
        for (; !q.Eof(); q.Next())
            indexes.insert(q.FieldByName("COLNAMES").AsString() + ":" +
                           q.FieldByName("UNIQUERULE").AsString());
        return indexes;
    }

    TUniConnection FDB2;
    TUniSqlExecutor FExecutor;
};

// What the mapped description says the catalog must hold.
std::vector<TCatalogColumn> ExpectedColumns(const TTableInfo& info) {
    std::vector<TCatalogColumn> columns;
    int keySeq = 0;
    for (const std::string& name : info.FieldNames) {
        TCatalogColumn c = CatalogType(info.FieldTypes.Value(name));
        c.Name = name;
        c.Nullable = !LenientBool(info.NotNulls.Value(name));
        if (LenientBool(info.PrimaryKeys.Value(name))) c.KeySeq = ++keySeq;
        columns.push_back(c);
    }
    return columns;
}

std::multiset<std::string> ExpectedIndexes(const TTableInfo& info) {
    std::multiset<std::string> indexes;
    std::string key;
    for (const std::string& name : info.FieldNames)
        if (LenientBool(info.PrimaryKeys.Value(name))) key += "+" + name;
    if (!key.empty()) indexes.insert(key + ":P");
    for (const auto& [index, columns] : info.IndexColumns.Entries()) {
        std::string names;
        bool overKey = false;
        for (const std::string& column : SplitString(columns, ',')) {
            names += "+" + column;
            overKey = overKey || LenientBool(info.PrimaryKeys.Value(column));
        }
        if (!overKey) indexes.insert(names + (info.IndexTypes.Value(index) == "UNIQUE" ? ":U" : ":D"));
    }
    return indexes;
}

}  // namespace

// Every table of every readable fixture is mapped, created, and reads back as mapped.
TEST_F(CreateDestTableTest, EveryFixtureTableCreatedAsMapped) {
    const std::set<std::string> unreadable = {"encryption/office-agile-4.2.accdb"};
    const std::map<std::string, std::string> passwords = {{"password/V2000_with-password.mdb", "password"}};
    std::filesystem::path root = FixturePath("access");
    int tables = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        std::string extension = entry.path().extension().string();
        if (extension != ".mdb" && extension != ".accdb") continue;
        std::string relative = std::filesystem::relative(entry.path(), root).string();
        SCOPED_TRACE(relative);
        TUniConnection access;
        if (unreadable.count(relative)) {
            EXPECT_THROW(OpenAccess(access, entry.path().string()), std::exception);
            continue;
        }
        auto password = passwords.find(relative);
        std::unique_ptr<TDBDictionary> dictionary =
            OpenAccess(access, entry.path().string(), password == passwords.end() ? "" : password->second);
        TCreateDestTableCommand command(*dictionary, "DB2", FExecutor);
        std::string schema = command.Creator().CleanTableName(relative);
        for (const std::string& table : dictionary->GetTables("")) {
            SCOPED_TRACE(table);
            std::string created = command.CreateFromTable("Access", "", table, "DB2", schema, table);
            command.CreateIndexes();
            EXPECT_EQ(created, table);
            TTableInfo mapped = *TTableInfoMapper(*dictionary).Map("Access", "", table, "DB2", schema, table);
            command.Creator().SetTableInfo(&mapped);
            command.Creator().Prepare();  // the not-null and key rules as they were applied
            EXPECT_EQ(CatalogColumns(schema, table), ExpectedColumns(mapped)) << command.Creator().GetSql();
            EXPECT_EQ(CatalogIndexes(schema, table), ExpectedIndexes(mapped)) << command.Creator().GetSql();
            ++tables;
        }
    }
    EXPECT_GE(tables, 20);
}

// The Access column kinds of one real table, as DB2 holds them after creation.
TEST_F(CreateDestTableTest, AccessColumnKindsInTheCatalog) {
    TUniConnection access;
    std::unique_ptr<TDBDictionary> dictionary = OpenAccess(access, FixturePath("access/V2000/test.mdb"));
    TCreateDestTableCommand command(*dictionary, "DB2", FExecutor);
    EXPECT_EQ(command.CreateFromTable("Access", "", "Table1", "DB2", "S", "Table1"), "Table1");
    EXPECT_EQ(CatalogIndexes("S", "Table1"), (std::multiset<std::string>{"+A:P"}));
    command.CreateIndexes();
    EXPECT_EQ(CatalogIndexes("S", "Table1"), (std::multiset<std::string>{"+A:P", "+B:D"}));
    using C = TCatalogColumn;
    EXPECT_EQ(CatalogColumns("S", "Table1"), (std::vector<C>{
                                                 C{"A", "VARGRAPHIC", 50, 0, false, 1},  // Text(50), key
                                                 C{"B", "VARGRAPHIC", 100, 0, true, 0},  // Text(100)
                                                 C{"C", "INTEGER", 4, 0, true, 0},       // Byte
                                                 C{"D", "INTEGER", 4, 0, true, 0},       // Integer
                                                 C{"E", "BIGINT", 8, 0, true, 0},        // Long Integer
                                                 C{"F", "DOUBLE", 8, 0, true, 0},        // Double
                                                 C{"G", "TIMESTAMP", 10, 6, true, 0},    // Date/Time
                                                 C{"H", "DECIMAL", 19, 4, true, 0},      // Currency
                                                 C{"I", "SMALLINT", 2, 0, true, 0},      // Yes/No
                                             }));
    // A second creation of the same table fails with the database's error.
    EXPECT_THROW(command.CreateFromTable("Access", "", "Table1", "DB2", "S", "Table1"), EError);
}

TEST_F(CreateDestTableTest, CreateFromColumns) {
    TUniConnection access;
    std::unique_ptr<TDBDictionary> dictionary = OpenAccess(access, FixturePath("access/V2000/test.mdb"));
    TCreateDestTableCommand command(*dictionary, "DB2", FExecutor);
    TNameValueList columns;
    columns.SetValue("order id", "integer");
    columns.SetValue("Note", "");
    columns.SetValue("Amount", "decimal(19,4)");
    EXPECT_EQ(command.CreateFromColumns("S", "query result (1)", columns), "QUERY_RESULT_1");
    using C = TCatalogColumn;
    EXPECT_EQ(CatalogColumns("S", "QUERY_RESULT_1"), (std::vector<C>{
                                                         C{"ORDER_ID", "INTEGER", 4, 0, true, 0},
                                                         C{"NOTE", "VARCHAR", 255, 0, true, 0},
                                                         C{"AMOUNT", "DECIMAL", 19, 4, true, 0},
                                                     }));
    EXPECT_TRUE(CatalogIndexes("S", "QUERY_RESULT_1").empty());
}

// A query over long Memo values read as wide text: the created column must hold them.
TEST_F(CreateDestTableTest, QueryColumnsOfAnAccessTable) {
    TUniConnection access;
    access.SpecificOptions["UseUnicode"] = "True";
    std::unique_ptr<TDBDictionary> dictionary =
        OpenAccess(access, FixturePath("access/V2016/longtext.accdb"));
    TUniQuery query(&access);
    query.SetSQL("select * from [Table1]");
    query.Open();
    TNameValueList fieldTypes;
    for (int i = 0; i < query.FieldCount(); ++i)
        fieldTypes.SetValue(query.Fields(i).FieldName(), FieldTypeName(query.Fields(i).DataType()));
    TTableCreateHelper helper;
    helper.SetColumns(fieldTypes, "DB2");

    TCreateDestTableCommand command(*dictionary, "DB2", FExecutor);
    EXPECT_EQ(command.CreateFromColumns("S", "LongText", helper.ColumnTypes), "LONGTEXT");
    using C = TCatalogColumn;
    EXPECT_EQ(CatalogColumns("S", "LONGTEXT"), (std::vector<C>{
                                                   C{"ID", "VARCHAR", 255, 0, true, 0},  // autoinc: no row
                                                   C{"LONGTEXT", "CLOB", 1073741824, 0, true, 0},
                                               }));
}

TEST_F(CreateDestTableTest, MapLogsItsSteps) {
    TUniConnection access;
    std::unique_ptr<TDBDictionary> dictionary = OpenAccess(access, FixturePath("access/V2000/test.mdb"));
    TMemoryLogAppender log;
    TLog::GetLogger().AddAppender(&log);
    TTableInfoMapper(*dictionary).Map("Access", "", "Table1", "DB2", "S", "T");
    TLog::GetLogger().RemoveAppender(&log);
    for (const char* line : {"[debug]\tTTableInfoMapper.Map: Access .Table1 to DB2 S.T\r\n",
                             "[debug]\tTTableInfoMapper.SimplifyDefaultValue: 0 => 0\r\n",
                             "[info]\tTDBFieldTypeMap.ConvertType: Access currency => DB2 decimal(19,4)\r\n"})
        EXPECT_NE(log.GetText().find(line), std::string::npos) << line << log.GetText();
}
