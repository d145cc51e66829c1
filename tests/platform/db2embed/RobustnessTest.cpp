// Input built to break the parser: deep nesting, very long expressions and random or mutated
// statements must end in an SQL error, never in a crash or a hang.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <random>

#include "Db2Client.h"
#include "support/TestSupport.h"

namespace {

std::string Repeat(const std::string& part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

std::string Joined(const std::string& item, const std::string& separator, int times) {
    std::string out = item;
    for (int i = 1; i < times; ++i) out += separator + item;
    return out;
}

class RobustnessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("DB2EMBED_HOME", Home.Path().c_str(), 1);
        ASSERT_EQ(SQL_SUCCESS, Db.Create("ROBUST", "tester", "pw")) << Db.LastDiag().Message;
        Db.Ok("CREATE TABLE t (id INT NOT NULL PRIMARY KEY, name VARCHAR(20), amount DECIMAL(9,2))");
        Db.Ok("INSERT INTO t VALUES (1, 'a', 1.5), (2, 'b', NULL)");
    }
    void TearDown() override { unsetenv("DB2EMBED_HOME"); }
    TTempDir Home;
    TDb2Client Db;
};

TEST_F(RobustnessTest, DeepNestingAndHugeExpressionsFailWith54001) {
    struct TCase {
        const char* Name;
        std::string Sql;
        const char* State;  // "" when the statement runs
    } cases[] = {
        {"parentheses", "VALUES " + Repeat("(", 5000) + "1" + Repeat(")", 5000), "54001"},
        {"unbalanced parentheses", "VALUES " + Repeat("(", 100000), "54001"},
        {"signs", "VALUES " + Repeat("- ", 50000) + "1", "54001"},
        {"NOT", "SELECT id FROM t WHERE " + Repeat("NOT ", 20000) + "id = 1", "54001"},
        {"subqueries", "SELECT * FROM " + Repeat("(SELECT * FROM ", 3000) + "t" + Repeat(")", 3000), "54001"},
        {"scalar subqueries",
         "SELECT " + Repeat("(SELECT ", 3000) + "1" + Repeat(" FROM t WHERE id = 1)", 3000) + " FROM t",
         "54001"},
        {"nested joins",
         "SELECT 1 FROM " + Repeat("(t JOIN ", 3000) + "t ON 1 = 1" + Repeat(") ON 1 = 1", 3000), "54001"},
        {"function calls", "VALUES " + Repeat("ABS(", 5000) + "1" + Repeat(")", 5000), "54001"},
        {"long sum", "VALUES " + Joined("1", " + ", 100000), "54001"},
        {"long concatenation", "VALUES " + Joined("'a'", " || ", 100000), "54001"},
        {"moderate nesting", "VALUES " + Repeat("(", 30) + "1" + Repeat(")", 30), ""},
        {"parentheses up to the engine's limit", "VALUES " + Repeat("(", 85) + "2 * 2 + 1" + Repeat(")", 85),
         ""},
        {"long division", "VALUES " + Joined("1", " / ", 1000), ""},
        {"moderate sum", "VALUES " + Joined("1", " + ", 30), ""},
        {"long product", "VALUES " + Joined("1", " * ", 1000), ""},
        {"long INTEGER product out of range", "VALUES " + Joined("2", " * ", 40), "22003"},
        {"moderate conditions", "SELECT id FROM t WHERE " + Joined("id = 1", " OR ", 300), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SQLRETURN rc = Db.Exec(c.Sql);
        if (*c.State) {
            EXPECT_EQ(SQL_ERROR, rc);
            EXPECT_EQ(c.State, Db.LastDiag().State) << Db.LastDiag().Message;
        } else {
            EXPECT_EQ(SQL_SUCCESS, rc) << Db.LastDiag().Message;
        }
    }
    // The connection stays usable, and sums as long as DB2 takes them add up.
    EXPECT_EQ(std::vector<std::string>{"2"}, Db.Rows("SELECT COUNT(*) FROM t"));
    EXPECT_EQ(std::vector<std::string>{"1500"},
              Db.Rows("VALUES " + Joined("2", " + ", 1000) + " - " + Joined("1", " - ", 500)));
    EXPECT_EQ(std::vector<std::string>{"5"},
              Db.Rows("SELECT " + Repeat("(", 85) + "id * 2 + 1" + Repeat(")", 85) + " FROM t WHERE " +
                      Repeat("(", 85) + "id = 2" + Repeat(")", 85)));
    EXPECT_EQ(std::vector<std::string>{"9"},
              Db.Rows("VALUES 3072 / " + Joined("2", " / ", 10) + " * 3 / " + Joined("1", " / ", 500)));
    EXPECT_EQ(std::vector<std::string>{"549755813888"},
              Db.Rows("VALUES CAST(2 AS BIGINT) * " + Joined("2", " * ", 38)));
    // As the short chain gives it; the scales of decimal factors add up, past 31 leaving no room for 1.5.
    EXPECT_EQ(Db.Rows("VALUES 0.5 * 1.00 * 3"),
              Db.Rows("VALUES 0.5 * 1.00 * " + Joined("1", " * ", 60) + " * 3"));
    EXPECT_EQ(SQL_ERROR, Db.Exec("VALUES 0.5 * " + Joined("1.00", " * ", 60) + " * 3"));
    EXPECT_EQ("22003", Db.LastDiag().State);
}

// Nested calls and CASE after ELSE run as deep as the engine's own limit, which SQLite's parser alone would
// refuse at 20 to 30 levels; the other arguments are read per row and errors deep inside keep their SQLSTATE.
TEST_F(RobustnessTest, DeepCallsAndCaseChainsRunUpToTheEnginesLimit) {
    auto nest = [](const std::string& open, const std::string& inner, const std::string& close, int depth) {
        return Repeat(open, depth) + inner + Repeat(close, depth);
    };
    struct TCase {
        const char* Name;
        std::string Sql;
        std::vector<std::string> Rows;
    } cases[] = {
        {"calls", "SELECT " + nest("ABS(", "-id", ")", 85) + " FROM t ORDER BY id", {"1", "2"}},
        {"calls with more arguments",
         "SELECT " + nest("SUBSTR(", "name || 'xyz'", ", 1, 4)", 40) + ", " +
             nest("REPLACE(", "'ab' || name", ", 'a', 'A')", 60) + " FROM t ORDER BY id",
         {"axyz|AbA", "bxyz|Abb"}},
        {"arguments read per row",
         "SELECT " + nest("LEFT(", "'0123456789'", ", id + 2)", 30) + " FROM t ORDER BY id",
         {"012", "0123"}},
        {"conversions and arithmetic inside",
         "SELECT " + nest("DECIMAL(ABS(", "amount * -2", "), 9, 2)", 40) + " FROM t ORDER BY id",
         {"3.00", "NULL"}},
        {"CASE after ELSE",
         "SELECT " + nest("CASE WHEN id < 0 THEN 0 ELSE ", "id * 10", " END", 88) + " FROM t ORDER BY id",
         {"10", "20"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Rows, Db.Rows(c.Sql)) << Db.LastDiag().Message;
    }
    EXPECT_EQ("22003",
              Db.ErrorState("SELECT DECIMAL(" + nest("ABS(", "id * 1000", ")", 40) + ", 3, 0) FROM t"));
    EXPECT_EQ("22012", Db.ErrorState("SELECT " + nest("ABS(", "id", ")", 40) + " / (id - id) FROM t"));
    EXPECT_EQ("54001", Db.ErrorState("VALUES " + nest("ABS(", "1", ")", 95)));
    // Table definitions may hold them too.
    Db.Ok("CREATE TABLE ck (v VARCHAR(9) CHECK (" + nest("UPPER(", "v", ")", 20) + " <> 'BAD'))");
    Db.Ok("CREATE VIEW cv AS SELECT " + nest("LOWER(", "v", ")", 20) + " AS w FROM ck");
    Db.Ok("INSERT INTO ck VALUES ('OK')");
    EXPECT_EQ("23513", Db.ErrorState("INSERT INTO ck VALUES ('bad')"));
    EXPECT_EQ(std::vector<std::string>{"ok"}, Db.Rows("SELECT w FROM cv"));
}

// Mutations of valid statements: bytes dropped, repeated or replaced, nesting and long literals spliced
// in, NUL bytes and invalid UTF-8. Runs in a child process so that a crash or a hang (an alarm per
// statement) shows as a failure naming the statement instead of ending the test run.
TEST_F(RobustnessTest, RandomAndMutatedStatementsNeverCrashOrHang) {
    const std::vector<std::string> seeds = {
        "SELECT id, name FROM t WHERE amount > 1 ORDER BY id FETCH FIRST 1 ROW ONLY",
        "INSERT INTO t (id, name, amount) VALUES (3, 'c', 2.25)",
        "UPDATE t SET amount = amount * 2 + 1 WHERE name LIKE 'a%' AND id IN (1, 2)",
        "MERGE INTO t USING (VALUES (1, 'z')) AS s(id, name) ON t.id = s.id WHEN MATCHED THEN UPDATE SET "
        "name = s.name",
        "WITH r(k) AS (VALUES 1 UNION ALL SELECT k + 1 FROM r WHERE k < 3) SELECT CASE WHEN k = 1 THEN 'x' "
        "END FROM r",
        "CREATE TABLE u (a INT GENERATED BY DEFAULT AS IDENTITY, b CHAR(3) DEFAULT 'q', UNIQUE (b))",
        "SELECT CAST(amount AS VARCHAR(10)), SUBSTR(name, 1, 1), CURRENT TIMESTAMP + 1 DAY FROM t",
        "DELETE FROM t WHERE EXISTS (SELECT 1 FROM t x WHERE x.id = t.id AND x.amount IS NULL)",
    };
    const std::vector<std::string> splices = {Repeat("(", 300),
                                              Repeat(")", 300),
                                              "'" + std::string(70000, 'x') + "'",
                                              std::string(1, '\0'),
                                              "\xff\xfe",
                                              "\xc3",
                                              "\"",
                                              "'",
                                              "--",
                                              "/*",
                                              Repeat("1+", 2000),
                                              "?",
                                              "X'4",
                                              std::string(40000, '9')};
    std::string progress = Home.File("statement.txt");
    pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
        std::mt19937 random(19);
        auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
        SQLHDBC dbc = Db.Dbc();
        const TDb2Api& api = Db.Api();
        for (int i = 0; i < 1500; ++i) {
            std::string sql = seeds[pick(seeds.size())];
            for (int edits = 1 + static_cast<int>(pick(4)); edits > 0; --edits) {
                size_t at = pick(sql.size() + 1);
                switch (pick(4)) {
                    case 0:
                        sql.erase(at, pick(8));
                        break;
                    case 1:
                        sql.insert(at, splices[pick(splices.size())]);
                        break;
                    case 2:
                        sql.insert(at, sql.substr(at, pick(30)));
                        break;
                    default:
                        if (at < sql.size()) sql[at] = static_cast<char>(random());
                        break;
                }
            }
            WriteFileText(progress, sql);
            alarm(10);
            SQLHSTMT stmt = SQL_NULL_HSTMT;
            api.SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
            api.SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(sql.data()),
                              static_cast<SQLINTEGER>(sql.size()));
            api.SQLFreeHandle(SQL_HANDLE_STMT, stmt);
            alarm(0);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                : "exit " + std::to_string(WEXITSTATUS(status)))
        << " on: " << ReadFileText(progress).substr(0, 400);
}

}  // namespace
