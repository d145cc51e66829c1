// The CLI API through dlopen of libdb2embed.so, as the product uses it.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include <sqlite3.h>

#include "Db2Client.h"
#include "platform/db2embed/Db2Embed.h"
#include "support/TestSupport.h"

namespace {

SQLCHAR* Text(const char* s) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s));
}

class CliApiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("DB2EMBED_HOME", Home.Path().c_str(), 1);
        TDb2Client db;
        ASSERT_EQ(SQL_SUCCESS, db.Create("APITEST", "alice", "pw1")) << db.LastDiag().Message;
    }
    void TearDown() override { unsetenv("DB2EMBED_HOME"); }
    void Open(TDb2Client& db) {
        ASSERT_EQ(SQL_SUCCESS, db.Connect("APITEST", "alice", "pw1")) << db.LastDiag().Message;
    }
    const TDb2Api& Api() const { return TDb2Api::Get(); }
    TTempDir Home;
};

TEST_F(CliApiTest, CreatedDatabaseIsPrivateAndConnectsCheckOwnerAndPassword) {
    struct stat st {};
    ASSERT_EQ(0, stat(Home.File("APITEST.db2e").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    EXPECT_EQ(std::string::npos, ReadFileText(Home.File("APITEST.db2e")).find("pw1"));

    struct TCase {
        const char* User;
        const char* Password;
        bool Ok;
    } cases[] = {{"alice", "pw1", true},
                 {"ALICE", "pw1", true},
                 {"alice", "wrong", false},
                 {"bob", "pw1", false},
                 {"alice", "", false}};
    for (const auto& c : cases) {
        TDb2Client db;
        SQLRETURN rc = db.Connect("apitest", c.User, c.Password);
        EXPECT_EQ(c.Ok ? SQL_SUCCESS : SQL_ERROR, rc) << c.User << "/" << c.Password;
        if (!c.Ok) {
            EXPECT_EQ("08001", db.LastDiag().State);
            EXPECT_EQ(-30082, db.LastDiag().Native);
            EXPECT_EQ(0u, db.LastDiag().Message.find("SQL30082N")) << db.LastDiag().Message;
        }
    }
}

// A mistyped name must fail, not open a new empty database.
TEST_F(CliApiTest, ConnectNeverCreatesADatabase) {
    std::string elsewhere = Home.File("elsewhere");
    setenv("DB2EMBED_HOME", elsewhere.c_str(), 1);
    std::string path = Home.File("none.db");
    struct TCase {
        std::function<SQLRETURN(TDb2Client&)> Connect;
        std::string Name;
    } cases[] = {
        {[](TDb2Client& db) { return db.Connect("apitets", "alice", "pw1"); }, "APITETS"},
        {[](TDb2Client& db) { return db.DriverConnect("DATABASE=Nowhere;UID=alice;PWD=pw1"); }, "NOWHERE"},
        {[&](TDb2Client& db) { return db.DriverConnect("DATABASE=" + path + ";UID=alice;PWD=pw1"); }, path}};
    for (const auto& c : cases) {
        TDb2Client db;
        EXPECT_EQ(SQL_ERROR, c.Connect(db)) << c.Name;
        EXPECT_EQ("42705", db.LastDiag().State) << c.Name;
        EXPECT_EQ(-1013, db.LastDiag().Native) << c.Name;
        EXPECT_EQ("SQL1013N  The database alias name or database name \"" + c.Name +
                      "\" could not be found.  SQLSTATE=42705",
                  db.LastDiag().Message);
    }
    EXPECT_FALSE(std::filesystem::exists(elsewhere));
    EXPECT_FALSE(std::filesystem::exists(path));

    // A file left empty by a create that did not finish is no database, but a create takes it.
    WriteFileText(path, "");
    TDb2Client empty;
    EXPECT_EQ(SQL_ERROR, empty.Connect(path, "alice", "pw1"));
    EXPECT_EQ(-1013, empty.LastDiag().Native) << empty.LastDiag().Message;
    TDb2Client taken;
    EXPECT_EQ(SQL_SUCCESS, taken.Create(path, "alice", "pw1")) << taken.LastDiag().Message;
}

TEST_F(CliApiTest, CreateRefusesAnExistingDatabaseAndAnEmptyPassword) {
    TDb2Client again;
    EXPECT_EQ(SQL_ERROR, again.Create("apitest", "bob", "pw2"));
    EXPECT_EQ(-1005, again.LastDiag().Native);
    EXPECT_EQ(0u, again.LastDiag().Message.find("SQL1005N  The database alias \"APITEST\" already exists"))
        << again.LastDiag().Message;
    TDb2Client owner;
    EXPECT_EQ(SQL_SUCCESS, owner.Connect("APITEST", "alice", "pw1")) << "the owner stays";

    TDb2Client open;
    EXPECT_EQ(SQL_ERROR, open.Create("OPEN", "alice", ""));
    EXPECT_EQ("08001", open.LastDiag().State);
    EXPECT_EQ(
        "SQL30082N  Security processing failed with reason \"3\" (\"PASSWORD MISSING\").  SQLSTATE=08001",
        open.LastDiag().Message);
    EXPECT_FALSE(std::filesystem::exists(Home.File("OPEN.db2e")));
}

TEST_F(CliApiTest, DriverConnectTakesCliKeywordsAndPaths) {
    TDb2Client a;
    a.CreateOnConnect();
    ASSERT_EQ(SQL_SUCCESS,
              a.DriverConnect("DATABASE=KW;HOSTNAME=localhost;PORT=50000;PROTOCOL=TCPIP;UID=carl;PWD={p;w}"))
        << a.LastDiag().Message;
    a.Ok("CREATE TABLE t (a INT)");
    EXPECT_EQ(std::vector<std::string>{"CARL"}, a.Rows("SELECT tabschema FROM syscat.tables"));

    std::string path = Home.File("sub/direct.db");
    TDb2Client b;
    b.CreateOnConnect();
    EXPECT_EQ(SQL_ERROR, b.DriverConnect("DATABASE=" + path + ";UID=carl;PWD=x"));  // no such folder
    mkdir(Home.File("sub").c_str(), 0700);
    TDb2Client c;
    c.CreateOnConnect();
    ASSERT_EQ(SQL_SUCCESS, c.DriverConnect("DATABASE=" + path + ";UID=carl;PWD=x")) << c.LastDiag().Message;
    struct stat st {};
    EXPECT_EQ(0, stat(path.c_str(), &st));

    // A database of some other program at that path is refused and left as it was.
    std::string foreign = Home.File("sub/other.sqlite");
    sqlite3* raw = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(foreign.c_str(), &raw));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(raw, "CREATE TABLE notes (n TEXT)", nullptr, nullptr, nullptr));
    sqlite3_close(raw);
    std::string before = ReadFileText(foreign);
    TDb2Client d;
    d.CreateOnConnect();
    EXPECT_EQ(SQL_ERROR, d.DriverConnect("DATABASE=" + foreign + ";UID=carl;PWD=x"));
    EXPECT_EQ("58031", d.LastDiag().State) << d.LastDiag().Message;
    EXPECT_TRUE(before == ReadFileText(foreign));

    // "}}" inside braces is one '}': the password here is "a}b;c".
    TDb2Client braced;
    braced.CreateOnConnect();
    ASSERT_EQ(SQL_SUCCESS, braced.DriverConnect("DATABASE=BRACED;UID=carl;PWD={a}}b;c};PORT=1"))
        << braced.LastDiag().Message;
    TDb2Client plain;
    EXPECT_EQ(SQL_SUCCESS, plain.Connect("BRACED", "carl", "a}b;c")) << plain.LastDiag().Message;

    TDb2Client bad;
    EXPECT_EQ(SQL_ERROR, bad.Connect("no good", "carl", "x"));
    EXPECT_EQ("42705", bad.LastDiag().State);
}

