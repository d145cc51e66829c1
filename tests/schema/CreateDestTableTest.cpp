#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "EmbeddedDatabase.h"
#include "TestSupport.h"
#include "base/ULogger.h"
#include "base/UMemoryLogAppender.h"
#include "db/UDBObjectFactory.h"
#include "platform/access/UAccessUniProvider.h"
#include "platform/dal/UUniConnection.h"
#include "platform/dal/UUniQuery.h"
#include "platform/db2cli/UDB2UniProvider.h"
#include "platform/os/UTextUtil.h"
#include "schema/SchemaTestClasses.h"
#include "schema/UCreateDestTableCommand.h"
#include "schema/UDB2TableCreator.h"
#include "schema/UForeignKeyStep.h"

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
        {"smallint", {"SMALLINT", 2}},   {"integer", {"INTEGER", 4}}, {"bigint", {"BIGINT", 8}},
        {"real", {"REAL", 4}},           {"double", {"DOUBLE", 8}},   {"timestamp", {"TIMESTAMP", 10}},
        {"decimal", {"DECIMAL", 5}},     {"varchar", {"VARCHAR", 0}}, {"nvarchar", {"VARGRAPHIC", 0}},
        {"varbinary", {"VARBINARY", 0}}, {"blob", {"BLOB", 1048576}}, {"clob", {"CLOB", 1048576}},
        {"dbclob", {"DBCLOB", 1048576}},
    };
    std::string base = TypeBaseName(typeText);
    auto it = types.find(base);
    if (it == types.end()) throw std::runtime_error("no catalog type for " + typeText);
    TCatalogColumn c{.Name = "", .Type = it->second.first, .Length = it->second.second};
    size_t open = typeText.find('(');
    std::string inner =
        open == std::string::npos ? "" : typeText.substr(open + 1, typeText.find(')') - open - 1);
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
        RegisterSchemaTestClasses();
        FDB2.ProviderName = "DB2";
        FDB2.Database = "MGTEST";
        FDB2.Username = "tester";
        FDB2.Password = "secret";
        CreateEmbeddedDatabase(FDB2.Database, FDB2.Username, FDB2.Password);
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

    // Each row's values joined by "|", NULL as NULL.
    std::vector<std::string> Rows(const std::string& sql) {
        TUniQuery q(&FDB2);
        q.SetSQL(sql);
        q.Open();
        std::vector<std::string> rows;
        for (; !q.Eof(); q.Next()) {
            std::string row;
            for (int i = 0; i < q.FieldCount(); ++i)
                row += (i ? "|" : "") + (q.Fields(i).IsNull() ? std::string("NULL") : q.Fields(i).AsString());
            rows.push_back(row);
        }
        return rows;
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

std::vector<std::string> KeyOf(const TTableInfo& info) {
    std::vector<std::string> key;
    for (const auto& [column, flag] : info.PrimaryKeys.Entries())
        if (LenientBool(flag)) key.push_back(column);
    return key;
}

// What the mapped description says the catalog must hold.
std::vector<TCatalogColumn> ExpectedColumns(const TTableInfo& info) {
    std::vector<TCatalogColumn> columns;
    std::vector<std::string> key = KeyOf(info);
    for (const std::string& name : info.FieldNames) {
        TCatalogColumn c = CatalogType(info.FieldTypes.Value(name));
        c.Name = name;
        auto inKey = std::find(key.begin(), key.end(), name);
        c.KeySeq = inKey == key.end() ? 0 : static_cast<int>(inKey - key.begin()) + 1;
        c.Nullable = !LenientBool(info.NotNulls.Value(name)) && c.KeySeq == 0;
        columns.push_back(c);
    }
    return columns;
}

std::multiset<std::string> ExpectedIndexes(const TTableInfo& info) {
    std::multiset<std::string> indexes;
    std::vector<std::string> key = KeyOf(info);
    std::string keyNames;
    for (const std::string& name : key) keyNames += "+" + name;
    if (!key.empty()) indexes.insert(keyNames + ":P");
    for (const auto& [index, columns] : info.IndexColumns.Entries()) {
        if (SplitString(columns, ',') == key) continue;
        std::string names;
        for (const std::string& column : SplitString(columns, ',')) names += "+" + column;
        indexes.insert(names + (info.IndexTypes.Value(index) == "UNIQUE" ? ":U" : ":D"));
    }
    return indexes;
}

}  // namespace

