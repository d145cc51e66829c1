// Writing Access files through the data access layer: DDL, DML with parameters and Jet
// expressions, transactions, new files, and what other readers see afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "AccessReaders.h"
#include "DalTestSupport.h"
#include "platform/dal/UUniMetaData.h"
#include "platform/dal/UUniScript.h"

using Rows = std::vector<std::string>;
using enum TFieldType;

class AccessWrite : public ::testing::Test {
  protected:
    // Runs before every test, so ProviderName "Access" resolves for each connection.
    void SetUp() override { RegisterAccessProvider(); }

    void Connect(TUniConnection& c, const std::string& file, const std::string& password = "") {
        c.ProviderName = "Access";
        c.Database = Dir.File(file);
        c.Password = password;
        // CreateIfMissing makes Connect create an empty file when none exists; the path is always
        // inside this test's temporary directory.
        c.SpecificOptions["CreateIfMissing"] = "True";
        c.Connect();
    }

    int64_t Exec(const std::string& sql) {
        TUniQuery q(&Conn);
        q.SetSQL(sql);
        q.Execute();
        // Returns the affected row count, which tests use to check how many rows an UPDATE, DELETE
        // or INSERT ... SELECT touched.
        return q.RowsAffected();
    }

    std::string Count(const std::string& table) {
        // The table name is bracketed; QueryRows yields one string per row and the count is the
        // single row 0.
        return QueryRows(Conn, "select count(*) from [" + table + "]").at(0);
    }

    // Runs sql, which must fail with a message holding `part`.
    void ExpectFailure(const std::string& sql, const std::string& part) {
        try {
            Exec(sql);
            // Reached only when Exec did not throw; only EUniError is caught, so any other
            // exception type also fails the test.
            ADD_FAILURE() << "no error: " << sql;
        } catch (const EUniError& e) {
            EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << sql << ": " << e.what();
        }
    }

    // Dir is declared before Conn, so Conn is destroyed first and the connection closes before the
    // directory and its files go away.
    TTempDir Dir;
    TUniConnection Conn;
};