TEST_F(CliApiTest, PreparedInsertBindsEveryCTypeAndGetDataConvertsBack) {
    TDb2Client db;
    Open(db);
    db.Ok(
        "CREATE TABLE p (n INT, c VARCHAR(20), w VARGRAPHIC(10), s SMALLINT, b BIGINT, d DOUBLE, "
        "bin VARCHAR(4) FOR BIT DATA, ts TIMESTAMP, dec DECIMAL(10,3))");
    SQLHSTMT st = db.NewStmt();
    ASSERT_EQ(SQL_SUCCESS,
              Api().SQLPrepare(st, Text("INSERT INTO p VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"), SQL_NTS));
    SQLSMALLINT params = 0;
    Api().SQLNumParams(st, &params);
    EXPECT_EQ(9, params);

    SQLINTEGER n = 0;
    char c[21] = {};
    char16_t w[11] = {};
    SQLSMALLINT s = 0;
    SQLBIGINT b = 0;
    double d = 0;
    unsigned char bin[4] = {0, 1, 0xfe, 0xff};
    SQL_TIMESTAMP_STRUCT ts{2024, 2, 29, 13, 14, 15, 123456000};
    char dec[16] = "12.3456";
    SQLLEN nInd = 0, cInd = SQL_NTS, wInd = 0, binInd = 4, tsInd = 0, decInd = SQL_NTS,
           nullInd = SQL_NULL_DATA;
    Api().SQLBindParameter(st, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &n, 0, &nInd);
    Api().SQLBindParameter(st, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 20, 0, c, sizeof c, &cInd);
    Api().SQLBindParameter(st, 3, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 10, 0, w, sizeof w, &wInd);
    Api().SQLBindParameter(st, 4, SQL_PARAM_INPUT, SQL_C_SSHORT, SQL_SMALLINT, 0, 0, &s, 0, nullptr);
    Api().SQLBindParameter(st, 5, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &b, 0, nullptr);
    Api().SQLBindParameter(st, 6, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &d, 0, &nullInd);
    Api().SQLBindParameter(st, 7, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_VARBINARY, 4, 0, bin, 4, &binInd);
    Api().SQLBindParameter(st, 8, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 26, 6, &ts, 0,
                           &tsInd);
    Api().SQLBindParameter(st, 9, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 10, 3, dec, sizeof dec, &decInd);
    std::u16string wide = u"Grüße😀";
    for (int row = 1; row <= 2; ++row) {
        n = row;
        std::snprintf(c, sizeof c, "row %d", row);
        std::memcpy(w, wide.data(), wide.size() * 2);
        wInd = static_cast<SQLLEN>(wide.size() * 2);
        s = static_cast<SQLSMALLINT>(-row);
        b = 9000000000LL + row;
        ASSERT_EQ(SQL_SUCCESS, Api().SQLExecute(st)) << db.Diag(SQL_HANDLE_STMT, st).Message;
        nullInd = 0;
        d = 0.5;
    }
    SQLLEN count = 0;
    Api().SQLRowCount(st, &count);
    EXPECT_EQ(1, count);
    Api().SQLFreeHandle(SQL_HANDLE_STMT, st);

    EXPECT_EQ((std::vector<std::string>{
                  "1|row 1|Grüße😀|-1|9000000001|NULL|0001FEFF|2024-02-29 13:14:15.123456|12.345",
                  "2|row 2|Grüße😀|-2|9000000002|0.5|0001FEFF|2024-02-29 13:14:15.123456|12.345"}),
              db.Rows("SELECT * FROM p ORDER BY n"));

    st = db.NewStmt();
    ASSERT_EQ(SQL_SUCCESS,
              Api().SQLExecDirect(st, Text("SELECT n, w, b, d, bin, ts, dec FROM p WHERE n = 2"), SQL_NTS));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(st));
    SQLINTEGER gotN = 0;
    SQLLEN ind = 0;
    EXPECT_EQ(SQL_SUCCESS, Api().SQLGetData(st, 1, SQL_C_SLONG, &gotN, 0, &ind));
    EXPECT_EQ(2, gotN);
    char16_t gotW[16] = {};
    EXPECT_EQ(SQL_SUCCESS, Api().SQLGetData(st, 2, SQL_C_WCHAR, gotW, sizeof gotW, &ind));
    EXPECT_EQ(wide, std::u16string(gotW));
    EXPECT_EQ(static_cast<SQLLEN>(wide.size() * 2), ind);
    SQLSMALLINT small = 0;
    EXPECT_EQ(SQL_ERROR, Api().SQLGetData(st, 3, SQL_C_SSHORT, &small, 0, &ind));
    EXPECT_EQ("22003", db.Diag(SQL_HANDLE_STMT, st).State);
    double gotD = 0;
    EXPECT_EQ(SQL_SUCCESS, Api().SQLGetData(st, 4, SQL_C_DOUBLE, &gotD, 0, &ind));
    EXPECT_DOUBLE_EQ(0.5, gotD);
    EXPECT_EQ(SQL_NO_DATA, Api().SQLGetData(st, 4, SQL_C_DOUBLE, &gotD, 0, &ind));
    unsigned char gotBin[8] = {};
    EXPECT_EQ(SQL_SUCCESS, Api().SQLGetData(st, 5, SQL_C_BINARY, gotBin, sizeof gotBin, &ind));
    EXPECT_EQ(4, ind);
    EXPECT_EQ(0, std::memcmp(bin, gotBin, 4));
    SQL_TIMESTAMP_STRUCT gotTs{};
    EXPECT_EQ(SQL_SUCCESS, Api().SQLGetData(st, 6, SQL_C_TYPE_TIMESTAMP, &gotTs, sizeof gotTs, &ind));
    EXPECT_EQ(2024, gotTs.year);
    EXPECT_EQ(29u, gotTs.day);
    EXPECT_EQ(123456000u, gotTs.fraction);
    char gotDec[4] = {};
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, Api().SQLGetData(st, 7, SQL_C_CHAR, gotDec, sizeof gotDec, &ind));
    EXPECT_EQ("01004", db.Diag(SQL_HANDLE_STMT, st).State);
    EXPECT_STREQ("12.", gotDec);
    EXPECT_EQ(SQL_NO_DATA, Api().SQLFetch(st));
    Api().SQLFreeHandle(SQL_HANDLE_STMT, st);
}

TEST_F(CliApiTest, LongValuesComeBackInChunksWithTheRemainingLength) {
    TDb2Client db;
    Open(db);
    db.Ok("CREATE TABLE l (c CLOB, b BLOB)");
    std::string big;
    for (int i = 0; i < 2500; ++i) big += "abcé";
    SQLHSTMT st = db.NewStmt();
    Api().SQLPrepare(st, Text("INSERT INTO l VALUES (?, CAST(? AS BLOB))"), SQL_NTS);
    SQLLEN len = static_cast<SQLLEN>(big.size());
    Api().SQLBindParameter(st, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_CLOB, big.size(), 0, big.data(), len,
                           &len);
    Api().SQLBindParameter(st, 2, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_BLOB, big.size(), 0, big.data(), len,
                           &len);
    ASSERT_EQ(SQL_SUCCESS, Api().SQLExecute(st)) << db.Diag(SQL_HANDLE_STMT, st).Message;
    Api().SQLFreeHandle(SQL_HANDLE_STMT, st);

    struct TCase {
        SQLUSMALLINT Col;
        SQLSMALLINT CType;
        int Terminator;
    } cases[] = {{1, SQL_C_CHAR, 1}, {2, SQL_C_BINARY, 0}, {1, SQL_C_WCHAR, 2}};
    for (const auto& c : cases) {
        st = db.NewStmt();
        ASSERT_EQ(SQL_SUCCESS, Api().SQLExecDirect(st, Text("SELECT c, b FROM l"), SQL_NTS));
        ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(st));
        std::string collected;
        char buf[1000];
        SQLLEN ind = 0;
        SQLRETURN rc;
        std::vector<SQLLEN> reported;
        while ((rc = Api().SQLGetData(st, c.Col, c.CType, buf, sizeof buf, &ind)) != SQL_NO_DATA) {
            ASSERT_TRUE(SQL_SUCCEEDED(rc));
            reported.push_back(ind);
            size_t got = std::min<size_t>(ind, sizeof buf - c.Terminator);
            if (c.Terminator == 2) got -= got % 2;
            collected.append(buf, got);
            if (rc == SQL_SUCCESS) break;
            EXPECT_EQ("01004", db.Diag(SQL_HANDLE_STMT, st).State);
        }
        EXPECT_EQ(SQL_NO_DATA, Api().SQLGetData(st, c.Col, c.CType, buf, sizeof buf, &ind));
        std::string expected = big;
        if (c.CType == SQL_C_WCHAR) {
            std::u16string w;
            for (int i = 0; i < 2500; ++i) w += u"abcé";
            expected.assign(reinterpret_cast<const char*>(w.data()), w.size() * 2);
        }
        EXPECT_EQ(expected, collected) << c.CType;
        ASSERT_GT(reported.size(), 5u);
        EXPECT_EQ(static_cast<SQLLEN>(expected.size()), reported.front());
        EXPECT_EQ(reported[0] - static_cast<SQLLEN>(sizeof buf - c.Terminator), reported[1]);
        Api().SQLFreeHandle(SQL_HANDLE_STMT, st);
    }
}