// Every table of every fixture is mapped, created, and reads back as mapped.
TEST_F(CreateDestTableTest, EveryFixtureTableCreatedAsMapped) {
    const std::map<std::string, std::string> passwords = {{"password/V2000_with-password.mdb", "password"},
                                                          {"encryption/office-agile-4.2.accdb", "password"},
                                                          {"encryption/agile.accdb", "Pässwörd-€"},
                                                          {"encryption/standard.accdb", "Pässwörd-€"}};
    std::filesystem::path root = FixturePath("access");
    int tables = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        std::string extension = entry.path().extension().string();
        if (extension != ".mdb" && extension != ".accdb") continue;
        std::string relative = std::filesystem::relative(entry.path(), root).string();
        SCOPED_TRACE(relative);
        TUniConnection access;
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
                                                 C{"I", "SMALLINT", 2, 0, false, 0},     // Yes/No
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
                             "[debug]\tTTableInfoMapper.TranslateAccessDefaults: 0 => 0\r\n",
                             "[info]\tTDBFieldTypeMap.ConvertType: Access currency => DB2 decimal(19,4)\r\n"})
        EXPECT_NE(log.GetText().find(line), std::string::npos) << line << log.GetText();
}

namespace {

void AddIndex(TTableInfo& info, const std::string& name, const std::string& columns,
              const std::string& type) {
    info.IndexColumns.SetValue(name, columns);
    info.IndexTypes.SetValue(name, type);
}

// An Access table's description as the dictionary gives it: an order line keyed on two columns in
// an order of their own, an AutoNumber, Required and nullable columns, defaults of each kind and a
// unique index that lets NULLs repeat.
TTableInfo OrderLines() {
    TTableInfo info;
    info.TableName = "Order Lines";
    struct TColumn {
        const char* name;
        const char* type;
        const char* defaultValue;
        bool notNull;
    } columns[] = {
        {"Line", "integer", "", true},
        {"Order ID", "integer", "", true},
        {"N", "counter", "", true},
        {"Done", "bit", "=No", true},
        {"Name", "varchar(20)", "\"a'b\"", false},
        {"Code", "varchar(10)", "", false},
        {"Day", "datetime", "=Date()", false},
        {"Made", "datetime", "Now()", false},
        {"Key", "guid", "GenGUID()", false},
        {"Req", "varchar(10)", "", true},
    };
    for (const TColumn& c : columns) {
        info.FieldNames.push_back(c.name);
        info.FieldTypes.SetValue(c.name, c.type);
        info.NotNulls.SetValue(c.name, BoolText(c.notNull));
        info.DefaultValues.SetValue(c.name, c.defaultValue);
    }
    info.AutoIncrements.SetValue("N", "-1");
    info.PrimaryKeys.SetValue("Order ID", "-1");
    info.PrimaryKeys.SetValue("Line", "-1");
    AddIndex(info, "PrimaryKey", "Order ID,Line", "UNIQUE");
    AddIndex(info, "Code", "Code", "UNIQUE");
    info.IndexExcludeNulls.SetValue("Code", "-1");
    AddIndex(info, "Name Code", "Name,Code", "NON_UNIQUE");
    return info;
}

}  // namespace

