#include "DB2ProviderTestSupport.h"

#include "platform/dal/UUniMetaData.h"

namespace {

// Rows of a metadata kind as "FIELD=value|FIELD=value" texts of the fields asked for.
std::vector<std::string> MetaRows(TUniConnection& connection, const std::string& kind,
                                  const TDalOptions& restrictions, const std::vector<std::string>& fields) {
    TUniMetaData meta(&connection);
    meta.MetaDataKind = kind;
    meta.Restrictions = restrictions;
    meta.Open();
    std::vector<std::string> rows;
    for (; !meta.Eof(); meta.Next()) {
        std::string row;
        for (const auto& f : fields)
            row += (row.empty() ? "" : "|") + f + "=" + meta.FieldByName(f).AsString();
        rows.push_back(row);
    }
    return rows;
}

class DB2MetaDataTest : public DB2ProviderTest {
  protected:
    void SetUp() override {
        DB2ProviderTest::SetUp();
        Connection = Connect();
        Schema = Scalar(*Connection, "values current schema");
        for (const char* sql :
             {"create table MG_A_B (ID integer not null, CODE varchar(10) not null, NAME varchar(50) default "
              "'x', "
              "AMOUNT decimal(10,2), primary key (ID))",
              "create table MG_AXB (Z integer)", "create unique index IX_CODE on MG_A_B (CODE)",
              "create index IX_COMP on MG_A_B (NAME, AMOUNT desc)",
              "create view MG_V as select ID from MG_A_B"})
            Exec(*Connection, sql);
    }
    // Restrictions as the dictionary hands them over: quoted names.
    TDalOptions Quoted(const std::string& table) {
        return {{"TABLE_SCHEMA", "\"" + Schema + "\""}, {"TABLE_NAME", "\"" + table + "\""}};
    }
    TDalOptions Plain(const std::string& table) { return {{"TABLE_SCHEMA", Schema}, {"TABLE_NAME", table}}; }

    std::unique_ptr<TUniConnection> Connection;
    std::string Schema;
};

TEST_F(DB2MetaDataTest, TablesAndViewsByType) {
    TDalOptions tables = {
        {"TABLE_CATALOG", "TESTDB"}, {"TABLE_SCHEMA", "\"" + Schema + "\""}, {"TABLE_TYPE", "TABLE"}};
    EXPECT_EQ(MetaRows(*Connection, "Tables", tables, {"TABLE_NAME"}),
              (std::vector<std::string>{"TABLE_NAME=MG_AXB", "TABLE_NAME=MG_A_B"}));
    tables["TABLE_TYPE"] = "VIEW";
    EXPECT_EQ(MetaRows(*Connection, "Tables", tables, {"TABLE_NAME", "TABLE_SCHEMA"}),
              (std::vector<std::string>{"TABLE_NAME=MG_V|TABLE_SCHEMA=" + Schema}));
}

TEST_F(DB2MetaDataTest, ColumnsOfExactlyTheNamedTable) {
    // "_" in the name must not match MG_AXB as a pattern would.
    EXPECT_EQ(
        MetaRows(*Connection, "Columns", Quoted("MG_A_B"),
                 {"COLUMN_NAME", "COLUMN_POSITION", "DATA_TYPE", "DATA_LENGTH", "DATA_PRECISION",
                  "DATA_SCALE", "NULLABLE", "DEFAULT_VALUE"}),
        (std::vector<std::string>{
            "COLUMN_NAME=ID|COLUMN_POSITION=1|DATA_TYPE=INTEGER|DATA_LENGTH=|DATA_PRECISION=10|DATA_SCALE=0|"
            "NULLABLE=0|DEFAULT_VALUE=",
            "COLUMN_NAME=CODE|COLUMN_POSITION=2|DATA_TYPE=VARCHAR|DATA_LENGTH=10|DATA_PRECISION=|DATA_SCALE=|"
            "NULLABLE=0|DEFAULT_VALUE=",
            "COLUMN_NAME=NAME|COLUMN_POSITION=3|DATA_TYPE=VARCHAR|DATA_LENGTH=50|DATA_PRECISION=|DATA_SCALE=|"
            "NULLABLE=1|DEFAULT_VALUE='x'",
            "COLUMN_NAME=AMOUNT|COLUMN_POSITION=4|DATA_TYPE=DECIMAL|DATA_LENGTH=|DATA_PRECISION=10|DATA_"
            "SCALE=2|"
            "NULLABLE=1|DEFAULT_VALUE="}));
}

TEST_F(DB2MetaDataTest, IndexesWithCompositeColumnsInOrder) {
    auto indexes = MetaRows(*Connection, "Indexes", Quoted("MG_A_B"), {"INDEX_NAME", "UNIQUE"});
    EXPECT_NE(std::find(indexes.begin(), indexes.end(), "INDEX_NAME=IX_CODE|UNIQUE=1"), indexes.end());
    EXPECT_NE(std::find(indexes.begin(), indexes.end(), "INDEX_NAME=IX_COMP|UNIQUE=0"), indexes.end());
    EXPECT_EQ(indexes.size(), 3u) << "the primary key's index is listed too";

    TDalOptions comp = Plain("MG_A_B");
    comp["INDEX_NAME"] = "IX_COMP";
    EXPECT_EQ(MetaRows(*Connection, "IndexColumns", comp,
                       {"INDEX_NAME", "COLUMN_NAME", "COLUMN_POSITION", "SORT_ORDER"}),
              (std::vector<std::string>{
                  "INDEX_NAME=IX_COMP|COLUMN_NAME=NAME|COLUMN_POSITION=1|SORT_ORDER=ASC",
                  "INDEX_NAME=IX_COMP|COLUMN_NAME=AMOUNT|COLUMN_POSITION=2|SORT_ORDER=DESC"}));
}

TEST_F(DB2MetaDataTest, SpecialColumnsAreTheKey) {
    EXPECT_EQ(MetaRows(*Connection, "SpecialColumns", Plain("MG_A_B"), {"COLUMN_NAME", "COLUMN_POSITION"}),
              (std::vector<std::string>{"COLUMN_NAME=ID|COLUMN_POSITION=1"}));
    EXPECT_TRUE(MetaRows(*Connection, "SpecialColumns", Plain("MG_AXB"), {"COLUMN_NAME"}).empty());
}

TEST_F(DB2MetaDataTest, UnknownKindFails) {
    EXPECT_THROW(MetaRows(*Connection, "Procedures", {}, {}), EUniError);
}

}  // namespace