TEST_F(CliApiTest, ResultDescriptionGivesDb2TypesAndNames) {
    TDb2Client db;
    Open(db);
    db.Ok(
        "CREATE TABLE d (i INT NOT NULL, v VARCHAR(30), dec DECIMAL(12,4), ts TIMESTAMP, c CLOB(5K), g "
        "GRAPHIC(4), "
        "bd VARCHAR(6) FOR BIT DATA, dt DATE)");
    db.Ok("INSERT INTO d VALUES (1, 'x', 1.5, '2024-01-01-00.00.00', 'c', 'g', X'00', '2024-01-01')");
    SQLHSTMT st = db.NewStmt();
    ASSERT_EQ(SQL_SUCCESS, Api().SQLExecDirect(st,
                                               Text("SELECT i, v, dec, ts, c, g, bd, dt, i + 1, count(*) "
                                                    "FROM d GROUP BY i, v, dec, ts, c, g, bd, dt"),
                                               SQL_NTS));
    SQLSMALLINT cols = 0;
    Api().SQLNumResultCols(st, &cols);
    ASSERT_EQ(10, cols);
    struct TExpect {
        const char* Name;
        SQLSMALLINT Type;
        SQLULEN Size;
        SQLSMALLINT Digits;
        SQLSMALLINT Nullable;
    } expected[] = {
        {"I", SQL_INTEGER, 10, 0, SQL_NO_NULLS},         {"V", SQL_VARCHAR, 30, 0, SQL_NULLABLE},
        {"DEC", SQL_DECIMAL, 12, 4, SQL_NULLABLE},       {"TS", SQL_TYPE_TIMESTAMP, 26, 6, SQL_NULLABLE},
        {"C", SQL_CLOB, 5120, 0, SQL_NULLABLE},          {"G", SQL_GRAPHIC, 4, 0, SQL_NULLABLE},
        {"BD", SQL_VARBINARY, 6, 0, SQL_NULLABLE},       {"DT", SQL_TYPE_DATE, 10, 0, SQL_NULLABLE},
        {"9", SQL_INTEGER, 10, 0, SQL_NULLABLE_UNKNOWN}, {"10", SQL_INTEGER, 10, 0, SQL_NULLABLE_UNKNOWN}};
    for (SQLUSMALLINT i = 1; i <= cols; ++i) {
        SQLCHAR name[64];
        SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        ASSERT_EQ(SQL_SUCCESS,
                  Api().SQLDescribeCol(st, i, name, sizeof name, &nameLen, &type, &size, &digits, &nullable));
        const TExpect& e = expected[i - 1];
        EXPECT_STREQ(e.Name, reinterpret_cast<char*>(name));
        EXPECT_EQ(e.Type, type) << e.Name;
        EXPECT_EQ(e.Size, size) << e.Name;
        EXPECT_EQ(e.Digits, digits) << e.Name;
        EXPECT_EQ(e.Nullable, nullable) << e.Name;
    }
    char typeName[32];
    SQLSMALLINT len = 0;
    Api().SQLColAttribute(st, 3, SQL_DESC_TYPE_NAME, typeName, sizeof typeName, &len, nullptr);
    EXPECT_STREQ("DECIMAL", typeName);
    char base[32];
    Api().SQLColAttribute(st, 2, SQL_DESC_BASE_TABLE_NAME, base, sizeof base, &len, nullptr);
    EXPECT_STREQ("D", base);
    SQLSMALLINT bad = 0;
    EXPECT_EQ(SQL_ERROR, Api().SQLDescribeCol(st, 11, nullptr, 0, nullptr, &bad, nullptr, nullptr, nullptr));
    EXPECT_EQ("07009", db.Diag(SQL_HANDLE_STMT, st).State);
    Api().SQLFreeHandle(SQL_HANDLE_STMT, st);
}