// The created table holds the rows Access would and refuses those Access would.
TEST_F(CreateDestTableTest, RowsMeetTheSourcesConstraints) {
    TUniConnection access;
    std::unique_ptr<TDBDictionary> dictionary = OpenAccess(access, FixturePath("access/V2000/test.mdb"));
    TTableInfo info = OrderLines();
    info.Schema = "S";
    TTableInfoMapper mapper(*dictionary);
    mapper.MapTableInfo(info, "Access", "DB2");
    TSchemaReport report = mapper.TakeReport();
    TDB2TableCreator creator;
    creator.SetExecutor(&FExecutor);
    creator.SetTableInfo(&info);
    ASSERT_TRUE(creator.CreateTableOnly()) << creator.GetSql();
    report.Merge(creator.TakeReport());
    EXPECT_EQ(report.Lines,
              std::vector<std::string>{"Table \"Order Lines\": the default GenGUID() of column "
                                       "\"Key\" is left out: a varchar(255) column cannot take it."})
        << creator.GetSql();
    EXPECT_FALSE(report.Incomplete);

    const std::string table = "\"S\".\"Order Lines\"";
    for (const char* values : {"(1, 10, 'r')", "(2, 10, 'r')", "(1, 11, 'r')"})
        FExecutor.Execute("insert into " + table + " (\"Line\", \"Order ID\", \"Req\") values " +
                          std::string(values));
    FExecutor.Execute("insert into " + table +
                      " (\"Line\", \"Order ID\", \"Req\", \"N\") values (3, 10, 'r', 100)");
    EXPECT_EQ(Rows("select \"Line\", \"Order ID\", \"N\", \"Done\", \"Name\", \"Code\", \"Key\", "
                   "case when \"Made\" is not null then 1 else 0 end, "
                   "case when \"Day\" = timestamp(current date) then 1 else 0 end from " +
                   table + " order by \"N\""),
              (std::vector<std::string>{"1|10|1|0|a'b|NULL|NULL|1|1", "2|10|2|0|a'b|NULL|NULL|1|1",
                                        "1|11|3|0|a'b|NULL|NULL|1|1", "3|10|100|0|a'b|NULL|NULL|1|1"}));
    // The whole key, not its first column, is unique; Required stays required.
    EXPECT_THROW(
        FExecutor.Execute("insert into " + table + " (\"Line\", \"Order ID\", \"Req\") values (1, 10, 'r')"),
        EError);
    EXPECT_THROW(FExecutor.Execute("insert into " + table + " (\"Line\", \"Order ID\") values (9, 10)"),
                 EError);
    EXPECT_THROW(
        FExecutor.Execute("insert into " + table + " (\"Line\", \"Order ID\", \"Req\", \"Done\") values " +
                          "(9, 10, 'r', null)"),
        EError);

    // The unique index comes after the rows; keys that are NULL may repeat, others may not.
    creator.CreateIndexes();
    EXPECT_TRUE(creator.TakeReport().Lines.empty());
    FExecutor.Execute("update " + table + " set \"Code\" = 'x' where \"N\" = 1");
    EXPECT_THROW(FExecutor.Execute("update " + table + " set \"Code\" = 'x' where \"N\" = 2"), EError);
    using C = TCatalogColumn;
    EXPECT_EQ(
        CatalogColumns("S", "Order Lines"),
        (std::vector<C>{C{"Line", "BIGINT", 8, 0, false, 2}, C{"Order ID", "BIGINT", 8, 0, false, 1},
                        C{"N", "BIGINT", 8, 0, false, 0}, C{"Done", "SMALLINT", 2, 0, false, 0},
                        C{"Name", "VARGRAPHIC", 20, 0, true, 0}, C{"Code", "VARGRAPHIC", 10, 0, true, 0},
                        C{"Day", "TIMESTAMP", 10, 6, true, 0}, C{"Made", "TIMESTAMP", 10, 6, true, 0},
                        C{"Key", "VARCHAR", 255, 0, true, 0}, C{"Req", "VARGRAPHIC", 10, 0, false, 0}}));
    EXPECT_EQ(CatalogIndexes("S", "Order Lines"),
              (std::multiset<std::string>{"+Order ID+Line:P", "+Code:U", "+Name+Code:D"}));
}

// An index the rows do not allow is reported with the database's reason; the others are created.
TEST_F(CreateDestTableTest, AnIndexThatFailsIsReported) {
    TTableInfo info;
    info.Schema = "S";
    info.TableName = "T";
    info.FieldNames = {"A", "B"};
    info.FieldTypes.SetValue("A", "integer");
    info.FieldTypes.SetValue("B", "integer");
    AddIndex(info, "UA", "A", "UNIQUE");
    AddIndex(info, "IB", "B", "NON_UNIQUE");
    TDB2TableCreator creator;
    creator.SetExecutor(&FExecutor);
    creator.SetTableInfo(&info);
    creator.CreateTableOnly();
    FExecutor.Execute("insert into \"S\".\"T\" values (1, 1), (1, 2)");
    creator.CreateIndexes();
    TSchemaReport report = creator.TakeReport();
    EXPECT_TRUE(report.Incomplete);
    ASSERT_EQ(report.Lines.size(), 1u);
    EXPECT_EQ(report.Lines[0].rfind("Table \"S\".\"T\": index UA is not created: ", 0), 0u)
        << report.Lines[0];
    EXPECT_NE(report.Lines[0].find("23515"), std::string::npos) << report.Lines[0];
    EXPECT_EQ(CatalogIndexes("S", "T"), std::multiset<std::string>{"+B:D"});
}