TEST_F(AccessWrite, MissingFileBecomesAnEmptyDatabaseAndAnExistingOneIsKept) {
    // The extension picks the format: .mdb gives Jet4 and .accdb gives ACE12, as ServerVersion
    // reports.
    for (const auto& [file, version] : {std::pair{"new.mdb", "Jet4"}, std::pair{"new.accdb", "ACE12"}}) {
        TUniConnection c;
        Connect(c, file);
        EXPECT_EQ(c.ServerVersion(), version);
        TUniMetaData tables(&c);
        tables.MetaDataKind = "Tables";
        tables.Open();
        // A freshly created file has no tables.
        EXPECT_TRUE(tables.Eof()) << file;
        TUniQuery q(&c);
        q.SetSQL("create table [T] ([A] long)");
        q.Execute();
        q.SetSQL("insert into [T] values (7)");
        q.Execute();
        // Reconnecting proves the row reached the file, not only the open connection.
        c.Disconnect();
        Connect(c, file);
        EXPECT_EQ(QueryRows(c, "select [A] from [T]"), Rows{"7"}) << file;
    }
    // Only on request, only Access file names, and only in a folder that exists.
    for (const auto& [path, create] :
         {std::pair{Dir.File("asked.mdb"), "False"}, std::pair{Dir.File("new.txt"), "True"},
          std::pair{Dir.File("no/such.mdb"), "True"}}) {
        TUniConnection c;
        c.ProviderName = "Access";
        c.Database = path;
        c.SpecificOptions["CreateIfMissing"] = create;
        // Each path must fail and leave no file behind: creation not asked for, a name that is not
        // an Access file, and a folder that does not exist.
        EXPECT_THROW(c.Connect(), EUniError) << path;
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

// A new file gets a database password from the NewPassword option only, never from the password the
// connection logs on with.
TEST_F(AccessWrite, NewFileWithPasswordOpensOnlyWithIt) {
    for (const char* file : {"plain.mdb", "plain.accdb"}) {
        {
            TUniConnection c;
            // The logon password alone leaves the new file unlocked, so the connection right after
            // opens it with no password.
            Connect(c, file, "LogonOnly-1");
            TUniQuery q(&c);
            q.SetSQL("create table [T] ([A] long)");
            q.Execute();
        }
        TUniConnection c;
        Connect(c, file);
        EXPECT_EQ(QueryRows(c, "select count(*) from [T]"), Rows{"0"}) << file;
    }
    for (const char* file : {"secret.mdb", "secret.accdb"}) {
        {
            TUniConnection c;
            // NewPassword is set before Connect, since the file is created during Connect.
            c.SpecificOptions["NewPassword"] = "Geheim1";
            Connect(c, file, "LogonOnly-1");
            TUniQuery q(&c);
            q.SetSQL("create table [T] ([A] text(5))");
            q.Execute();
            q.SetSQL("insert into [T] values ('x')");
            q.Execute();
        }
        // The empty password, a different case and a longer word are all refused, so the match is
        // exact and case-sensitive.
        for (const char* wrong : {"", "geheim1", "Geheim12"}) {
            TUniConnection c;
            c.ProviderName = "Access";
            c.Database = Dir.File(file);
            c.Password = wrong;
            EXPECT_THROW(c.Connect(), EUniError) << file << " " << wrong;
        }
        TUniConnection c;
        Connect(c, file, "Geheim1");
        TUniQuery q(&c);
        q.SetSQL("insert into [T] values ('y')");
        q.Execute();
        EXPECT_EQ(QueryRows(c, "select [A] from [T] order by [A]"), (Rows{"x", "y"}));
    }
}

// One column of every type: the declaration, a value at its limit and how it reads back.
struct TTypeCase {
    // Text placed after the column name in CREATE TABLE.
    const char* Decl;
    // Fills the parameter of this column with its value at the type's limit.
    std::function<void(TUniParam&)> Set;
    // What the first row must read back as, or nullptr when the value is too long for this form
    // and is compared separately below.
    const char* Text;
};

TEST_F(AccessWrite, EveryTypeRoundTripsWithLimitsAndNulls) {
    Connect(Conn, "types.accdb");
    std::string blob(100000, '\0');
    // i * 7 wrapped to a byte runs through all 256 byte values, zeros included, since 7 and 256
    // share no factor; any text conversion of the blob would change it.
    for (size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<char>(i * 7);
    // 30000 ASCII characters followed by multi-byte UTF-8 characters, so the end of a long memo is
    // checked for encoding.
    const std::string memo = std::string(30000, 'x') + "€ü";
    const TTypeCase cases[] = {
        {"TEXT(10)", [](TUniParam& p) { p.SetAsWideString("Grüße €1👍"); }, "Grüße €1👍"},
        {"VARCHAR(3)", [](TUniParam& p) { p.SetAsString("abc"); }, "abc"},
        {"MEMO", [&](TUniParam& p) { p.SetAsString(memo); }, nullptr},
        {"BYTE", [](TUniParam& p) { p.SetAsInteger(255); }, "255"},
        {"SMALLINT", [](TUniParam& p) { p.SetAsInteger(-32768); }, "-32768"},
        {"LONG", [](TUniParam& p) { p.SetAsInteger(2147483647); }, "2147483647"},
        {"INT", [](TUniParam& p) { p.SetAsInteger(-2147483647 - 1); }, "-2147483648"},
        {"SINGLE", [](TUniParam& p) { p.SetAsFloat(1.5); }, "1.5"},
        {"DOUBLE", [](TUniParam& p) { p.SetAsFloat(-1.25e300); }, "-1.25e+300"},
        {"CURRENCY", [](TUniParam& p) { p.SetAsDecimal("-922337203685477.5808"); }, "-922337203685477.5808"},
        {"DECIMAL(28,4)", [](TUniParam& p) { p.SetAsDecimal("123456789012345678901234.5678"); },
         "123456789012345678901234.5678"},
        {"NUMERIC(5,2)", [](TUniParam& p) { p.SetAsDecimal("-999.99"); }, "-999.99"},
        {"DATETIME",
         [](TUniParam& p) {
             // The last second of the latest date an Access date can hold.
             p.SetAsDateTime({9999, 12, 31, 23, 59, 59});
         },
         "9999-12-31 23:59:59"},
        {"DATE",
         [](TUniParam& p) {
             // A date before day 0, stored as a negative day number.
             p.SetAsDateTime({1899, 12, 29, 6, 0, 0});
         },
         "1899-12-29 06:00:00"},
        {"YESNO",
         [](TUniParam& p) {
             // The type is set to ftBoolean so that the integer 1 is bound as a Yes/No value.
             p.DataType = ftBoolean;
             p.SetAsInteger(1);
         },
         "True"},
        {"OLEOBJECT", [&](TUniParam& p) { p.SetAsBytes(blob); }, nullptr},
        {"BINARY(4)", [](TUniParam& p) { p.SetAsBytes(std::string("\0\xff\x01\x02", 4)); }, "00FF0102"},
        {"GUID", [](TUniParam& p) { p.SetAsString("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"); },
         "{6F9619FF-8B86-D011-B42D-00C04FC964FF}"},
    };
    // One pass builds the CREATE column list, the INSERT column names and the markers :p0, :p1 and
    // so on, so column Ci, its name and parameter pi share index i; the counter Id comes first.
    std::string create = "create table [All] ([Id] COUNTER PRIMARY KEY", names, markers;
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string name = "[C" + std::to_string(i) + "]";
        create += ", " + name + " " + cases[i].Decl;
        names += (i ? ", " : "") + name;
        markers += (i ? ", :p" : ":p") + std::to_string(i);
    }
    Exec(create + ")");
    TUniQuery insert(&Conn);
    insert.SetSQL("insert into [All] (" + names + ") values (" + markers + ")");
    // Parameter pi receives case i's value.
    for (size_t i = 0; i < std::size(cases); ++i) cases[i].Set(insert.ParamByName("p" + std::to_string(i)));
    insert.Execute();
    EXPECT_EQ(insert.RowsAffected(), 1);
    // Clearing every parameter and executing again inserts a second row of NULLs; the counter
    // gives it Id 2.
    for (auto& p : insert.Params()) p.Clear();
    insert.Execute();

    TUniQuery read(&Conn);
    read.SetSQL("select * from [All] order by [Id]");
    read.Open();
    // One field for the counter Id plus one per case.
    ASSERT_EQ(read.FieldCount(), static_cast<int>(std::size(cases)) + 1);
    EXPECT_EQ(read.Fields(0).AsString(), "1");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TUniField& f = read.Fields(static_cast<int>(i) + 1);
        // A bytes value with an expected text is compared as hex, so BINARY(4) gives "00FF0102";
        // all other values go through AsString.
        std::string got = f.Value().Kind == TDalValueKind::Bytes && cases[i].Text ? BytesToHex(f.Value().Data)
                                                                                  : f.AsString();
        if (cases[i].Text) {
            EXPECT_EQ(got, cases[i].Text) << cases[i].Decl;
        }
    }
    // Field 3 is C2, the MEMO column, compared in full.
    EXPECT_EQ(read.Fields(3).AsString(), memo);
    // Field 16 is C15, the OLEOBJECT column, compared byte for byte.
    EXPECT_EQ(read.Fields(16).Value().Data, blob);
    read.Next();
    EXPECT_EQ(read.Fields(0).AsString(), "2");
    for (size_t i = 0; i < std::size(cases); ++i) {
        // A YESNO column has no NULL: it reads False.
        if (std::string(cases[i].Decl) == "YESNO")
            EXPECT_EQ(read.Fields(static_cast<int>(i) + 1).AsString(), "False");
        else
            EXPECT_TRUE(read.Fields(static_cast<int>(i) + 1).IsNull()) << cases[i].Decl;
    }
}

TEST_F(AccessWrite, CreateTableMapsTypeNamesSizesAndConstraints) {
    Connect(Conn, "ddl.accdb");
    // The expected rows below show the mapping: char(7) reads as varchar, int as integer, money as
    // currency of precision 19 and scale 4, float as double, longtext as longchar, tinyint as
    // byte, while Id and A become NOT NULL through the primary key.
    Exec(
        "CREATE TABLE [M] ([Id] counter, [A] varchar(3) not null, [B] char(7) default 'x', [C] int default 5,"
        " [D] money, [E] numeric(9,2), [F] bit, [G] longbinary, [H] binary(6), [I] guid, [J] real, [K] float,"
        " [L] longtext, [N] date, [O] tinyint, [P] smallint unique, constraint [PK] primary key ([Id], "
        "[A]));");
    // WITH IGNORE NULL is accepted on an index whose columns have mixed directions.
    Exec("create index [ByJ] on [M] ([J] desc, [K] asc) with ignore null");
    TUniMetaData meta(&Conn);
    meta.MetaDataKind = "Columns";
    meta.Restrictions["TABLE_NAME"] = "M";
    meta.Open();
    // RowsOf joins every field of a row; each starts with an empty schema, then table, column name
    // and 1-based position.
    EXPECT_EQ(RowsOf(meta), (Rows{"|M|Id|1|counter||||0|", "|M|A|2|varchar|3|||0|",
                                  "|M|B|3|varchar|7|||1|'x'", "|M|C|4|integer||||1|5",
                                  "|M|D|5|currency||19|4|1|", "|M|E|6|numeric||9|2|1|", "|M|F|7|bit||||0|",
                                  "|M|G|8|longbinary||||1|", "|M|H|9|binary|6|||1|", "|M|I|10|guid|38|||1|",
                                  "|M|J|11|real||||1|", "|M|K|12|double||||1|", "|M|L|13|longchar||||1|",
                                  "|M|N|14|datetime||||1|", "|M|O|15|byte||||1|", "|M|P|16|smallint||||1|"}));
    meta.Close();
    meta.MetaDataKind = "IndexColumns";
    meta.Open();
    // The unique constraint on P makes an index named P; the composite key lists Id then A; ByJ
    // keeps each column's own direction.
    EXPECT_EQ(RowsOf(meta),
              (Rows{"|M|P|P|1|ASC", "|M|PK|Id|1|ASC", "|M|PK|A|2|ASC", "|M|ByJ|J|1|DESC", "|M|ByJ|K|2|ASC"}));
}

TEST_F(AccessWrite, LiteralsDefaultsAndJetExpressionsInValues) {
    Connect(Conn, "lit.mdb");
    Exec(
        "create table [T] ([Id] autoincrement, [Name] text(20) not null default 'none', [When] datetime,"
        " [Qty] short default 5, [Ok] bit, constraint [PK] primary key ([Id]))");
    TUniQuery q(&Conn);
    // A marker used twice binds the same value both times: "abc" gives "ABC" & "-" & 3 = "ABC-3",
    // :q * 2 + 1 gives 41, and the date literal is read month first, so 10:20 PM on 31 January
    // 2001.
    q.SetSQL(
        "insert into [T] ([Name], [When], [Qty], [Ok]) values (UCase(:n) & \"-\" & Len(:n), #1/31/2001 10:20 "
        "PM#,"
        " :q * 2 + 1, True)");
    q.ParamByName("n").SetAsString("abc");
    q.ParamByName("q").SetAsInteger(20);
    q.Execute();
    // Row 2 takes Name's default 'none' and Qty's default 5; Ok was not given and reads False.
    Exec("insert into [T] ([When]) values (DateSerial(2024, 2, 29))");
    EXPECT_EQ(QueryRows(Conn, "select * from [T] order by [Id]"),
              (Rows{"1|ABC-3|2001-01-31 22:20:00|41|True", "2|none|2024-02-29 00:00:00|5|False"}));
}

// Number literals for exact columns keep every digit; dates that do not exist fail instead of
// moving to the next month; the largest Single as printed goes back in.
TEST_F(AccessWrite, ExactLiteralsAndDatesWithoutRollover) {
    Connect(Conn, "exact.mdb");
    Exec(
        "create table [T] ([Id] long, [M] currency, [D] decimal(28,0), [E] decimal(18,4), [S] single, [W] "
        "datetime)");
    // Each exact literal must be stored with every digit, not passed through a double;
    // 3.4028235e38 is the largest Single as printed.
    Exec(
        "insert into [T] values (1, 92233720368547.7581, 12345678901234567890, 12345678901234.5678, "
        "3.4028235e38, "
        "#2024-02-29#)");
    // The lowest currency value and a decimal of 28 nines, the most the column's precision allows.
    Exec("insert into [T] ([Id], [M], [D]) values (2, -922337203685477.5808, -9999999999999999999999999999)");
    // Decimal(18,4) leaves 14 digits before the point, so fourteen nines with four decimals is the
    // lowest it can hold.
    EXPECT_EQ(Exec("update [T] set [E] = -99999999999999.9999 where [Id] = 2"), 1);
    EXPECT_EQ(QueryRows(Conn, "select [Id], [M], [D], [E], [W] from [T] order by [Id]"),
              (Rows{"1|92233720368547.7581|12345678901234567890|12345678901234.5678|2024-02-29 00:00:00",
                    "2|-922337203685477.5808|-9999999999999999999999999999|-99999999999999.9999|"}));
    // The largest Single reads back in the same digits it was written with.
    EXPECT_EQ(QueryRows(Conn, "select [S] from [T] where [Id] = 1"), Rows{"3.4028235e+38"});
    ExpectFailure("insert into [T] ([S]) values (3.41e38)", "out of range");
    // 123456789012345 has 15 digits before the point, one more than decimal(18,4) allows.
    ExpectFailure("insert into [T] ([E]) values (123456789012345.1)",
                  "more digits than the precision allows");
    // 30 February, 29 February 1900 (not a leap year), 31 April and 29 February 2023 must each
    // fail, with the literal named in the message.
    for (const char* date : {"#2024-02-30#", "#2/29/1900#", "#4/31/2023#", "#2023-02-29 10:00#"})
        ExpectFailure(std::string("insert into [T] ([W]) values (") + date + ")", date);
    // Only the two good rows are in the table; no failing insert left a row.
    EXPECT_EQ(Count("T"), "2");
}

// Readers take a long value's length from three bytes: one byte less than 16 MB is the most.
TEST_F(AccessWrite, LongValuesUpToTheFormatLimit) {
    Connect(Conn, "long.accdb");
    Exec("create table [T] ([Id] long, [O] longbinary)");
    TUniQuery q(&Conn);
    q.SetSQL("insert into [T] values (:id, :o)");
    q.ParamByName("id").SetAsInteger(1);
    // 16 << 20 is 16,777,216 bytes, so this value is 16,777,215, the largest length three bytes
    // can hold.
    q.ParamByName("o").SetAsBytes(std::string((16 << 20) - 1, 'x'));
    q.Execute();
    q.ParamByName("id").SetAsInteger(2);
    // Parameters keep their values, so only id and o change; one byte more than the previous value
    // must be refused.
    q.ParamByName("o").SetAsBytes(std::string(16 << 20, 'x'));
    EXPECT_NE(ErrorOf([&] { q.Execute(); }).find("at most 16 MB less one byte"), std::string::npos);
    // The refused insert left no row for Id 2.
    EXPECT_EQ(QueryRows(Conn, "select [Id] from [T]"), Rows{"1"});
}

TEST_F(AccessWrite, FailingStatementsReportTheCauseAndChangeNothing) {
    Connect(Conn, "fail.mdb");
    // K is the primary key, S holds three characters, B is a byte column, N refuses NULL and G is
    // a guid.
    Exec("create table [T] ([K] long primary key, [S] text(3), [B] byte, [N] long not null, [G] guid)");
    Exec("insert into [T] values (1, 'abc', 1, 1, null)");
    struct TCase {
        const char* Sql;
        const char* Message;
    };
    const TCase cases[] = {
        {"insert into [T] values (1, 'x', 1, 1, null)", "would create duplicate values in the index"},
        {"insert into [T] values (2, 'abcd', 1, 1, null)", "longer than 3 characters"},
        {"insert into [T] values (2, 'x', 256, 1, null)", "out of range"},
        {"insert into [T] values (2, 'x', 1, null, null)", "The field 'T.N' cannot contain a Null value"},
        {"insert into [T] values (2, 'x', 1, 'many', null)", "not a number"},
        {"insert into [T] values (2, 'x', 1, 1, 'nope')", "not a GUID"},
        {"insert into [T] values (2, 'x')", "Number of query values and destination fields are not the same"},
        {"insert into [T] ([Nope]) values (1)", "Unknown field name Nope"},
        {"insert into [Nope] values (1)", "cannot find the input table or query 'Nope'"},
        {"update [T] set [K] = [K] + 1, [S] = [S] & 'x'", "longer than 3 characters"},
        {"update [T] set [N] = null where [K] = 1", "The field 'T.N' cannot contain a Null value"},
        {"update [T] set [B] = NoSuchFunction([B])", "NoSuchFunction"},
        {"delete from [T] where [K] = ",
         "instead of end of statement) at position 29 in query expression: delete"},
        {"create table [T] ([A] long)", "Table 'T' already exists"},
        {"create table [U] ([A] varchar2(5))", "Unknown column type varchar2"},
        {"create table [U] ([A] text(300))", "must be 1 to 255"},
        {"create table [U.V] ([A] long)", "Invalid table name: 'U.V'"},
        {"create table [U!] ([A] long)", "Invalid table name"},
        {"create table [ U] ([A] long)", "Invalid table name"},
        {"create table [U] ([A`B] long)", "Invalid column name"},
        {"create index [X.Y] on [T] ([K])", "Invalid index name"},
        {"create index [X] on [T] ([K]) with nulls",
         "expected PRIMARY, DISALLOW NULL or IGNORE NULL instead of 'nulls'"},
        {"update [T] set [S] 'x'", "expected = instead of 'x'"},
        {"insert into [T] values (2, 'x', 1, 1, null) [K]", "unexpected 'K'"},
        {"create unique index [X] on [T] ([Missing])", "unknown column Missing"},
        {"drop table [Nope]", "cannot find the input table or query 'Nope'"},
        {"alter table [T] add [C] long", "Cannot run ALTER on Access database"},
        {"select [K] into [T] from [T]", "Table 'T' already exists"},
        {"select [K] into [U] in 'other.mdb' from [T]", "SELECT INTO ... IN"},
    };
    // All cases share one connection, so each failing statement must leave the table as it was for
    // the cases after it.
    for (const auto& c : cases) ExpectFailure(c.Sql, c.Message);
    // Still the single first row; G is NULL and shows as empty.
    EXPECT_EQ(QueryRows(Conn, "select * from [T]"), Rows{"1|abc|1|1|"});
    // MdbTables reads the file with another reader: neither the failing CREATE TABLE nor the
    // failing SELECT INTO added a table.
    EXPECT_EQ(MdbTables(Dir.File("fail.mdb")), Rows{"T"});
}

// Write statements of every connection evaluate their expressions in one scratch engine: statements
// alive side by side, and connections used from two threads at once, must not disturb each other.
TEST_F(AccessWrite, ExpressionStatementsOfSeveralConnectionsAndThreads) {
    const int rows = 100;
    TUniConnection other;
    Connect(Conn, "one.mdb");
    Connect(other, "two.mdb");
    // Per n, a prepared statement with expressions inserts Id 2n and a freshly set literal
    // statement inserts Id 2n + 1, so two statements of one connection are alive side by side.
    auto fill = [&](TUniConnection& c, const std::string& prefix) {
        TUniQuery create(&c);
        create.SetSQL("create table [T] ([Id] long primary key, [Name] text(20))");
        create.Execute();
        TUniQuery insert(&c), literal(&c);
        insert.SetSQL("insert into [T] values (:id * 2, UCase(:n) & Len(:n))");
        insert.Prepare();
        for (int n = 1; n <= rows; ++n) {
            insert.ParamByName("id").SetAsInteger(n);
            insert.ParamByName("n").SetAsString(prefix + std::to_string(n));
            insert.Execute();
            literal.SetSQL("insert into [T] values (" + std::to_string(n * 2 + 1) + ", LCase('" + prefix +
                           "X'))");
            literal.Execute();
        }
    };
    // The second connection fills its own file on another thread while this one fills on the main
    // thread, so expressions of both are evaluated at the same time.
    std::thread second([&] { fill(other, "b"); });
    fill(Conn, "a");
    second.join();
    for (auto [c, prefix] : {std::pair{&Conn, "A"}, std::pair{&other, "B"}}) {
        EXPECT_EQ(QueryRows(*c, "select count(*) from [T]"), Rows{std::to_string(rows * 2)});
        std::string lower(1, static_cast<char>(std::tolower(prefix[0])));
        // Id 2 comes from n = 1: UCase("a1") & Len("a1") is "A12"; Id 3 is LCase('aX'), "ax"; Id
        // 200 comes from n = 100: "A100" & 4 is "A1004".
        EXPECT_EQ(QueryRows(*c, "select [Name] from [T] where [Id] in (2, 3, 200) order by [Id]"),
                  (Rows{std::string(prefix) + "12", lower + "x", std::string(prefix) + "1004"}));
    }
}

TEST_F(AccessWrite, UpdateAndDeleteByWhereThenMoreInserts) {
    Connect(Conn, "dml.accdb");
    Exec(
        "create table [People] ([Id] long primary key, [Name] text(30), [Born] datetime, [Score] currency, "
        "[Note] memo)");
    TUniQuery insert(&Conn);
    insert.SetSQL("insert into [People] values (:id, :name, :born, :score, :note)");
    insert.Prepare();
    const char* names[] = {"Anna", "Bert", "Çelik", "Dörte", "Emil", "Fatma", "Gus", "Hanna"};
    for (int i = 0; i < 8; ++i) {
        insert.ParamByName("id").SetAsInteger(i + 1);
        insert.ParamByName("name").SetAsWideString(names[i]);
        // Row i is born on day 10 of month 1 + i in year 1990 + i, so Emil (i = 4) is born in
        // 1994.
        insert.ParamByName("born").SetAsDateTime({1990 + i, 1 + i, 10, 0, 0, 0});
        insert.ParamByName("score").SetAsDecimal(std::to_string(i * 10) + ".5");
        // Odd rows get a note of 3000 letters and even rows a NULL note, so Nz in the update has
        // both cases to handle.
        if (i % 2)
            insert.ParamByName("note").SetAsString(std::string(3000, static_cast<char>('a' + i)));
        else
            insert.ParamByName("note").Clear();
        insert.Execute();
    }
    TUniQuery update(&Conn);
    update.SetSQL(
        "update [People] set [Name] = UCase([Name]) & '!', [Score] = [Score] * 2, [Note] = Nz([Note], 'was "
        "empty')"
        " where Year([Born]) >= :year and [People].[Name] not like 'H*'");
    update.ParamByName("year").SetAsInteger(1994);
    update.Execute();
    // Year 1994 or later picks Emil, Fatma, Gus and Hanna; NOT LIKE 'H*' drops Hanna, leaving
    // three, whose scores double: Emil 40.5 to 81 and Gus 60.5 to 121.
    EXPECT_EQ(update.RowsAffected(), 3);  // Emil, Fatma, Gus
    EXPECT_EQ(Exec("delete from [People] where [Id] mod 3 = 0 or [Born] < #1991-01-01#"), 3);  // 1, 3, 6
    EXPECT_EQ(Exec("delete * from [People] where [Id] = 99"), 0);
    // The prepared insert is reused after the update and deletes; born and score are cleared so
    // these rows hold NULL there.
    for (int i = 9; i <= 10; ++i) {
        insert.ParamByName("id").SetAsInteger(i);
        insert.ParamByName("name").SetAsString("New" + std::to_string(i));
        insert.ParamByName("born").Clear();
        insert.ParamByName("score").Clear();
        insert.ParamByName("note").SetAsString("n");
        insert.Execute();
    }
    // Emil and Gus have 9-character notes from Nz; Fatma, Id 6, was deleted; New9 and New10 have
    // an empty score and a note of length 1.
    EXPECT_EQ(QueryRows(Conn, "select [Id], [Name], [Score], Len([Note]) from [People] order by [Id]"),
              (Rows{"2|Bert|10.5000|3000", "4|Dörte|30.5000|3000", "5|EMIL!|81.0000|9", "7|GUS!|121.0000|9",
                    "8|Hanna|70.5000|3000", "9|New9||1", "10|New10||1"}));
    // Seven rows remain (2, 4, 5, 7, 8, 9 and 10), and every one counts, even where the note is
    // already NULL.
    EXPECT_EQ(Exec("update [People] set [Note] = null"), 7);
    EXPECT_EQ(Exec("delete from [People]"), 7);
    EXPECT_EQ(Count("People"), "0");
}

// The rows of a query of the file, read whole before the first goes in, and all of them or none.
TEST_F(AccessWrite, InsertSelectCopiesRowsOfTheFile) {
    Connect(Conn, "copy.mdb");
    Exec("create table [Src] ([Id] long, [Name] text(10), [Amount] currency, [When] datetime, [Ok] yesno)");
    Exec("insert into [Src] values (1, 'ann', 1.25, #2001-02-03#, true)");
    Exec("insert into [Src] values (2, 'bo', 922337203685.4775, #1899-12-30 10:00#, false)");
    Exec("insert into [Src] values (3, null, null, null, true)");
    Exec(
        "create table [Dst] ([Key] counter primary key, [Label] text(20), [Amount] currency, [When] "
        "datetime, [Ok] yesno)");
    TUniQuery copy(&Conn);
    copy.SetSQL(
        "insert into [Dst] ([Label], [Amount], [When], [Ok]) select UCase([Name]) & :suffix, [Amount] * 2, "
        "[When], [Ok]"
        " from [Src] where [Id] >= :least order by [Id] desc");
    copy.ParamByName("suffix").SetAsString("!");
    copy.ParamByName("least").SetAsInteger(2);
    copy.Execute();
    EXPECT_EQ(copy.RowsAffected(), 2);
    EXPECT_EQ(QueryRows(Conn, "select * from [Dst] order by [Key]"),
              (Rows{"1|!|||True", "2|BO!|1844674407370.9550|1899-12-30 10:00:00|False"}));
    // The select reads both rows before either new row goes in, so exactly two are added instead
    // of the query reading its own inserts.
    EXPECT_EQ(Exec("insert into [Dst] ([Label]) select [Label] & '+' from [Dst]"), 2);
    EXPECT_EQ(QueryRows(Conn, "select [Label] from [Dst] order by [Key]"), (Rows{"!", "BO!", "!+", "BO!+"}));
    // With descending keys, Key 4 becomes 6 and Key 3 becomes 5, then Key 2 becomes 4, which
    // already exists; the count staying 4 shows the first two inserts were undone.
    ExpectFailure(
        "insert into [Dst] select [Key] + 2, [Label], [Amount], [When], [Ok] from [Dst] order by [Key] desc",
        "duplicate values");
    // Two selected columns for one target column.
    ExpectFailure("insert into [Dst] ([Label]) select [Id], [Name] from [Src]",
                  "Number of query values and destination fields");
    EXPECT_EQ(Count("Dst"), "4");
}

std::string FileBytes(const std::string& path) {
    // The whole file is read in binary mode so the bytes can be compared exactly.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// UPDATE and DELETE over joins and with subqueries, each read back with mdb-export. Expected: the
// Access SQL reference's pages on UPDATE, DELETE and the subqueries (every row that the join or the
// condition finds changes once; DELETE T.* names the table that loses rows).
TEST_F(AccessWrite, UpdateAndDeleteOverJoinsAndSubqueries) {
    struct Case {
        const char* Sql;
        int64_t Rows;
        const char* Check;
        std::vector<std::string> Expected;
    };
    const Case cases[] = {
        {"update [Orders] inner join [Customers] on [Orders].[Customer] = [Customers].[Id] "
         "set [Orders].[Status] = [Customers].[Country] & '-' & [Orders].[No] where [Customers].[Country] = "
         "'DE'",
         3,
         "Orders",
         {"1,1,DE-1", "2,1,DE-2", "3,2,new", "4,3,DE-4", "5,9,new"}},
        {"update [Customers] as c left join [Orders] as o on o.[Customer] = c.[Id] set c.[Name] = c.[Name] & "
         "'*' "
         "where o.[No] is null",
         1,
         "Customers",
         {"1,Ann,DE", "2,Bob,US", "3,Cid,DE", "4,Dan*,FR"}},
        {"update [Orders] set [Status] = 'us' where [Customer] in (select [Id] from [Customers] where "
         "[Country] = 'US')",
         1,
         "Orders",
         {"1,1,new", "2,1,new", "3,2,us", "4,3,new", "5,9,new"}},
        // the subquery reads the table as it was before the statement
        {"update [Orders] set [Status] = (select count(*) from [Orders]) & '' where exists "
         "(select * from [Customers] c where c.[Id] = [Orders].[Customer] and c.[Name] = 'Cid')",
         1,
         "Orders",
         {"1,1,new", "2,1,new", "3,2,new", "4,3,5", "5,9,new"}},
        {"delete [Orders].* from [Orders] inner join [Customers] on [Orders].[Customer] = [Customers].[Id] "
         "where [Customers].[Country] = 'DE' and [Orders].[No] > 1",
         2,
         "Orders",
         {"1,1,new", "3,2,new", "5,9,new"}},
        {"delete distinctrow o.* from [Orders] o inner join [Customers] c on o.[Customer] = c.[Id] where "
         "c.[Name] = 'Ann'",
         2,
         "Orders",
         {"3,2,new", "4,3,new", "5,9,new"}},
        {"delete from [Customers] where not exists (select * from [Orders] where [Orders].[Customer] = "
         "[Customers].[Id])",
         1,
         "Customers",
         {"1,Ann,DE", "2,Bob,US", "3,Cid,DE"}},
        {"delete from [Orders] where [Customer] not in (select [Id] from [Customers])",
         1,
         "Orders",
         {"1,1,new", "2,1,new", "3,2,new", "4,3,new"}},
    };
    // Each case builds its own file in a fresh directory, so every statement starts from the same
    // four customers and five orders, and order 5 points at customer 9, who does not exist.
    for (const auto& c : cases) {
        TTempDir dir;
        TUniConnection conn;
        conn.ProviderName = "Access";
        conn.Database = dir.File("join.mdb");
        conn.SpecificOptions["CreateIfMissing"] = "True";
        conn.Connect();
        TUniQuery q(&conn);
        for (const char* sql :
             {"create table [Customers] ([Id] long primary key, [Name] text(20), [Country] text(10))",
              "create table [Orders] ([No] long primary key, [Customer] long, [Status] text(10))",
              "insert into [Customers] values (1, 'Ann', 'DE')",
              "insert into [Customers] values (2, 'Bob', 'US')",
              "insert into [Customers] values (3, 'Cid', 'DE')",
              "insert into [Customers] values (4, 'Dan', 'FR')", "insert into [Orders] values (1, 1, 'new')",
              "insert into [Orders] values (2, 1, 'new')", "insert into [Orders] values (3, 2, 'new')",
              "insert into [Orders] values (4, 3, 'new')", "insert into [Orders] values (5, 9, 'new')"}) {
            q.SetSQL(sql);
            q.Execute();
        }
        q.SetSQL(c.Sql);
        q.Execute();
        EXPECT_EQ(q.RowsAffected(), c.Rows) << c.Sql;
        // Disconnecting first, so that mdb-export reads the file after this connection has closed
        // it.
        conn.Disconnect();
        std::vector<std::string> rows;
        for (const auto& row : MdbExport(dir.File("join.mdb"), c.Check)) {
            std::string line;
            for (size_t i = 0; i < row.size(); ++i) line += (i ? "," : "") + row[i];
            rows.push_back(line);
        }
        // Sorted so the comparison does not depend on the order in which mdb-export lists the
        // rows.
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, c.Expected) << c.Sql;
    }
}

// SELECT ... INTO: the new table's columns take the types of the columns they show, expressions the
// type of their values (the Access SQL reference's SELECT...INTO page); mdb-reader reads it back.
// A statement that fails leaves the file as it was, byte for byte.
TEST_F(AccessWrite, MakeTableQueriesAndFailuresThatChangeNothing) {
    // The test is skipped when mdb-reader is not available.
    SKIP_WITHOUT_MDB_READER();
    Connect(Conn, "make.mdb");
    Exec("create table [Customers] ([Id] counter primary key, [Name] text(20), [Joined] datetime)");
    Exec("create table [Orders] ([No] long primary key, [Customer] long, [Amount] currency)");
    Exec("insert into [Customers] ([Name], [Joined]) values ('Ann', #2001-02-03#)");
    Exec("insert into [Customers] ([Name], [Joined]) values ('Bob', #2002-03-04 10:30#)");
    Exec("insert into [Orders] values (1, 1, 10.5)");
    Exec("insert into [Orders] values (2, 1, 2.25)");
    Exec("insert into [Orders] values (3, 2, 7)");
    // Only orders 1 (Ann, 10.5) and 3 (Bob, 7) have Amount above 5, so two rows go into Report.
    EXPECT_EQ(Exec("select c.[Id], c.[Name], c.[Joined], o.[Amount], o.[Amount] * 2 as [Twice], "
                   "Len(c.[Name]) as [L], "
                   "UCase(c.[Name]) & '!' as [Shout], DateAdd('d', 1, c.[Joined]) as [Next] into [Report] "
                   "from [Customers] c inner join [Orders] o on o.[Customer] = c.[Id] where o.[Amount] > 5"),
              2);
    // Three orders join to two customers, and DISTINCTROW keeps one row per customer.
    EXPECT_EQ(Exec("select distinctrow c.[Name] into [Buyers] from [Customers] c inner join [Orders] o on "
                   "o.[Customer] = c.[Id]"),
              2);
    // WHERE 1 = 0 creates the table with Orders' columns and copies no rows.
    EXPECT_EQ(Exec("select * into [Empty] from [Orders] where 1 = 0"), 0);

    const std::string file = Dir.File("make.mdb");
    // A snapshot after the successful make-table queries; every failing statement below must leave
    // these bytes unchanged.
    const std::string before = FileBytes(file);
    const char* failing[][2] = {
        {"select * into [Report] from [Orders]", "Table 'Report' already exists"},
        {"select [No] / ([No] - 2) as [X] into [Broken] from [Orders]", "Division by zero"},
        {"update [Orders] inner join [Customers] on [Orders].[Customer] = [Customers].[Id] set [Orders].[No] "
         "= 1",
         "duplicate values"},
        {"update [Orders] inner join [Customers] on [Orders].[Customer] = [Customers].[Id] set [No] = 1",
         "Name the table of the columns to update"},
        {"delete from [Orders] inner join [Customers] on [Orders].[Customer] = [Customers].[Id]",
         "Specify the table containing the records you want to delete"},
        {"delete from [Orders] where [No] in (select [Nope] from [Customers])", "Nope"},
    };
    for (const auto& f : failing) ExpectFailure(f[0], f[1]);
    Conn.Disconnect();
    // Comparing the bytes after Disconnect shows that nothing from the failures reached the file.
    EXPECT_TRUE(FileBytes(file) == before);

    TMdbReaderDump dump = MdbReaderDump(file);
    const TMdbReaderTable& report = dump.Tables.at("Report");
    // A shown column keeps its type; an expression takes the type of its value, so Amount * 2 is
    // double and Len is long.
    EXPECT_EQ(report.Columns,
              (std::vector<std::string>{"Id:long", "Name:text", "Joined:datetime", "Amount:currency",
                                        "Twice:double", "L:long", "Shout:text", "Next:datetime"}));
    std::vector<std::string> rows;
    for (const auto& row : report.Rows) {
        std::string line;
        for (size_t i = 0; i < row.size(); ++i) line += (i ? "|" : "") + row[i];
        rows.push_back(line);
    }
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows,
              (std::vector<std::string>{"1|Ann|2001-02-03 00:00:00|10.5000|21|3|ANN!|2001-02-04 00:00:00",
                                        "2|Bob|2002-03-04 10:30:00|7.0000|14|3|BOB!|2002-03-05 10:30:00"}));
    EXPECT_EQ(dump.Tables.at("Buyers").Rows.size(), 2u);
    EXPECT_EQ(dump.Tables.at("Empty").Columns,
              (std::vector<std::string>{"No:long", "Customer:long", "Amount:currency"}));
}