// Exact arithmetic over DECIMAL describes DB2's precision and scale (a quotient DECIMAL(31, 31-p+s-s'));
// integers count as DECIMAL(5,0), (11,0) and (19,0) in it.
TEST_F(CliApiTest, DecimalArithmeticDescribesPrecisionAndScale) {
    TDb2Client db;
    Open(db);
    db.Ok("CREATE TABLE n (d1 DECIMAL(7,2), d2 DECIMAL(5,3), s SMALLINT, i INT, b BIGINT)");
    db.Ok("INSERT INTO n VALUES (1.5, 2.25, 3, 4, 5)");
    struct TCase {
        const char* Expr;
        SQLSMALLINT Type;
        SQLULEN Precision;
        SQLSMALLINT Scale;
        const char* Value;
    } cases[] = {
        {"d1 + d2", SQL_DECIMAL, 9, 3, "3.750"},
        {"(d1 - d2)", SQL_DECIMAL, 9, 3, "-0.750"},
        {"d1 * d2", SQL_DECIMAL, 12, 5, "3.37500"},
        {"d1 * 1.1", SQL_DECIMAL, 9, 3, "1.650"},
        {"s + d1", SQL_DECIMAL, 8, 2, "4.50"},
        {"i * d1", SQL_DECIMAL, 18, 2, "6.00"},
        {"b - d1", SQL_DECIMAL, 22, 2, "3.50"},
        {"-d1", SQL_DECIMAL, 7, 2, "-1.50"},
        {"-(d1 + d2)", SQL_DECIMAL, 9, 3, "-3.750"},
        {"CAST(i AS DECIMAL(5,1)) + s", SQL_DECIMAL, 7, 1, "7.0"},
        {"d1 / d2", SQL_DECIMAL, 31, 23, "0.66666666666666666666666"},
        {"s * i", SQL_INTEGER, 10, 0, "12"},
        // The left operand's column describes the result of a set operation.
        {"d1 FROM n EXCEPT ALL SELECT d2", SQL_DECIMAL, 7, 2, "1.50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Expr);
        SQLHSTMT st = db.NewStmt();
        ASSERT_EQ(SQL_SUCCESS, Api().SQLExecDirect(
                                   st, Text(("SELECT " + std::string(c.Expr) + " FROM n").c_str()), SQL_NTS))
            << db.Diag(SQL_HANDLE_STMT, st).Message;
        SQLCHAR name[64];
        SQLSMALLINT type = 0, scale = -1;
        SQLULEN precision = 0;
        ASSERT_EQ(SQL_SUCCESS, Api().SQLDescribeCol(st, 1, name, sizeof name, nullptr, &type, &precision,
                                                    &scale, nullptr));
        EXPECT_EQ(c.Type, type);
        EXPECT_EQ(c.Precision, precision);
        EXPECT_EQ(c.Scale, scale);
        EXPECT_EQ(std::vector<std::string>{c.Value}, FetchAll(Api(), st));
        Api().SQLFreeHandle(SQL_HANDLE_STMT, st);
    }
}

TEST_F(CliApiTest, ParameterMarkersDescribeTheirTargetsAndMustAllBeBound) {
    TDb2Client db;
    Open(db);
    db.Ok("CREATE TABLE m (a INT NOT NULL, b DECIMAL(7,3), c VARCHAR(9))");
    SQLHSTMT st = db.NewStmt();
    ASSERT_EQ(SQL_SUCCESS,
              Api().SQLPrepare(st, Text("UPDATE m SET b = ?, c = CAST(? AS CHAR(4)) WHERE a = ?"), SQL_NTS));
    struct TExpect {
        SQLSMALLINT Type;
        SQLULEN Size;
        SQLSMALLINT Digits, Nullable;
    } expected[] = {{SQL_DECIMAL, 7, 3, SQL_NULLABLE},
                    {SQL_CHAR, 4, 0, SQL_NULLABLE},
                    {SQL_VARCHAR, 32672, 0, SQL_NULLABLE_UNKNOWN}};
    for (SQLUSMALLINT i = 1; i <= 3; ++i) {
        SQLSMALLINT type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        ASSERT_EQ(SQL_SUCCESS, Api().SQLDescribeParam(st, i, &type, &size, &digits, &nullable));
        EXPECT_EQ(expected[i - 1].Type, type) << i;
        EXPECT_EQ(expected[i - 1].Size, size) << i;
        EXPECT_EQ(expected[i - 1].Digits, digits) << i;
        EXPECT_EQ(expected[i - 1].Nullable, nullable) << i;
    }
    SQLINTEGER a = 1;
    Api().SQLBindParameter(st, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &a, 0, nullptr);
    EXPECT_EQ(SQL_ERROR, Api().SQLExecute(st));
    EXPECT_EQ("07002", db.Diag(SQL_HANDLE_STMT, st).State);
    Api().SQLFreeHandle(SQL_HANDLE_STMT, st);
}

TEST_F(CliApiTest, OverridingUserValueIgnoresBoundIdentityValues) {
    TDb2Client db;
    Open(db);
    db.Ok(
        "CREATE TABLE gen (name VARCHAR(5), id SMALLINT NOT NULL GENERATED ALWAYS AS IDENTITY (START WITH "
        "7))");
    SQLHSTMT st = db.NewStmt();
    ASSERT_EQ(SQL_SUCCESS,
              Api().SQLPrepare(st, Text("INSERT INTO gen OVERRIDING USER VALUE VALUES (?, ?)"), SQL_NTS));
    SQLSMALLINT count = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    Api().SQLNumParams(st, &count);
    EXPECT_EQ(2, count);
    ASSERT_EQ(SQL_SUCCESS, Api().SQLDescribeParam(st, 2, &type, &size, &digits, &nullable));
    EXPECT_EQ(SQL_SMALLINT, type) << "the ignored marker still describes its column";
    char name[6] = "";
    SQLINTEGER id = 99;
    SQLLEN nts = SQL_NTS;
    Api().SQLBindParameter(st, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 5, 0, name, sizeof name, &nts);
    Api().SQLBindParameter(st, 2, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &id, 0, nullptr);
    for (const char* each : {"a", "b"}) {
        std::strcpy(name, each);
        ASSERT_EQ(SQL_SUCCESS, Api().SQLExecute(st)) << db.Diag(SQL_HANDLE_STMT, st).Message;
    }
    Api().SQLFreeHandle(SQL_HANDLE_STMT, st);
    EXPECT_EQ((std::vector<std::string>{"7|a", "8|b"}), db.Rows("SELECT id, name FROM gen ORDER BY id"));
}

TEST_F(CliApiTest, UpsertStatementOfTheProductRunsPreparedPerRow) {
    TDb2Client db;
    Open(db);
    db.Ok(
        "create table \"S\".\"T\" (\r\n\"ID\" integer not null  generated by default as identity (start with "
        "1 "
        "increment by 1),\r\n\"NAME\" varchar(50),\r\n\"SEEN\" time,\r\nCONSTRAINT pk_T PRIMARY "
        "KEY(\"ID\")\r\n)");
    const char* merge =
        "MERGE INTO \"S\".\"T\" AS tab\r\nUSING (VALUES\r\n\t(?,?,TIMESTAMP_FORMAT(?,'YYYY-MM-DD "
        "HH24:MI:SS'))\r\n) AS merge (\"ID\",\"NAME\",\"SEEN\")\r\nON tab.\"ID\" = merge.\"ID\"\r\n"
        "WHEN MATCHED THEN\r\n\tUPDATE SET tab.\"ID\"=merge.\"ID\",tab.\"NAME\"=merge.\"NAME\","
        "tab.\"SEEN\"=merge.\"SEEN\"\r\nWHEN NOT MATCHED THEN\r\n\tINSERT (\"ID\",\"NAME\",\"SEEN\")\r\n"
        "\tVALUES (merge.\"ID\",merge.\"NAME\",merge.\"SEEN\")";
    SQLHSTMT st = db.NewStmt();
    ASSERT_EQ(SQL_SUCCESS, Api().SQLPrepare(st, Text(merge), SQL_NTS))
        << db.Diag(SQL_HANDLE_STMT, st).Message;
    char id[8], name[16], seen[32];
    SQLLEN nts = SQL_NTS;
    Api().SQLBindParameter(st, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 8, 0, id, sizeof id, &nts);
    Api().SQLBindParameter(st, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 16, 0, name, sizeof name, &nts);
    Api().SQLBindParameter(st, 3, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 32, 0, seen, sizeof seen, &nts);
    struct TRow {
        const char *Id, *Name, *Seen;
    } rows[] = {{"1", "one", "2014-05-06 10:20:30"},
                {"2", "two", "2014-05-06 11:00:00"},
                {"1", "uno", "2014-05-07 12:00:00"}};
    for (const auto& r : rows) {
        std::strcpy(id, r.Id);
        std::strcpy(name, r.Name);
        std::strcpy(seen, r.Seen);
        ASSERT_EQ(SQL_SUCCESS, Api().SQLExecute(st)) << db.Diag(SQL_HANDLE_STMT, st).Message;
        SQLLEN count = 0;
        Api().SQLRowCount(st, &count);
        EXPECT_EQ(1, count);
    }
    Api().SQLFreeHandle(SQL_HANDLE_STMT, st);
    SQLHSTMT q = db.NewStmt();
    Api().SQLExecDirect(q, Text("SELECT ID, NAME FROM \"S\".\"T\""), SQL_NTS);
    SQLLEN autoId = -1, autoName = -1;
    Api().SQLColAttribute(q, 1, SQL_DESC_AUTO_UNIQUE_VALUE, nullptr, 0, nullptr, &autoId);
    Api().SQLColAttribute(q, 2, SQL_DESC_AUTO_UNIQUE_VALUE, nullptr, 0, nullptr, &autoName);
    EXPECT_EQ(SQL_TRUE, autoId);
    EXPECT_EQ(SQL_FALSE, autoName);
    Api().SQLFreeHandle(SQL_HANDLE_STMT, q);
    EXPECT_EQ((std::vector<std::string>{"1|uno|12:00:00", "2|two|11:00:00"}),
              db.Rows("select * from \"S\".\"T\" fetch first 100 rows only"));
    EXPECT_EQ(std::vector<std::string>{"2"}, db.Rows("select count(1) from (select * from \"S\".\"T\")"));
    EXPECT_EQ(
        (std::vector<std::string>{"ID|1|D", "NAME|NULL| ", "SEEN|NULL| "}),
        db.Rows("SELECT COLNAME, KEYSEQ, GENERATED FROM syscat.COLUMNS WHERE tabschema='S' and tabname='T' "
                "ORDER BY COLNO"));
}

// In a unit of work, a row whose update or insert fails takes back only itself: the rows before it stay
// for the commit.
TEST_F(CliApiTest, FailedUpsertRowInAUnitOfWorkTakesBackOnlyItself) {
    TDb2Client db, other;
    Open(db);
    Open(other);
    db.Ok("CREATE TABLE up (id INT NOT NULL PRIMARY KEY, name VARCHAR(5))");
    ASSERT_EQ(SQL_SUCCESS, Api().SQLSetConnectAttr(db.Dbc(), SQL_ATTR_AUTOCOMMIT,
                                                   reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0));
    SQLHSTMT st = db.NewStmt();
    ASSERT_EQ(SQL_SUCCESS,
              Api().SQLPrepare(st,
                               Text("MERGE INTO up AS tab USING (VALUES (?, ?)) AS merge (id, name) "
                                    "ON tab.id = merge.id WHEN MATCHED THEN UPDATE SET tab.id = "
                                    "merge.id, tab.name = merge.name WHEN NOT MATCHED THEN INSERT "
                                    "(id, name) VALUES (merge.id, merge.name)"),
                               SQL_NTS));
    char id[8], name[16];
    SQLLEN nts = SQL_NTS;
    Api().SQLBindParameter(st, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 8, 0, id, sizeof id, &nts);
    Api().SQLBindParameter(st, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 16, 0, name, sizeof name, &nts);
    struct TRow {
        const char *Id, *Name;
        SQLRETURN Rc;
    } rows[] = {{"1", "one", SQL_SUCCESS},   {"1", "too long", SQL_ERROR}, {"2", "too long", SQL_ERROR},
                {"2", "two", SQL_SUCCESS},   {"2", "deux", SQL_SUCCESS},   {"3", "three", SQL_SUCCESS},
                {"3", "too long", SQL_ERROR}};
    for (const auto& r : rows) {
        std::strcpy(id, r.Id);
        std::strcpy(name, r.Name);
        EXPECT_EQ(r.Rc, Api().SQLExecute(st)) << r.Id << " " << r.Name;
    }
    std::strcpy(name, "gone");  // the statement holds no copy of the last row's values
    EXPECT_EQ((std::vector<std::string>{"1|one", "2|deux", "3|three"}),
              db.Rows("SELECT * FROM up ORDER BY id"));
    Api().SQLFreeHandle(SQL_HANDLE_STMT, st);
    ASSERT_EQ(SQL_SUCCESS, Api().SQLEndTran(SQL_HANDLE_DBC, db.Dbc(), SQL_COMMIT));
    EXPECT_EQ((std::vector<std::string>{"1|one", "2|deux", "3|three"}),
              other.Rows("SELECT * FROM up ORDER BY id"));
}

TEST_F(CliApiTest, RowCountsAndNoDataForSearchedChanges) {
    TDb2Client db;
    Open(db);
    db.Ok("CREATE TABLE r (a INT)");
    struct TCase {
        const char* Sql;
        SQLRETURN Rc;
        SQLLEN Count;
    } cases[] = {{"INSERT INTO r VALUES (1), (2), (3)", SQL_SUCCESS, 3},
                 {"UPDATE r SET a = a + 1 WHERE a >= 2", SQL_SUCCESS, 2},
                 {"UPDATE r SET a = 0 WHERE a > 100", SQL_NO_DATA, 0},
                 {"DELETE FROM r WHERE a = 100", SQL_NO_DATA, 0},
                 {"DELETE FROM r", SQL_SUCCESS, 3},
                 {"SELECT * FROM r", SQL_SUCCESS, -1}};
    for (const auto& c : cases) {
        SQLHSTMT st = db.NewStmt();
        EXPECT_EQ(c.Rc, Api().SQLExecDirect(st, Text(c.Sql), SQL_NTS)) << c.Sql;
        SQLLEN count = 99;
        Api().SQLRowCount(st, &count);
        EXPECT_EQ(c.Count, count) << c.Sql;
        Api().SQLFreeHandle(SQL_HANDLE_STMT, st);
    }
}

TEST_F(CliApiTest, ManualCommitRollbackAndStatementAtomicity) {
    TDb2Client a, b;
    Open(a);
    Open(b);
    a.Ok("CREATE TABLE tx (k INT NOT NULL PRIMARY KEY)");
    ASSERT_EQ(SQL_SUCCESS, Api().SQLSetConnectAttr(a.Dbc(), SQL_ATTR_AUTOCOMMIT,
                                                   reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0));
    a.Ok("INSERT INTO tx VALUES (1)");
    Api().SQLEndTran(SQL_HANDLE_DBC, a.Dbc(), SQL_ROLLBACK);
    EXPECT_EQ(std::vector<std::string>{"0"}, a.Rows("SELECT count(*) FROM tx"));

    a.Ok("INSERT INTO tx VALUES (1)");
    a.Ok("INSERT INTO tx VALUES (2)");
    EXPECT_EQ("23505", a.ErrorState("INSERT INTO tx VALUES (3), (1)"));
    a.Ok("INSERT INTO tx VALUES (4)");
    EXPECT_EQ(SQL_ERROR, Api().SQLDisconnect(a.Dbc()));
    EXPECT_EQ("25000", a.Diag(SQL_HANDLE_DBC, a.Dbc()).State);
    Api().SQLEndTran(SQL_HANDLE_DBC, a.Dbc(), SQL_COMMIT);
    EXPECT_EQ((std::vector<std::string>{"1", "2", "4"}), b.Rows("SELECT k FROM tx ORDER BY k"));

    // COMMIT and ROLLBACK as statements.
    a.Ok("INSERT INTO tx VALUES (5)");
    a.Ok("ROLLBACK");
    a.Ok("INSERT INTO tx VALUES (6)");
    a.Ok("COMMIT WORK");
    EXPECT_EQ((std::vector<std::string>{"1", "2", "4", "6"}), b.Rows("SELECT k FROM tx ORDER BY k"));

    // A unit of work that read, then writes after another connection committed: the write succeeds, as
    // under DB2's cursor stability, and sees the other connection's row.
    EXPECT_EQ(std::vector<std::string>{"4"}, a.Rows("SELECT count(*) FROM tx"));
    b.Ok("INSERT INTO tx VALUES (7)");
    a.Ok("INSERT INTO tx VALUES (8)");
    EXPECT_EQ("23505", a.ErrorState("INSERT INTO tx VALUES (7)"));
    a.Ok("COMMIT");
    EXPECT_EQ((std::vector<std::string>{"1", "2", "4", "6", "7", "8"}),
              b.Rows("SELECT k FROM tx ORDER BY k"));
}

// CURRENT LOCK TIMEOUT says how long a write waits for another connection's unit of work: NOT WAIT
// fails at once, WAIT waits until the other one commits.
TEST_F(CliApiTest, LockTimeoutSaysHowLongAWriteWaitsForAnotherConnection) {
    TDb2Client holder, waiter;
    Open(holder);
    Open(waiter);
    holder.Ok("CREATE TABLE lk (k INT)");
    EXPECT_EQ(std::vector<std::string>{"30"}, waiter.Rows("VALUES CURRENT LOCK TIMEOUT"));
    const struct {
        const char* Sql;
        const char* Register;
    } settings[] = {{"SET CURRENT LOCK TIMEOUT NOT WAIT", "0"}, {"SET LOCK TIMEOUT = WAIT 5", "5"},
                    {"SET CURRENT LOCK TIMEOUT WAIT", "-1"},    {"SET CURRENT LOCK TIMEOUT NULL", "30"},
                    {"SET CURRENT LOCK TIMEOUT = -1", "-1"},    {"SET CURRENT LOCK TIMEOUT 32767", "32767"}};
    for (const auto& setting : settings) {
        waiter.Ok(setting.Sql);
        EXPECT_EQ(std::vector<std::string>{setting.Register}, waiter.Rows("VALUES CURRENT LOCK TIMEOUT"))
            << setting.Sql;
    }
    EXPECT_EQ("428B7", waiter.ErrorState("SET CURRENT LOCK TIMEOUT 32768"));
    EXPECT_EQ("428B7", waiter.ErrorState("SET CURRENT LOCK TIMEOUT WAIT -2"));

    ASSERT_EQ(SQL_SUCCESS, Api().SQLSetConnectAttr(holder.Dbc(), SQL_ATTR_AUTOCOMMIT,
                                                   reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0));
    holder.Ok("INSERT INTO lk VALUES (1)");
    waiter.Ok("SET CURRENT LOCK TIMEOUT NOT WAIT");
    EXPECT_EQ("57033", waiter.ErrorState("INSERT INTO lk VALUES (2)"));

    waiter.Ok("SET CURRENT LOCK TIMEOUT WAIT");
    std::thread commitSoon([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Api().SQLEndTran(SQL_HANDLE_DBC, holder.Dbc(), SQL_COMMIT);
    });
    waiter.Ok("INSERT INTO lk VALUES (2)");
    commitSoon.join();
    EXPECT_EQ((std::vector<std::string>{"1", "2"}), waiter.Rows("SELECT k FROM lk ORDER BY k"));
}

// A sequence gives no value out twice, also after a rollback; PREVIOUS VALUE is each connection's own.
TEST_F(CliApiTest, SequenceValuesOutliveRollbackAndPreviousValueIsPerConnection) {
    TDb2Client a, b;
    Open(a);
    Open(b);
    a.Ok("CREATE SEQUENCE q");
    ASSERT_EQ(SQL_SUCCESS, Api().SQLSetConnectAttr(a.Dbc(), SQL_ATTR_AUTOCOMMIT,
                                                   reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0));
    EXPECT_EQ((std::vector<std::string>{"1", "2"}), a.Rows("VALUES NEXT VALUE FOR q, NEXT VALUE FOR q"));
    a.Ok("ROLLBACK");
    EXPECT_EQ(std::vector<std::string>{"3"}, a.Rows("VALUES NEXT VALUE FOR q"));
    a.Ok("COMMIT");
    EXPECT_EQ(std::vector<std::string>{"4"}, b.Rows("VALUES NEXT VALUE FOR q"));
    EXPECT_EQ(std::vector<std::string>{"3"}, a.Rows("VALUES PREVIOUS VALUE FOR q"));
    EXPECT_EQ(std::vector<std::string>{"4"}, b.Rows("VALUES PREVIOUS VALUE FOR q"));
}

TEST_F(CliApiTest, ReusedStatementsSeeSchemaChangesOfOtherConnections) {
    TDb2Client a, b;
    Open(a);
    Open(b);
    a.Ok("CREATE TABLE sc (k INT NOT NULL, v VARCHAR(5), w INT)");
    a.Ok("INSERT INTO sc VALUES (1, 'abcde', 1)");
    a.Ok("SET SCHEMA other");
    EXPECT_EQ("42704", a.ErrorState("INSERT INTO sc VALUES (1, 'abcde', 1)"));
    a.Ok("SET SCHEMA alice");
    b.Ok("DROP TABLE sc");
    b.Ok("CREATE TABLE sc (k INT NOT NULL, v VARCHAR(2), w INT)");
    EXPECT_EQ("22001", a.ErrorState("INSERT INTO sc VALUES (2, 'abcde', 1)"));
    a.Ok("INSERT INTO sc VALUES (3, 'ab', 5)");
    b.Ok("ALTER TABLE sc ADD COLUMN x INT");
    EXPECT_EQ("42802", a.ErrorState("INSERT INTO sc VALUES (4, 'ab', 1)"));
    EXPECT_EQ((std::vector<std::string>{"3|ab|5|NULL"}), a.Rows("SELECT * FROM sc"));
    // Changes of a column's type, nullability and default reach statements the other connection reuses.
    b.Ok("ALTER TABLE sc ALTER COLUMN v SET DATA TYPE VARCHAR(5) ALTER COLUMN w SET NOT NULL");
    a.Ok("INSERT INTO sc VALUES (5, 'abcde', 1, 0)");
    EXPECT_EQ("23502", a.ErrorState("INSERT INTO sc VALUES (6, 'ab', NULL, 0)"));
    b.Ok("ALTER TABLE sc ALTER COLUMN x SET DEFAULT 7");
    a.Ok("INSERT INTO sc (k, w) VALUES (8, 1)");
    EXPECT_EQ((std::vector<std::string>{"7"}), a.Rows("SELECT x FROM sc WHERE k = 8"));
}

TEST_F(CliApiTest, OpenCursorSurvivesCommitsOnTheSameConnection) {
    TDb2Client db;
    Open(db);
    db.Ok("CREATE TABLE src (n INT)");
    db.Ok("CREATE TABLE dst (n INT)");
    db.Ok("INSERT INTO src VALUES (1), (2), (3)");
    Api().SQLSetConnectAttr(db.Dbc(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                            0);
    SQLHSTMT reader = db.NewStmt();
    SQLHSTMT writer = db.NewStmt();
    ASSERT_EQ(SQL_SUCCESS, Api().SQLExecDirect(reader, Text("SELECT n FROM src ORDER BY n"), SQL_NTS));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLPrepare(writer, Text("INSERT INTO dst VALUES (?)"), SQL_NTS));
    SQLINTEGER n = 0;
    SQLLEN ind = 0;
    Api().SQLBindParameter(writer, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &n, 0, nullptr);
    int copied = 0;
    while (Api().SQLFetch(reader) == SQL_SUCCESS) {
        ASSERT_EQ(SQL_SUCCESS, Api().SQLGetData(reader, 1, SQL_C_SLONG, &n, 0, &ind));
        ASSERT_EQ(SQL_SUCCESS, Api().SQLExecute(writer)) << db.Diag(SQL_HANDLE_STMT, writer).Message;
        ASSERT_EQ(SQL_SUCCESS, Api().SQLEndTran(SQL_HANDLE_DBC, db.Dbc(), SQL_COMMIT))
            << db.Diag(SQL_HANDLE_DBC, db.Dbc()).Message;
        ++copied;
    }
    EXPECT_EQ(3, copied);

    // SQL_ATTR_MAX_ROWS caps every result of the statement.
    Api().SQLSetStmtAttr(reader, SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(2), 0);
    ASSERT_EQ(SQL_SUCCESS, Api().SQLExecDirect(reader, Text("SELECT n FROM src"), SQL_NTS));
    EXPECT_EQ(2u, FetchAll(Api(), reader).size());
    Api().SQLFreeHandle(SQL_HANDLE_STMT, reader);
    Api().SQLFreeHandle(SQL_HANDLE_STMT, writer);
    TDb2Client other;
    Open(other);
    EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}), other.Rows("SELECT n FROM dst ORDER BY n"));
}

