#include "DB2ProviderTestSupport.h"

#include "platform/db2cli/UDB2CliColumnArrays.h"
#include "platform/db2cli/UDB2CliStatement.h"
#include "platform/os/UTextUtil.h"

namespace {

using F = TFieldType;

const char* const CreateAllTypes =
    "create table ALLTYPES (ID integer not null primary key, SI smallint, BI bigint, DBL double, "
    "DEC decimal(12,3), VC varchar(40), VG vargraphic(40), CH char(5), D date, TM time, TS timestamp, "
    "VB varchar(16) for bit data, CL clob(1M), BL blob(1M), DT timestamp)";

const char* const InsertAllTypes =
    "insert into ALLTYPES values (:id, :si, :bi, :dbl, :dec, :vc, :vg, :ch, :d, :tm, :ts, :vb, :cl, :bl, "
    "TIMESTAMP_FORMAT(:dt, 'YYYY-MM-DD HH24:MI:SS'))";

// One column of ALLTYPES: how the writer binds it, and what reading it back gives.
struct TTypeCase {
    const char* Param;
    F BindType;
    std::function<void(TUniParam&)> Set;
    const char* Column;
    F ReadType;
    std::string Text;
};

std::vector<TTypeCase> TypeCases() {
    return {
        {"si", F::ftSmallint, [](TUniParam& p) { p.SetAsInteger(-32768); }, "SI", F::ftSmallint, "-32768"},
        {"bi", F::ftLargeint, [](TUniParam& p) { p.SetAsInteger(9007199254740993); }, "BI", F::ftLargeint,
         "9007199254740993"},
        {"dbl", F::ftFloat, [](TUniParam& p) { p.SetAsFloat(-1.5e300); }, "DBL", F::ftFloat, "-1.5e+300"},
        {"dec", F::ftFMTBcd, [](TUniParam& p) { p.SetAsDecimal("-123456789.125"); }, "DEC", F::ftFMTBcd,
         "-123456789.125"},
        {"vc", F::ftString, [](TUniParam& p) { p.SetAsString("O'Brien; \"q\" :x"); }, "VC", F::ftString,
         "O'Brien; \"q\" :x"},
        {"vg", F::ftWideString, [](TUniParam& p) { p.SetAsWideString("Grüße 東京 😀"); }, "VG",
         F::ftWideString, "Grüße 東京 😀"},
        {"ch", F::ftString, [](TUniParam& p) { p.SetAsString("ab"); }, "CH", F::ftString, "ab   "},
        {"d", F::ftDate,
         [](TUniParam& p) {
             p.SetAsDateTime({2024, 2, 29});
         },
         "D", F::ftDate, "2024-02-29"},
        {"tm", F::ftTime,
         [](TUniParam& p) {
             p.SetAsDateTime({0, 0, 0, 23, 59, 58});
         },
         "TM", F::ftTime, "23:59:58"},
        {"ts", F::ftDateTime,
         [](TUniParam& p) {
             p.SetAsDateTime({1899, 12, 30, 1, 2, 3, 123456000});
         },
         "TS", F::ftDateTime, "1899-12-30 01:02:03"},
        {"vb", F::ftVarBytes, [](TUniParam& p) { p.SetAsBytes(std::string("\x00\xff\x10", 3)); }, "VB",
         F::ftVarBytes, std::string("\x00\xff\x10", 3)},
        {"cl", F::ftMemo, [](TUniParam& p) { p.SetAsString("memo text"); }, "CL", F::ftMemo, "memo text"},
        {"bl", F::ftBlob, [](TUniParam& p) { p.SetAsBytes(std::string("\x01\x00\x02", 3)); }, "BL", F::ftBlob,
         std::string("\x01\x00\x02", 3)},
        {"dt", F::ftDateTime, [](TUniParam& p) { p.SetAsString("2026-12-31 23:59:58"); }, "DT", F::ftDateTime,
         "2026-12-31 23:59:58"},
    };
}

// ALLTYPES made on the connection; the query that made it, with its INSERT prepared.
std::unique_ptr<TUniQuery> CreateTypeTable(TUniConnection& connection) {
    auto query = std::make_unique<TUniQuery>(&connection);
    query->SetSQL(CreateAllTypes);
    query->Execute();
    query->SetSQL(InsertAllTypes);
    query->Prepare();
    return query;
}

// Sets the insert's parameters to the row `id`: every value, or only NULLs typed as the writer types them.
void SetTypeRow(TUniQuery& insert, int id, bool nulls) {
    insert.ParamByName("id").SetAsInteger(id);
    for (const auto& c : TypeCases()) {
        TUniParam& p = insert.ParamByName(c.Param);
        p.DataType = c.BindType;
        if (nulls)
            p.Clear();
        else
            c.Set(p);
    }
}

// ALLTYPES holds rows 1 to 3: rows 1 and 3 every value, row 2 only NULLs; each column reads back as
// its type.
void ExpectTypeRows(TUniConnection& connection) {
    TUniQuery select(&connection);
    select.SetSQL("select * from ALLTYPES order by ID");
    select.Open();
    for (int id = 1; id <= 3; ++id) {
        ASSERT_FALSE(select.Eof());
        EXPECT_EQ(select.FieldByName("ID").AsInteger(), id);
        for (const auto& c : TypeCases()) {
            TUniField& field = select.FieldByName(c.Column);
            EXPECT_EQ(field.DataType(), c.ReadType) << c.Column;
            if (id == 2) {
                EXPECT_TRUE(field.IsNull()) << c.Column;
            } else {
                EXPECT_EQ(field.AsString(), c.Text) << c.Column << " row " << id;
            }
        }
        if (id != 2) {
            EXPECT_EQ(select.FieldByName("TS").AsDateTime().Fraction, 123456000);
        }
        select.Next();
    }
    EXPECT_TRUE(select.Eof());
}

TEST_F(DB2ProviderTest, PreparedInsertOfEveryTypeAndNullsReadsBack) {
    auto connection = Connect();
    auto insert = CreateTypeTable(*connection);
    for (int id = 1; id <= 3; ++id) {
        SetTypeRow(*insert, id, id == 2);
        insert->Execute();
        EXPECT_EQ(insert->RowsAffected(), 1);
    }
    ExpectTypeRows(*connection);
}

// The same values sent as arrays, one execution for four rows: the third repeats the first's key and
// is refused alone, with DB2's message; the others read back as the rows sent one by one.
TEST_F(DB2ProviderTest, RowsSentAsArraysOfEveryTypeReadBackAndARefusedRowStandsAlone) {
    auto connection = Connect();
    auto insert = CreateTypeTable(*connection);
    const int ids[] = {1, 2, 1, 3};
    std::vector<std::vector<TUniParam>> rows;
    for (int id : ids) {
        SetTypeRow(*insert, id, id == 2);
        rows.push_back(insert->Params());
    }
    const auto results = insert->ExecuteRows(rows);
    ASSERT_EQ(results.size(), 4u);
    EXPECT_FALSE(results[0] || results[1] || results[3]);
    ASSERT_TRUE(results[2]);
    EXPECT_EQ(results[2]->SqlState, "23505");
    EXPECT_EQ(std::string(results[2]->what()).find("SQL0803N"), 0u) << results[2]->what();
    EXPECT_EQ(insert->RowsAffected(), 3);
    ExpectTypeRows(*connection);
}

// Columns of bounded width come a block of rows per fetch into bound arrays: every type and NULL
// read so are as read one row per fetch.
TEST_F(DB2ProviderTest, BlockFetchReadsEveryBoundedTypeAsRowByRow) {
    auto connection = Connect();
    auto insert = CreateTypeTable(*connection);
    for (int id = 1; id <= 5; ++id) {
        SetTypeRow(*insert, id, id % 2 == 0);
        insert->Execute();
    }
    const auto read = [&](int fetchRows) {
        TUniQuery select(connection.get());
        select.FetchRows = fetchRows;
        select.SetSQL("select ID, SI, BI, DBL, DEC, VC, VG, CH, D, TM, TS, VB, DT from ALLTYPES order by ID");
        std::vector<std::string> rows;
        for (select.Open(); !select.Eof(); select.Next()) {
            std::string row;
            for (int i = 0; i < select.FieldCount(); ++i)
                row += (select.Fields(i).IsNull() ? "<NULL>" : select.Fields(i).AsString()) + "|";
            rows.push_back(row + std::to_string(select.FieldByName("TS").AsDateTime().Fraction));
        }
        return rows;
    };
    const std::vector<std::string> oneByOne = read(1);
    ASSERT_EQ(oneByOne.size(), 5u);
    EXPECT_NE(oneByOne[0].find("|O'Brien; \"q\" :x|Grüße 東京 😀|ab   |2024-02-29|"), std::string::npos)
        << oneByOne[0];
    for (int fetchRows : {2, 50}) EXPECT_EQ(read(fetchRows), oneByOne) << fetchRows;
}

// Arrays take columns of bounded width only; large objects and very wide text go row by row.
TEST_F(DB2ProviderTest, ColumnArraysTakeBoundedColumnsOnly) {
    using R = TDB2CliRead;
    struct TCase {
        std::vector<R> Reads;
        std::vector<SQLULEN> Sizes;
        bool Usable;
    } cases[] = {
        {{R::Integer, R::Double, R::Timestamp, R::Decimal, R::Text, R::WideText, R::Bytes},
         {0, 0, 26, 31, 40, 40, 16},
         true},
        {{R::Integer, R::Text}, {0, 32672}, false},
        {{R::Bytes}, {1048576}, false},
        {{R::Text}, {0}, false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TDB2CliColumnArrays(c.Reads, c.Sizes).Usable(), c.Usable) << c.Reads.size();
}

// Exact arithmetic on DECIMAL columns, and CASE and COALESCE over them, read as decimal fields with the
// precision and scale DB2 gives them.
TEST_F(DB2ProviderTest, DecimalExpressionsReadAsDecimalFields) {
    auto connection = Connect();
    Exec(*connection, "create table DX (A decimal(7,2), B decimal(5,3), S smallint)");
    Exec(*connection, "insert into DX values (1.5, 2.25, 3)");
    TUniQuery select(connection.get());
    // CASE and COALESCE over a SMALLINT and a DECIMAL(p,s) are DECIMAL(s+max(p-s,5),s).
    select.SetSQL("select A + B, A * S, A / B, coalesce(S, A), case when S > 0 then S else B end from DX");
    select.Open();
    struct TExpect {
        int Precision, Scale;
        const char* Text;
    } expected[] = {{9, 3, "3.750"},
                    {12, 2, "4.50"},
                    {31, 23, "0.66666666666666666666666"},
                    {7, 2, "3.00"},
                    {8, 3, "3.000"}};
    for (int i = 0; i < 5; ++i) {
        TUniField& field = select.Fields(i);
        EXPECT_EQ(field.DataType(), F::ftFMTBcd) << i;
        EXPECT_EQ(field.Precision(), expected[i].Precision) << i;
        EXPECT_EQ(field.Scale(), expected[i].Scale) << i;
        EXPECT_EQ(field.AsString(), expected[i].Text) << i;
    }
}

// Access's Date/Time Extended values (100 ns steps, years from 1) keep every digit in TIMESTAMP(9).
TEST_F(DB2ProviderTest, NanosecondTimestampsKeepEveryDigit) {
    auto connection = Connect();
    Exec(*connection, "create table T9 (ID integer, TS timestamp(9))");
    TUniQuery insert(connection.get());
    insert.SetSQL("insert into T9 values (:id, :ts)");
    const TDalDateTime values[] = {
        {1, 1, 1, 0, 0, 0, 0}, {100, 6, 14, 12, 45, 0, 123456700}, {9999, 12, 31, 23, 59, 59, 999999900}};
    for (int id = 0; id < 3; ++id) {
        insert.ParamByName("id").SetAsInteger(id);
        insert.ParamByName("ts").DataType = F::ftTimeStamp;
        insert.ParamByName("ts").SetAsDateTime(values[id]);
        insert.Execute();
    }
    TUniQuery select(connection.get());
    select.SetSQL("select TS from T9 order by ID");
    select.Open();
    for (const TDalDateTime& value : values) {
        ASSERT_FALSE(select.Eof());
        EXPECT_EQ(select.Fields(0).AsDateTime(), value) << DalTimeStampText(value);
        select.Next();
    }
}

TEST_F(DB2ProviderTest, NumbersBoundAsTextAreConvertedAndRangeChecked) {
    auto connection = Connect();
    Exec(*connection, "create table N (I integer, B bigint, D decimal(9,2))");
    TUniQuery insert(connection.get());
    insert.SetSQL("insert into N values (:i, :b, :d)");
    auto set = [&](const std::string& i, const std::string& b, const std::string& d) {
        insert.ParamByName("i").DataType = F::ftInteger;
        insert.ParamByName("i").SetAsString(i);
        insert.ParamByName("b").DataType = F::ftLargeint;
        insert.ParamByName("b").SetAsString(b);
        insert.ParamByName("d").DataType = F::ftBCD;
        insert.ParamByName("d").SetAsString(d);
    };
    set("123", "12345678901", "1234567.25");
    insert.Execute();
    EXPECT_EQ(Scalar(*connection, "select B from N"), "12345678901");
    EXPECT_EQ(Scalar(*connection, "select D from N"), "1234567.25");

    set("12345678901", "1", "1");  // eleven digits do not fit an INTEGER column
    EXPECT_THROW(insert.Execute(), EUniError);
    EXPECT_EQ(Scalar(*connection, "select count(*) from N"), "1");
}

TEST_F(DB2ProviderTest, UpdateWithoutMatchingRowIsZeroRowsAndNameUsedTwiceBindsTwice) {
    auto connection = Connect();
    Exec(*connection, "create table T (ID integer, V integer)");
    Exec(*connection, "insert into T values (1, 0), (2, 0), (3, 0)");

    TUniQuery update(connection.get());
    update.SetSQL("update T set V = :n where ID = :n or ID = :other");
    update.Prepare();
    update.ParamByName("n").SetAsInteger(2);
    update.ParamByName("other").SetAsInteger(3);
    update.Execute();
    EXPECT_EQ(update.RowsAffected(), 2);
    EXPECT_EQ(Scalar(*connection, "select sum(V) from T"), "4");

    update.ParamByName("n").SetAsInteger(99);
    update.ParamByName("other").SetAsInteger(98);
    EXPECT_NO_THROW(update.Execute());
    EXPECT_EQ(update.RowsAffected(), 0);
    EXPECT_EQ(Exec(*connection, "delete from T where ID > 100"), 0);
}

TEST_F(DB2ProviderTest, PreparedMergeInsertsThenUpdates) {
    auto connection = Connect();
    Exec(*connection, "create schema S");
    Exec(*connection, "create table S.T (ID integer not null primary key, NAME varchar(20))");
    TUniQuery merge(connection.get());
    merge.SetSQL(
        "MERGE INTO \"S\".\"T\" AS tab\r\nUSING (VALUES\r\n\t(:p_ID_0,:p_NAME_0)\r\n) AS merge "
        "(\"ID\",\"NAME\")\r\n"
        "ON tab.\"ID\" = merge.\"ID\"\r\nWHEN MATCHED THEN\r\n\tUPDATE SET "
        "tab.\"ID\"=merge.\"ID\",tab.\"NAME\"=merge.\"NAME\"\r\n"
        "WHEN NOT MATCHED THEN\r\n\tINSERT (\"ID\",\"NAME\")\r\n\tVALUES (merge.\"ID\",merge.\"NAME\")");
    merge.Prepare();
    const std::pair<int, const char*> rows[] = {{1, "first"}, {2, "second"}, {1, "changed"}};
    for (const auto& [id, name] : rows) {
        merge.ParamByName("p_ID_0").DataType = F::ftInteger;
        merge.ParamByName("p_ID_0").SetAsInteger(id);
        merge.ParamByName("p_NAME_0").SetAsString(name);
        merge.Execute();
        EXPECT_EQ(merge.RowsAffected(), 1);
    }
    EXPECT_EQ(Scalar(*connection, "select count(*) from S.T"), "2");
    EXPECT_EQ(Scalar(*connection, "select NAME from S.T where ID = 1"), "changed");
}

class DB2LongValueTest : public DB2ProviderTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DB2LongValueTest, LongClobAndBlobValuesRoundTrip) {
    auto connection = Connect("", TestPassword, GetParam());
    Exec(*connection, "create table L (ID integer, C clob(2M), B blob(2M))");
    // Multi-byte characters across every chunk boundary, and every byte value.
    std::string text;
    while (text.size() < 300000) text += "abc ä € 😀 " + std::to_string(text.size()) + "\n";
    std::string bytes;
    for (int i = 0; i < 100000; ++i) bytes += static_cast<char>((i * 7) & 0xFF);