TEST_F(AccessWrite, TransactionsCommitRollBackAndKeepEarlierStatements) {
    Connect(Conn, "tx.mdb");
    Exec("create table [T] ([K] long primary key)");
    Conn.StartTransaction();
    Exec("insert into [T] values (1)");
    // The refused duplicate does not end the transaction: the inserts of 1 and 2 are both
    // committed.
    ExpectFailure("insert into [T] values (1)", "duplicate values");
    Exec("insert into [T] values (2)");
    // Reads inside the transaction see its changes.
    EXPECT_EQ(QueryRows(Conn, "select [K] from [T] order by [K]"), (Rows{"1", "2"}));
    Conn.Commit();
    EXPECT_EQ(QueryRows(Conn, "select [K] from [T] order by [K]"), (Rows{"1", "2"}));
    Conn.StartTransaction();
    Exec("insert into [T] values (3)");
    Exec("delete from [T] where [K] = 1");
    // At this point the table holds 2 and 3, so this adds 12 and 13.
    Exec("insert into [T] select [K] + 10 from [T]");  // a write that reads them too
    EXPECT_EQ(QueryRows(Conn, "select [K] from [T] order by [K]"), (Rows{"2", "3", "12", "13"}));
    Conn.Rollback();
    // Rollback undoes the insert of 3, the delete of 1 and the copied rows.
    EXPECT_EQ(QueryRows(Conn, "select [K] from [T] order by [K]"), (Rows{"1", "2"}));
    // A transaction that only reads.
    Conn.StartTransaction();
    EXPECT_EQ(Count("T"), "2");
    Conn.Commit();
}