TEST_F(CliApiTest, ErrorsCarrySqlStateSqlCodeAndDb2Message) {
    TDb2Client db;
    Open(db);
    db.Ok("CREATE TABLE e (k INT NOT NULL PRIMARY KEY, v VARCHAR(2))");
    db.Ok("INSERT INTO e VALUES (1, 'a')");
    struct TCase {
        const char* Sql;
        const char* State;
        int Native;
        const char* Prefix;
    } cases[] = {{"INSERT INTO e VALUES (1, 'b')", "23505", -803, "SQL0803N"},
                 {"INSERT INTO e VALUES (2, 'abc')", "22001", -404, "SQL0404N"},
                 {"INSERT INTO e VALUES (NULL, 'a')", "23502", -407, "SQL0407N"},
                 {"SELECT * FROM nowhere", "42704", -204, "SQL0204N"},
                 {"SELECT nope FROM e", "42703", -206, "SQL0206N"},
                 {"SELEC * FROM e", "42601", -104, "SQL0104N"},
                 {"  ", "42617", -198, "SQL0198N"}};
    for (const auto& c : cases) {
        EXPECT_EQ(SQL_ERROR, db.Exec(c.Sql));
        const TDiagInfo& d = db.LastDiag();
        EXPECT_EQ(c.State, d.State) << c.Sql;
        EXPECT_EQ(c.Native, d.Native) << c.Sql;
        EXPECT_EQ(0u, d.Message.find(c.Prefix)) << d.Message;
        EXPECT_NE(std::string::npos, d.Message.find(std::string("SQLSTATE=") + c.State)) << d.Message;
    }
}