namespace {

TForeignKeyInfo Reference(const std::string& name, const std::string& column, const std::string& table,
                          bool cascadeDelete = false) {
    return {.Name = name,
            .Columns = {column},
            .RefSchema = "",
            .RefTable = table,
            .RefColumns = {"ID"},
            .CascadeDelete = cascadeDelete,
            .CascadeUpdate = false};
}

}  // namespace

TEST(ForeignKeyStepTest, Statements) {
    TDB2TableCreator creator;
    TUniSqlExecutor executor;
    TUniConnection connection;
    TForeignKeyStep step(creator, executor, connection);
    step.AddLoaded("orders", "S", "Orders");
    step.AddLoaded("Order Lines", "S", "Order Lines");
    TForeignKeyInfo twoColumns{.Name = "Lines",
                               .Columns = {"Order ID", "Line"},
                               .RefSchema = "",
                               .RefTable = "Order Lines",
                               .RefColumns = {"Order ID", "Line"},
                               .CascadeDelete = false,
                               .CascadeUpdate = true};
    step.AddCreated(
        "S", "Order Lines",
        {Reference("OrdersOrder Lines", "Order ID", "Orders", true), Reference("P", "Product", "Products")});
    step.AddCreated("S", "Notes", {twoColumns});
    TSchemaReport report;
    std::vector<TForeignKeyPlan> plans = step.Plans(report);
    EXPECT_EQ(report.Lines,
              std::vector<std::string>{"Foreign key P of table \"S\".\"Order Lines\" is not created: "
                                       "its table \"Products\" was not converted in this run."});
    EXPECT_FALSE(report.Incomplete);
    ASSERT_EQ(plans.size(), 2u);
    EXPECT_EQ(
        step.AddSql(plans[0]),
        "alter table \"S\".\"Order Lines\" add constraint \"FK_Order Lines_OrdersOrder Lines\" foreign key "
        "(\"Order ID\") references \"S\".\"Orders\" (\"ID\") on delete cascade");
    EXPECT_EQ(step.ViolationsSql(plans[0]),
              "select count(*) from \"S\".\"Order Lines\" c where c.\"Order ID\" is not null and not exists "
              "(select 1 from \"S\".\"Orders\" p where p.\"ID\" = c.\"Order ID\")");
    EXPECT_EQ(
        step.AddSql(plans[1]),
        "alter table \"S\".\"Notes\" add constraint \"FK_Notes_Lines\" foreign key (\"Order ID\",\"Line\") "
        "references \"S\".\"Order Lines\" (\"Order ID\",\"Line\")");
    EXPECT_EQ(
        step.ViolationsSql(plans[1]),
        "select count(*) from \"S\".\"Notes\" c where c.\"Order ID\" is not null and c.\"Line\" is not null "
        "and not exists (select 1 from \"S\".\"Order Lines\" p where p.\"Order ID\" = c.\"Order ID\" and "
        "p.\"Line\" = c.\"Line\")");
}