TEST_F(AccessWrite, ReadsSeeWritesAndOpenCursorsBlockThem) {
    Connect(Conn, "rw.mdb");
    Exec("create table [T] ([K] long)");
    TUniQuery read(&Conn);
    read.SetSQL("select count(*) from [T]");
    // Prepared once and reopened after each insert, and every open sees the row just written.
    read.Prepare();
    for (int i = 1; i <= 3; ++i) {
        Exec("insert into [T] values (" + std::to_string(i) + ")");
        read.Open();
        EXPECT_EQ(read.Fields(0).AsString(), std::to_string(i));
        read.Close();
    }
    TUniQuery open(&Conn);
    open.SetSQL("select [K] from [T]");
    // With FetchRows 1 the cursor stays open with rows still unread, so a write on the same
    // connection is refused.
    open.FetchRows = 1;
    open.Open();
    ExpectFailure("insert into [T] values (9)", "while a query on it is open");
    EXPECT_EQ(RowsOf(open), (Rows{"1", "2", "3"}));
    // RowsOf has drained the cursor, so the same insert now succeeds before Close.
    Exec("insert into [T] values (9)");  // the cursor has given its last row
    open.Close();
    EXPECT_EQ(Count("T"), "4");
    // Another connection's write is seen too.
    TUniConnection other;
    Connect(other, "rw.mdb");
    EXPECT_EQ(QueryRows(other, "select count(*) from [T]"), Rows{"4"});
    Exec("delete from [T] where [K] > 2");
    // The other connection sees this delete on its next read.
    EXPECT_EQ(QueryRows(other, "select count(*) from [T]"), Rows{"2"});
    TUniMetaData columns(&other);
    columns.MetaDataKind = "Columns";
    Exec("create table [U] ([A] text(7) not null, [B] decimal(10,3))");
    columns.Restrictions["TABLE_NAME"] = "U";
    // The restriction is set after U was created, and the open sees both of its columns.
    columns.Open();
    EXPECT_EQ(RowsOf(columns).size(), 2u);
}