TEST_F(CliApiTest, GetInfoNamesADb2Server) {
    TDb2Client db;
    Open(db);
    char buf[64];
    SQLSMALLINT len = 0;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLGetInfo(db.Dbc(), SQL_DBMS_NAME, buf, sizeof buf, &len));
    EXPECT_EQ(0, std::strncmp(buf, "DB2/", 4)) << buf;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLGetInfo(db.Dbc(), SQL_DBMS_VER, buf, sizeof buf, &len));
    EXPECT_NE('6', buf[0]) << buf;
    EXPECT_EQ(std::vector<std::string>{"11050900"}, db.Rows("SELECT versionnumber FROM sysibm.sysversions"));
}

TEST_F(CliApiTest, CatalogFunctionsDescribeTablesColumnsAndKeys) {
    TDb2Client db;
    Open(db);
    db.Ok(
        "CREATE TABLE app.orders (id INT NOT NULL, line SMALLINT NOT NULL, note VARCHAR(40), amt "
        "DECIMAL(9,2), "
        "CONSTRAINT pk_orders PRIMARY KEY (id, line))");
    db.Ok("CREATE UNIQUE INDEX app.ux_note ON app.orders (note)");
    db.Ok("CREATE TABLE app.other (x INT)");
    db.Ok("CREATE VIEW app.v_orders AS SELECT id FROM app.orders");
    db.Ok("COMMENT ON TABLE app.orders IS 'Order lines'");
    db.Ok("COMMENT ON COLUMN app.orders.note IS 'Free text'");
    db.Ok(
        "CREATE TABLE app.ship (n SMALLINT NOT NULL, o INT NOT NULL, CONSTRAINT fk_ship FOREIGN KEY (o, n) "
        "REFERENCES app.orders ON DELETE CASCADE)");

    auto run = [&](auto call) {
        SQLHSTMT st = db.NewStmt();
        EXPECT_EQ(SQL_SUCCESS, call(st)) << db.Diag(SQL_HANDLE_STMT, st).Message;
        auto rows = FetchAll(Api(), st);
        Api().SQLFreeHandle(SQL_HANDLE_STMT, st);
        return rows;
    };
    EXPECT_EQ((std::vector<std::string>{"NULL|APP|ORDERS|TABLE|Order lines", "NULL|APP|OTHER|TABLE|NULL",
                                        "NULL|APP|SHIP|TABLE|NULL"}),
              run([&](SQLHSTMT st) {
                  return Api().SQLTables(st, nullptr, 0, Text("APP"), SQL_NTS, Text("%"), SQL_NTS,
                                         Text("'TABLE'"), SQL_NTS);
              }));
    EXPECT_EQ((std::vector<std::string>{"NULL|APP|V_ORDERS|VIEW|NULL"}), run([&](SQLHSTMT st) {
                  return Api().SQLTables(st, nullptr, 0, Text("AP_"), SQL_NTS, Text("V\\_%"), SQL_NTS,
                                         nullptr, 0);
              }));
    EXPECT_EQ((std::vector<std::string>{
                  "NULL|APP|ORDERS|ID|4|INTEGER|10|4|0|10|0|NULL|NULL|4|NULL|NULL|1|NO",
                  "NULL|APP|ORDERS|LINE|5|SMALLINT|5|2|0|10|0|NULL|NULL|5|NULL|NULL|2|NO",
                  "NULL|APP|ORDERS|NOTE|12|VARCHAR|40|40|NULL|NULL|1|Free text|NULL|12|NULL|40|3|YES",
                  "NULL|APP|ORDERS|AMT|3|DECIMAL|9|11|2|10|1|NULL|NULL|3|NULL|NULL|4|YES"}),
              run([&](SQLHSTMT st) {
                  return Api().SQLColumns(st, nullptr, 0, Text("APP"), SQL_NTS, Text("ORDERS"), SQL_NTS,
                                          nullptr, 0);
              }));
    EXPECT_EQ(
        (std::vector<std::string>{"NULL|APP|ORDERS|ID|1|PK_ORDERS", "NULL|APP|ORDERS|LINE|2|PK_ORDERS"}),
        run([&](SQLHSTMT st) {
            return Api().SQLPrimaryKeys(st, nullptr, 0, Text("APP"), SQL_NTS, Text("ORDERS"), SQL_NTS);
        }));
    EXPECT_EQ((std::vector<std::string>{"NULL|APP|ORDERS|NULL|NULL|NULL|0|NULL|NULL|NULL|-1|-1|NULL",
                                        "NULL|APP|ORDERS|0|APP|PK_ORDERS|3|1|ID|A|-1|-1|NULL",
                                        "NULL|APP|ORDERS|0|APP|PK_ORDERS|3|2|LINE|A|-1|-1|NULL",
                                        "NULL|APP|ORDERS|0|APP|UX_NOTE|3|1|NOTE|A|-1|-1|NULL"}),
              run([&](SQLHSTMT st) {
                  return Api().SQLStatistics(st, nullptr, 0, Text("APP"), SQL_NTS, Text("ORDERS"), SQL_NTS,
                                             SQL_INDEX_ALL, SQL_QUICK);
              }));
    // From the parent's side, from the child's and between the two alike.
    const std::vector<std::string> shipKey = {
        "NULL|APP|ORDERS|ID|NULL|APP|SHIP|O|1|3|0|FK_SHIP|PK_ORDERS|7",
        "NULL|APP|ORDERS|LINE|NULL|APP|SHIP|N|2|3|0|FK_SHIP|PK_ORDERS|7"};
    for (auto [pk, fk] : {std::pair{"ORDERS", (const char*)nullptr}, {nullptr, "SHIP"}, {"ORDERS", "SHIP"}})
        EXPECT_EQ(shipKey, run([&](SQLHSTMT st) {
                      return Api().SQLForeignKeys(st, nullptr, 0, Text("APP"), SQL_NTS, Text(pk), SQL_NTS,
                                                  nullptr, 0, Text("APP"), SQL_NTS, Text(fk), SQL_NTS);
                  }));
    EXPECT_TRUE(run([&](SQLHSTMT st) {
                    return Api().SQLForeignKeys(st, nullptr, 0, nullptr, 0, Text("SHIP"), SQL_NTS, nullptr, 0,
                                                nullptr, 0, nullptr, 0);
                }).empty());
    EXPECT_EQ((std::vector<std::string>{"2|ID|4|INTEGER|10|4|0|1", "2|LINE|5|SMALLINT|5|2|0|1"}),
              run([&](SQLHSTMT st) {
                  return Api().SQLSpecialColumns(st, SQL_BEST_ROWID, nullptr, 0, Text("APP"), SQL_NTS,
                                                 Text("ORDERS"), SQL_NTS, SQL_SCOPE_SESSION, SQL_NULLABLE);
              }));
}

