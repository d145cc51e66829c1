// Decimals through the CLI: parameters of any C type find the stored key, the upsert the product runs
// looks the key up through its index, and SQLGetData gives back the exact digits.
#include <sqlite3.h>

#include <cstring>

#include "Db2Client.h"
#include "support/TestSupport.h"

namespace {

SQLCHAR* Text(const char* s) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s));
}

// The engine links the same SQLite as this test: an auto extension sees every connection it opens.
sqlite3* GEngineDb = nullptr;

int RememberConnection(sqlite3* db, char**, const sqlite3_api_routines*) {
    GEngineDb = db;
    return SQLITE_OK;
}

// Plan lines of every statement the engine keeps prepared on its connection that touches `table`.
std::vector<std::string> PlansOf(sqlite3* db, const std::string& table) {
    std::vector<std::string> plans;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s)) {
        std::string sql = sqlite3_sql(s);
        if (sql.find(table) == std::string::npos || sql.rfind("EXPLAIN", 0) == 0) continue;
        sqlite3_stmt* explain = nullptr;
        if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &explain, nullptr) !=
            SQLITE_OK) {
            plans.push_back("cannot explain: " + sql);
            continue;
        }
        while (sqlite3_step(explain) == SQLITE_ROW)
            plans.push_back(reinterpret_cast<const char*>(sqlite3_column_text(explain, 3)));
        sqlite3_finalize(explain);
    }
    return plans;
}

class DecimalKeyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("DB2EMBED_HOME", Home.Path().c_str(), 1);
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(RememberConnection));
        ASSERT_EQ(SQL_SUCCESS, Db.Create("DECKEYS", "dora", "pw")) << Db.LastDiag().Message;
        ASSERT_NE(nullptr, GEngineDb);
        Db.Ok("CREATE TABLE dk (k DECIMAL(12,2) NOT NULL PRIMARY KEY, v VARCHAR(10))");
    }
    void TearDown() override {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(RememberConnection));
        unsetenv("DB2EMBED_HOME");
    }
    const TDb2Api& Api() const { return TDb2Api::Get(); }
    TTempDir Home;
    TDb2Client Db;
};

// One key value bound as the C type a caller might use.
struct TKey {
    SQLSMALLINT CType;
    const char* Text;
    double Double;
    SQLINTEGER Int;
};

void BindKey(const TDb2Api& api, SQLHSTMT st, const TKey& key, char* text, double& d, SQLINTEGER& i,
             SQLLEN& ind) {
    ind = SQL_NTS;
    if (key.CType == SQL_C_CHAR) {
        std::strcpy(text, key.Text);
        api.SQLBindParameter(st, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 12, 2, text, 32, &ind);
    } else if (key.CType == SQL_C_DOUBLE) {
        d = key.Double;
        api.SQLBindParameter(st, 1, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &d, 0, nullptr);
    } else {
        i = key.Int;
        api.SQLBindParameter(st, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &i, 0, nullptr);
    }
}

TEST_F(DecimalKeyTest, UpsertMatchesTheKeyWhateverItsFormAndSearchesTheIndex) {
    // The product writes the target first; a hand-written statement may put the source first.
    for (const char* on : {"t.k = x.k", "x.k = t.k"}) {
        SCOPED_TRACE(on);
        Db.Ok("DELETE FROM dk");
        std::string merge =
            std::string("MERGE INTO dk AS t USING (VALUES (?, ?)) AS x (k, v) ON ") + on +
            " WHEN MATCHED THEN UPDATE SET v = x.v WHEN NOT MATCHED THEN INSERT (k, v) VALUES (x.k, x.v)";
        SQLHSTMT st = Db.NewStmt();
        ASSERT_EQ(SQL_SUCCESS, Api().SQLPrepare(st, Text(merge.c_str()), SQL_NTS))
            << Db.Diag(SQL_HANDLE_STMT, st).Message;
        char key[32], value[16];
        double d = 0;
        SQLINTEGER i = 0;
        SQLLEN keyInd = SQL_NTS, nts = SQL_NTS;
        Api().SQLBindParameter(st, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0, value, sizeof value,
                               &nts);
        struct TCase {
            TKey Key;
            const char* Value;
        } cases[] = {{{SQL_C_CHAR, "12.5", 0, 0}, "a"},      {{SQL_C_DOUBLE, nullptr, 12.5, 0}, "b"},
                     {{SQL_C_CHAR, "12.50", 0, 0}, "c"},     {{SQL_C_SLONG, nullptr, 0, 7}, "d"},
                     {{SQL_C_CHAR, "7.00", 0, 0}, "e"},      {{SQL_C_CHAR, "-0", 0, 0}, "f"},
                     {{SQL_C_DOUBLE, nullptr, 0.0, 0}, "g"}, {{SQL_C_CHAR, "1e1", 0, 0}, "h"}};
        for (const auto& c : cases) {
            BindKey(Api(), st, c.Key, key, d, i, keyInd);
            std::strcpy(value, c.Value);
            EXPECT_EQ(SQL_SUCCESS, Api().SQLExecute(st)) << Db.Diag(SQL_HANDLE_STMT, st).Message;
        }
        EXPECT_EQ((std::vector<std::string>{"0.00|g", "7.00|e", "10.00|h", "12.50|c"}),
                  Db.Rows("SELECT k, v FROM dk ORDER BY k"));
        std::vector<std::string> plans = PlansOf(GEngineDb, ".DK\"");
        EXPECT_FALSE(plans.empty());
        for (const auto& line : plans) EXPECT_EQ(std::string::npos, line.find("SCAN T")) << line;
        Api().SQLFreeHandle(SQL_HANDLE_STMT, st);
    }
}