TEST_F(AccessWrite, ScriptRunsDdlAndDml) {
    Connect(Conn, "script.accdb");
    TUniScript script(&Conn);
    script.SQL =
        "create table [Orders] ([Id] counter, [Item] text(50), constraint [PrimaryKey] primary key ([Id]));\n"
        "create unique index [ByItem] on [Orders] ([Item] desc);\n"
        "insert into [Orders] ([Item]) values ('Tee');\n"
        "insert into [Orders] ([Item]) values ('Kaffee');\n"
        "update [Orders] set [Item] = [Item] & ' (groß)' where [Id] = 2;\n";
    script.Execute();
    EXPECT_EQ(QueryRows(Conn, "select * from [Orders] order by [Id]"), (Rows{"1|Tee", "2|Kaffee (groß)"}));
    // IndexOrder reads the ByItem index from the file; the descending order puts "Tee" before
    // "Kaffee (groß)".
    EXPECT_EQ(IndexOrder(Dir.File("script.accdb"), "Orders", "ByItem", "Item"),
              (Rows{"Tee", "Kaffee (groß)"}));
    Exec("drop table [Orders]");
    // With its only table dropped, the file lists no tables.
    EXPECT_TRUE(MdbTables(Dir.File("script.accdb")).empty());
}

// Mostly short notes; every 500th spans several pages.
std::string NoteOf(int n) {
    // For n = 500 the note is 5000 copies of 'a' + 500 % 26, that is 'g'; over 100000 rows there
    // are 200 such notes.
    return n % 500 == 0 ? std::string(5000, static_cast<char>('a' + n % 26)) : "note " + std::to_string(n);
}