TEST_F(CliApiTest, KeyColumnsOfConstraintsAreListedAlsoInDatabasesOfEarlierVersions) {
    const std::vector<std::string> expected = {"KT|A|1", "KT|B|2", "KU|C|1", "SYSIBM|D|1"};
    const std::string query =
        "SELECT CASE WHEN constname LIKE 'SQL%' THEN 'SYSIBM' ELSE constname END, colname, "
        "colseq FROM syscat.keycoluse WHERE tabname = 'K' ORDER BY 1, 3";
    std::string path = Home.File("keys.db");
    {
        TDb2Client db;
        db.CreateOnConnect();
        ASSERT_EQ(SQL_SUCCESS, db.DriverConnect("DATABASE=" + path + ";UID=carl;PWD=x"))
            << db.LastDiag().Message;
        db.Ok(
            "CREATE TABLE k (a INT NOT NULL, b INT NOT NULL, c INT NOT NULL, d INT NOT NULL UNIQUE, e INT, "
            "CONSTRAINT kt PRIMARY KEY (a, b), CONSTRAINT ku UNIQUE (c))");
        db.Ok("CREATE UNIQUE INDEX ke ON k (e)");
        EXPECT_EQ(expected, db.Rows(query));
    }
    // The catalog as earlier versions made it: no mark on constraint indexes, nothing of foreign keys, NULL
    // keys or sequences, and none of the views that show them.
    sqlite3* raw = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &raw));
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(raw,
                                      "DROP VIEW \"SYSCAT.TABLES\"; DROP VIEW \"SYSCAT.KEYCOLUSE\"; "
                                      "DROP VIEW \"SYSCAT.INDEXES\"; "
                                      "DROP VIEW \"SYSCAT.REFERENCES\"; DROP VIEW \"SYSCAT.TABCONST\"; "
                                      "DROP TABLE db2_references; DROP TABLE db2_refcols; "
                                      "DROP VIEW \"SYSCAT.SEQUENCES\"; DROP TABLE db2_sequences; "
                                      "ALTER TABLE db2_indexes DROP COLUMN nullkeys; "
                                      "ALTER TABLE db2_indexes DROP COLUMN keyconstraint",
                                      nullptr, nullptr, nullptr))
        << sqlite3_errmsg(raw);
    sqlite3_close(raw);
    TDb2Client db;
    ASSERT_EQ(SQL_SUCCESS, db.DriverConnect("DATABASE=" + path + ";UID=carl;PWD=x")) << db.LastDiag().Message;
    EXPECT_EQ(expected, db.Rows(query));
    EXPECT_EQ((std::vector<std::string>{"KE|Y", "KT|Y", "KU|Y"}),
              db.Rows("SELECT indname, nullkeys FROM syscat.indexes WHERE indname LIKE 'K%' ORDER BY 1"));
    db.Ok("ALTER TABLE k ADD CONSTRAINT kf FOREIGN KEY (e) REFERENCES k (d)");
    EXPECT_EQ((std::vector<std::string>{"KF|F"}),
              db.Rows("SELECT constname, type FROM syscat.tabconst WHERE type = 'F'"));
    db.Ok("CREATE SEQUENCE q");
    EXPECT_EQ((std::vector<std::string>{"1"}), db.Rows("VALUES NEXT VALUE FOR q"));
}