// Loaded rows that refer to no parent row keep their key out, counted in the report.
TEST_F(CreateDestTableTest, ForeignKeysAfterTheLoad) {
    for (const char* sql :
         {"create table \"S\".\"Customers\" (\"ID\" integer not null primary key)",
          "create table \"S\".\"Orders\" (\"ID\" integer not null primary key, \"Customer\" integer)",
          "create table \"S\".\"Calls\" (\"ID\" integer not null primary key, \"Customer\" integer)",
          "insert into \"S\".\"Customers\" values (1), (2)",
          "insert into \"S\".\"Orders\" values (1, 1), (2, 2), (3, null)",
          "insert into \"S\".\"Calls\" values (1, 1), (2, 7), (3, 8), (4, null)"})
        FExecutor.Execute(sql);
    TDB2TableCreator creator;
    TForeignKeyStep step(creator, FExecutor, FDB2);
    for (const char* table : {"Customers", "Orders", "Calls"}) step.AddLoaded(table, "S", table);
    step.AddCreated("S", "Orders", {Reference("CustomersOrders", "Customer", "Customers", true)});
    step.AddCreated("S", "Calls", {Reference("CustomersCalls", "Customer", "Customers")});
    TSchemaReport report = step.Run();
    EXPECT_TRUE(report.Incomplete);
    ASSERT_FALSE(report.Lines.empty());
    EXPECT_EQ(report.Lines.back(),
              "Foreign key CustomersCalls of table \"S\".\"Calls\" is not created: 2 rows refer "
              "to no row of \"S\".\"Customers\".");
    if (report.Lines.size() > 1) GTEST_SKIP() << "the engine adds no foreign key: " << report.Lines[0];
    EXPECT_EQ(Rows("select CONSTNAME, REFTABNAME, DELETERULE from SYSCAT.REFERENCES where TABSCHEMA = 'S'"),
              std::vector<std::string>{"FK_Orders_CustomersOrders|Customers|C"});
    EXPECT_THROW(FExecutor.Execute("insert into \"S\".\"Orders\" values (4, 3)"), EError);
    FExecutor.Execute("delete from \"S\".\"Customers\" where \"ID\" = 1");
    EXPECT_EQ(Rows("select \"ID\" from \"S\".\"Orders\" order by 1"), (std::vector<std::string>{"2", "3"}));
    EXPECT_TRUE(step.Run().Lines.empty());  // the step starts anew
}

// The keys between the run's tables are dropped before its loads and planned again once, also when a
// created table asks for a key of the same name; a key from a table outside the run stays.
TEST_F(CreateDestTableTest, ForeignKeysBetweenTheRunsTablesAreDroppedAndAddedOnce) {
    for (const char* sql :
         {"create table \"S\".\"Customers\" (\"ID\" integer not null primary key)",
          "create table \"S\".\"Orders\" (\"ID\" integer not null primary key, \"Customer\" integer, "
          "constraint \"FK_Orders_CustomersOrders\" foreign key (\"Customer\") references "
          "\"S\".\"Customers\" "
          "on delete cascade)",
          "create table \"S\".\"Calls\" (\"ID\" integer, \"Customer\" integer, constraint CC foreign key "
          "(\"Customer\") references \"S\".\"Customers\")"})
        FExecutor.Execute(sql);
    TDB2TableCreator creator;
    TForeignKeyStep step(creator, FExecutor, FDB2);
    EXPECT_EQ(
        step.DropBetween("S", {"Customers", "Orders"}).Lines,
        std::vector<std::string>{"Foreign key FK_Orders_CustomersOrders of table \"S\".\"Orders\" is dropped "
                                 "for the load; it is added again after the last table."});
    EXPECT_EQ(Rows("select CONSTNAME from SYSCAT.REFERENCES where TABSCHEMA = 'S'"),
              std::vector<std::string>{"CC"});
    for (const char* table : {"Customers", "Orders"}) step.AddLoaded(table, "S", table);
    step.AddCreated("S", "Orders", {Reference("CustomersOrders", "Customer", "Customers", true)});
    TSchemaReport notes;
    std::vector<TForeignKeyPlan> plans = step.Plans(notes);
    ASSERT_EQ(plans.size(), 1u);
    EXPECT_EQ(step.AddSql(plans[0]),
              "alter table \"S\".\"Orders\" add constraint \"FK_Orders_CustomersOrders\" foreign key "
              "(\"Customer\") "
              "references \"S\".\"Customers\" (\"ID\") on delete cascade");
    EXPECT_EQ(step.Run().Lines, std::vector<std::string>{"Foreign key FK_Orders_CustomersOrders of table "
                                                         "\"S\".\"Orders\" is added again."});
    EXPECT_EQ(Rows("select CONSTNAME, DELETERULE from SYSCAT.REFERENCES where TABSCHEMA = 'S' order by 1"),
              (std::vector<std::string>{"CC|A", "FK_Orders_CustomersOrders|C"}));
}