TEST_F(AccessWrite, HundredThousandRowsThroughAPreparedInsert) {
    const int rows = 100000;
    Connect(Conn, "big.mdb");
    Exec("create table [Big] ([Id] long primary key, [Code] text(10), [Amount] double, [Note] memo)");
    Exec("create index [ByCode] on [Big] ([Code])");
    TUniQuery insert(&Conn);
    insert.SetSQL("insert into [Big] values (:id, :code, :amount, :note)");
    insert.Prepare();
    // One transaction holds every insert; the counts below are read after its commit.
    Conn.StartTransaction();
    for (int n = 1; n <= rows; ++n) {
        insert.ParamByName("id").SetAsInteger(n);
        char code[16];
        // Codes count down: n = 1 gives C099999 and n = 100000 gives C000000, so ByCode must order
        // them against the order of insertion.
        std::snprintf(code, sizeof code, "C%06d", rows - n);
        insert.ParamByName("code").SetAsString(code);
        // n / 4.0 gives exact quarters: 77777 / 4 = 19444.25, and 100000 / 4 = 25000 prints with
        // no decimals.
        insert.ParamByName("amount").SetAsFloat(n / 4.0);
        insert.ParamByName("note").SetAsString(NoteOf(n));
        insert.Execute();
    }
    Conn.Commit();
    EXPECT_EQ(Count("Big"), "100000");
    EXPECT_EQ(
        QueryRows(Conn, "select [Id], [Code], [Amount], [Note] from [Big] where [Id] in (1, 77777, 100000)"),
        (Rows{"1|C099999|0.25|note 1", "77777|C022223|19444.25|note 77777",
              "100000|C000000|25000|" + NoteOf(100000)}));
    // 100000 / 500 = 200 long notes.
    EXPECT_EQ(QueryRows(Conn, "select count(*) from [Big] where Len([Note]) = 5000"), Rows{"200"});

    std::vector<std::string> order = IndexOrder(Dir.File("big.mdb"), "Big", "ByCode", "Code");
    ASSERT_EQ(order.size(), static_cast<size_t>(rows));
    EXPECT_EQ(order.front(), "C000000");
    EXPECT_EQ(order.back(), "C099999");
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));

    auto exported = MdbExport(Dir.File("big.mdb"), "Big");
    ASSERT_EQ(exported.size(), static_cast<size_t>(rows));
    // Row 500 of the export is n = 500: code C099500, amount 125 and one of the long notes.
    EXPECT_EQ(exported[499], (std::vector<std::string>{"500", "C099500", "125", NoteOf(500)}));
}