TEST_F(DecimalKeyTest, QueryParametersOfEveryTypeFindTheKey) {
    Db.Ok("INSERT INTO dk VALUES (12.5, 'x'), (7, 'y'), (-3.25, 'z')");
    SQLHSTMT st = Db.NewStmt();
    ASSERT_EQ(SQL_SUCCESS, Api().SQLPrepare(st, Text("SELECT v FROM dk WHERE k = ?"), SQL_NTS));
    struct TCase {
        TKey Key;
        const char* Expected;
    } cases[] = {{{SQL_C_CHAR, "12.5", 0, 0}, "x"},
                 {{SQL_C_DOUBLE, nullptr, 12.5, 0}, "x"},
                 {{SQL_C_SLONG, nullptr, 0, 7}, "y"},
                 {{SQL_C_CHAR, " -3.250 ", 0, 0}, "z"},
                 {{SQL_C_DOUBLE, nullptr, -3.25, 0}, "z"}};
    for (const auto& c : cases) {
        char key[32];
        double d = 0;
        SQLINTEGER i = 0;
        SQLLEN ind = SQL_NTS;
        BindKey(Api(), st, c.Key, key, d, i, ind);
        ASSERT_EQ(SQL_SUCCESS, Api().SQLExecute(st)) << Db.Diag(SQL_HANDLE_STMT, st).Message;
        EXPECT_EQ(std::vector<std::string>{c.Expected}, FetchAll(Api(), st))
            << (c.Key.Text ? c.Key.Text : "number");
        Api().SQLCloseCursor(st);
    }
    std::vector<std::string> plans = PlansOf(GEngineDb, ".DK\"");
    ASSERT_FALSE(plans.empty());
    // The engine keeps finished statements for reuse: the INSERT's rows of constants are no table scan.
    for (const auto& line : plans)
        if (line.find("CONSTANT ROW") == std::string::npos)
            EXPECT_EQ(std::string::npos, line.find("SCAN")) << line;
    Api().SQLFreeHandle(SQL_HANDLE_STMT, st);
}

TEST_F(DecimalKeyTest, GetDataGivesTheExactDigitsInEveryCType) {
    Db.Ok("CREATE TABLE big (w DECIMAL(19,0), x DECIMAL(31,10), y DECIMAL(5,2))");
    Db.Ok("INSERT INTO big VALUES (9223372036854775807, -123456789012345678901.0123456789, -12.75)");
    SQLHSTMT st = Db.NewStmt();
    ASSERT_EQ(SQL_SUCCESS, Api().SQLExecDirect(st, Text("SELECT w, x, y, w, y, y FROM big"), SQL_NTS));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(st));
    char text[64];
    SQLLEN ind = 0;
    SQLBIGINT whole = 0;
    SQLINTEGER truncated = 0;
    double d = 0;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLGetData(st, 1, SQL_C_SBIGINT, &whole, 0, &ind));
    EXPECT_EQ(9223372036854775807LL, whole);
    ASSERT_EQ(SQL_SUCCESS, Api().SQLGetData(st, 2, SQL_C_CHAR, text, sizeof text, &ind));
    EXPECT_STREQ("-123456789012345678901.0123456789", text);
    ASSERT_EQ(SQL_SUCCESS, Api().SQLGetData(st, 3, SQL_C_SLONG, &truncated, 0, &ind));
    EXPECT_EQ(-12, truncated);
    ASSERT_EQ(SQL_SUCCESS, Api().SQLGetData(st, 4, SQL_C_CHAR, text, sizeof text, &ind));
    EXPECT_STREQ("9223372036854775807", text);
    ASSERT_EQ(SQL_SUCCESS, Api().SQLGetData(st, 5, SQL_C_DOUBLE, &d, 0, &ind));
    EXPECT_EQ(-12.75, d);
    ASSERT_EQ(SQL_SUCCESS, Api().SQLGetData(st, 6, SQL_C_CHAR, text, sizeof text, &ind));
    EXPECT_STREQ("-12.75", text);
    Api().SQLFreeHandle(SQL_HANDLE_STMT, st);
}

}  // namespace