// Foreign keys made before they had triggers get them when the database is opened: their errors name them.
TEST_F(CliApiTest, ForeignKeysOfEarlierVersionsNameThemselvesOnceOpened) {
    std::string path = Home.File("fk.db");
    {
        TDb2Client db;
        db.CreateOnConnect();
        ASSERT_EQ(SQL_SUCCESS, db.DriverConnect("DATABASE=" + path + ";UID=carl;PWD=x"))
            << db.LastDiag().Message;
        db.Ok("CREATE TABLE par (k INT NOT NULL PRIMARY KEY)");
        db.Ok(
            "CREATE TABLE dep (k INT, CONSTRAINT fk_dep FOREIGN KEY (k) REFERENCES par ON DELETE RESTRICT)");
        db.Ok("INSERT INTO par VALUES (1)");
        db.Ok("INSERT INTO dep VALUES (1)");
    }
    sqlite3* raw = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &raw));
    std::vector<std::string> triggers;
    sqlite3_exec(
        raw, "SELECT name FROM sqlite_master WHERE type = 'trigger'",
        [](void* out, int, char** values, char**) {
            static_cast<std::vector<std::string>*>(out)->push_back(values[0]);
            return 0;
        },
        &triggers, nullptr);
    EXPECT_EQ(4u, triggers.size());
    std::string drop = "DROP TABLE db2_remarks;";
    for (const auto& name : triggers) drop += " DROP TRIGGER \"" + name + "\";";
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(raw, drop.c_str(), nullptr, nullptr, nullptr)) << sqlite3_errmsg(raw);
    sqlite3_close(raw);

    TDb2Client db;
    ASSERT_EQ(SQL_SUCCESS, db.DriverConnect("DATABASE=" + path + ";UID=carl;PWD=x")) << db.LastDiag().Message;
    EXPECT_EQ(SQL_ERROR, db.Exec("DELETE FROM par"));
    EXPECT_EQ("23001", db.LastDiag().State);
    EXPECT_NE(std::string::npos, db.LastDiag().Message.find("\"CARL.DEP.FK_DEP\"")) << db.LastDiag().Message;
    EXPECT_EQ(SQL_ERROR, db.Exec("INSERT INTO dep VALUES (2)"));
    EXPECT_NE(std::string::npos, db.LastDiag().Message.find("\"CARL.DEP.FK_DEP\"")) << db.LastDiag().Message;
    db.Ok("COMMENT ON TABLE par IS 'Parents'");
    EXPECT_EQ(std::vector<std::string>{"Parents"},
              db.Rows("SELECT remarks FROM syscat.tables WHERE tabname = 'PAR'"));
}

// Another connection reads the schema again once a foreign key is added or dropped, and a unit of work that
// is rolled back takes its foreign key changes back.
TEST_F(CliApiTest, ForeignKeyChangesReachOtherConnectionsAndRollBack) {
    TDb2Client a, b;
    Open(a);
    Open(b);
    a.Ok("CREATE TABLE par (k INT NOT NULL PRIMARY KEY)");
    a.Ok("CREATE TABLE dep (k INT)");
    a.Ok("INSERT INTO par VALUES (1)");
    b.Ok("INSERT INTO dep VALUES (5)");
    b.Ok("DELETE FROM dep");
    a.Ok("ALTER TABLE dep ADD CONSTRAINT fk_dep FOREIGN KEY (k) REFERENCES par");
    EXPECT_EQ("23503", b.ErrorState("INSERT INTO dep VALUES (5)"));

    ASSERT_EQ(SQL_SUCCESS, Api().SQLSetConnectAttr(a.Dbc(), SQL_ATTR_AUTOCOMMIT,
                                                   reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0));
    a.Ok("ALTER TABLE dep DROP FOREIGN KEY fk_dep");
    a.Ok("INSERT INTO dep VALUES (7)");
    a.Ok("ROLLBACK");
    EXPECT_EQ("23503", a.ErrorState("INSERT INTO dep VALUES (7)"));
    a.Ok("ALTER TABLE dep ADD CONSTRAINT fk_two FOREIGN KEY (k) REFERENCES par ON DELETE CASCADE");
    a.Ok("ROLLBACK");
    EXPECT_EQ(std::vector<std::string>{"FK_DEP"}, b.Rows("SELECT constname FROM syscat.references"));
    b.Ok("INSERT INTO dep VALUES (1)");
    EXPECT_EQ("23504", b.ErrorState("DELETE FROM par"));
}

TEST_F(CliApiTest, CatalogNumberColumnsHaveTheirOdbcTypesWhateverTheFirstRow) {
    TDb2Client db;
    Open(db);
    db.Ok("CREATE TABLE k (id INT NOT NULL PRIMARY KEY, v VARCHAR(5))");
    struct TCase {
        const char* Function;
        SQLUSMALLINT Column;
        SQLSMALLINT SqlType;
    } cases[] = {{"statistics", 4, SQL_SMALLINT}, {"statistics", 7, SQL_SMALLINT},
                 {"statistics", 8, SQL_SMALLINT}, {"statistics", 11, SQL_INTEGER},
                 {"columns", 5, SQL_SMALLINT},    {"columns", 7, SQL_INTEGER},
                 {"columns", 9, SQL_SMALLINT},    {"primarykeys", 5, SQL_SMALLINT},
                 {"special", 1, SQL_SMALLINT},    {"special", 5, SQL_INTEGER}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Function) + " column " + std::to_string(c.Column));
        SQLHSTMT st = db.NewStmt();
        std::string f = c.Function;
        SQLRETURN rc = f == "statistics" ? Api().SQLStatistics(st, nullptr, 0, nullptr, 0, Text("K"), SQL_NTS,
                                                               SQL_INDEX_ALL, SQL_QUICK)
                       : f == "columns"
                           ? Api().SQLColumns(st, nullptr, 0, nullptr, 0, Text("K"), SQL_NTS, nullptr, 0)
                       : f == "primarykeys"
                           ? Api().SQLPrimaryKeys(st, nullptr, 0, nullptr, 0, Text("K"), SQL_NTS)
                           : Api().SQLSpecialColumns(st, SQL_BEST_ROWID, nullptr, 0, nullptr, 0, Text("K"),
                                                     SQL_NTS, SQL_SCOPE_SESSION, SQL_NULLABLE);
        ASSERT_EQ(SQL_SUCCESS, rc) << db.Diag(SQL_HANDLE_STMT, st).Message;
        SQLCHAR name[64];
        SQLSMALLINT type = 0;
        ASSERT_EQ(SQL_SUCCESS, Api().SQLDescribeCol(st, c.Column, name, sizeof name, nullptr, &type, nullptr,
                                                    nullptr, nullptr));
        EXPECT_EQ(c.SqlType, type);
        Api().SQLFreeHandle(SQL_HANDLE_STMT, st);
    }

    // The table's own statistics row comes first with NON_UNIQUE NULL; the index row gives the number.
    SQLHSTMT st = db.NewStmt();
    ASSERT_EQ(SQL_SUCCESS,
              Api().SQLStatistics(st, nullptr, 0, nullptr, 0, Text("K"), SQL_NTS, SQL_INDEX_ALL, SQL_QUICK));
    SQLSMALLINT nonUnique = -5;
    SQLLEN ind = 0;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLBindCol(st, 4, SQL_C_SHORT, &nonUnique, 0, &ind));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(st));
    EXPECT_EQ(SQL_NULL_DATA, ind);
    ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(st));
    EXPECT_EQ(0, nonUnique);
    EXPECT_EQ(static_cast<SQLLEN>(sizeof(SQLSMALLINT)), ind);
    Api().SQLFreeHandle(SQL_HANDLE_STMT, st);
}

TEST_F(CliApiTest, TwoProcessesWriteTheSameDatabase) {
    {
        TDb2Client db;
        Open(db);
        db.Ok("CREATE TABLE c (who INT, n INT)");
    }
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TDb2Client db;
        bool ok = db.Connect("APITEST", "alice", "pw1") == SQL_SUCCESS;
        for (int i = 0; ok && i < 200; ++i)
            ok = db.Exec("INSERT INTO c VALUES (2, " + std::to_string(i) + ")") == SQL_SUCCESS;
        _exit(ok ? 0 : 1);
    }
    TDb2Client db;
    Open(db);
    for (int i = 0; i < 200; ++i) db.Ok("INSERT INTO c VALUES (1, " + std::to_string(i) + ")");
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ((std::vector<std::string>{"1|200", "2|200"}),
              db.Rows("SELECT who, count(*) FROM c GROUP BY who ORDER BY who"));
}

}  // namespace