    TUniQuery insert(connection.get());
    insert.SetSQL("insert into L values (:id, :c, :b)");
    insert.ParamByName("id").SetAsInteger(1);
    insert.ParamByName("c").DataType = SameText(GetParam(), "True") ? F::ftWideMemo : F::ftMemo;
    insert.ParamByName("c").SetAsString(text);
    insert.ParamByName("b").DataType = F::ftBlob;
    insert.ParamByName("b").SetAsBytes(bytes);
    insert.Execute();

    TUniQuery select(connection.get());
    select.SetSQL("select C, B, length(B) from L");
    select.Open();
    EXPECT_TRUE(select.Fields(0).AsString() == text) << "clob differs";
    EXPECT_TRUE(select.Fields(1).AsBytes() == bytes) << "blob differs";
    EXPECT_EQ(select.Fields(2).AsInteger(), 100000);
}

INSTANTIATE_TEST_SUITE_P(UseUnicode, DB2LongValueTest, ::testing::Values("False", "True"));

TEST_F(DB2ProviderTest, UseUnicodeReadsCharacterColumnsAsWideText) {
    auto plain = Connect();
    Exec(*plain, "create table W (C varchar(20))");
    Exec(*plain, "insert into W values ('Grüße')");
    auto unicode = Connect("", TestPassword, "True");
    TUniQuery select(unicode.get());
    select.SetSQL("select C from W");
    select.Open();
    EXPECT_EQ(select.Fields(0).DataType(), F::ftWideString);
    EXPECT_EQ(select.Fields(0).AsString(), "Grüße");
}

TEST_F(DB2ProviderTest, ForwardOnlyFetchInBlocksWithRecordCount) {
    auto connection = Connect();
    Exec(*connection, "create table R (X integer)");
    TUniQuery insert(connection.get());
    insert.SetSQL("insert into R values (:x)");
    insert.Prepare();
    connection->StartTransaction();
    for (int i = 1; i <= 120; ++i) {
        insert.ParamByName("x").SetAsInteger(i);
        insert.Execute();
    }
    connection->Commit();

    TUniQuery select(connection.get());
    select.FetchRows = 50;
    select.QueryRecCount = true;
    select.SetSQL("select X from R where X > :m order by X");
    select.ParamByName("m").SetAsInteger(20);
    select.Open();
    EXPECT_EQ(select.RecordCount(), 100);
    int64_t sum = 0, rows = 0;
    for (; !select.Eof(); select.Next(), ++rows) sum += select.Fields(0).AsInteger();
    EXPECT_EQ(rows, 100);
    EXPECT_EQ(sum, (21 + 120) * 100 / 2);
}

}  // namespace
