// Array input and block fetch through the CLI API, as DB2 CLI gives them.
#include <array>
#include <cstring>

#include "Db2Client.h"
#include "support/TestSupport.h"

namespace {

// Tests how the embedded CLI handles parameter arrays and block fetch against a table t, with k as
// primary key and v as VARCHAR(10) NOT NULL. The fixture creates a fresh database under a
// temporary home for each test, and each test allocates and frees its own statement handles. For
// array inserts and MERGE, per-set status arrays and row counts are compared with expected values.
// Diags then matches each diagnostic record to its set number. Block fetch is checked with both
// column-wise and row-wise bound buffers, and out-of-range array sizes must be refused.
SQLCHAR* Text(const char* s) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s));
}

// SQLSetStmtAttr takes integer attribute values in its pointer argument, so sizes and bind types
// are cast this way.
SQLPOINTER Number(SQLULEN n) {
    return reinterpret_cast<SQLPOINTER>(n);
}

const SQLUSMALLINT Ok = SQL_PARAM_SUCCESS, Bad = SQL_PARAM_ERROR;

// Row holds SQL_DIAG_ROW_NUMBER, the 1-based parameter set the record is about.
struct TRowDiag {
    SQLLEN Row;
    std::string State;
    std::string Message;
};

class CliArrayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("DB2EMBED_HOME", Home.Path().c_str(), 1);
        ASSERT_EQ(SQL_SUCCESS, Db.Create("ARRAYS", "alice", "pw1")) << Db.LastDiag().Message;
        Db.Ok("CREATE TABLE t (k INT NOT NULL PRIMARY KEY, v VARCHAR(10) NOT NULL)");
    }
    // Unsetting the variable keeps this fixture's temporary path from leaking into later tests.
    void TearDown() override { unsetenv("DB2EMBED_HOME"); }
    const TDb2Api& Api() const { return TDb2Api::Get(); }

    // The diagnostic records of a statement with the parameter set each one is about.
    std::vector<TRowDiag> Diags(SQLHSTMT st) const {
        std::vector<TRowDiag> out;
        // Records are numbered from 1, and the loop stops at the first call that does not return
        // SQL_SUCCESS, which ends it once no record is left.
        for (SQLSMALLINT rec = 1;; ++rec) {
            // A SQLSTATE is five characters, plus the terminator.
            SQLCHAR state[6] = {}, message[512] = {};
            SQLINTEGER native = 0;
            SQLSMALLINT length = 0;
            if (Api().SQLGetDiagRec(SQL_HANDLE_STMT, st, rec, state, &native, message, sizeof message,
                                    &length) != SQL_SUCCESS)
                break;
            SQLLEN row = 0;
            // If this call fails, row keeps the value 0.
            Api().SQLGetDiagField(SQL_HANDLE_STMT, st, rec, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr);
            out.push_back({row, reinterpret_cast<char*>(state), reinterpret_cast<char*>(message)});
        }
        return out;
    }

    TTempDir Home;
    TDb2Client Db;
};

// Column-wise arrays of five sets; the keys 1 and 2 are in the table already, and a NULL value breaks
// NOT NULL: each failed set is reported by its status and its own diagnostics, the others are stored.
TEST_F(CliArrayTest, FailedSetsAreReportedBySetAndTheOthersStored) {
    Db.Ok("INSERT INTO t VALUES (1, 'old'), (2, 'old')");
    // In the second case, key 1 (set 0) and key 2 (set 4) already exist and set 2 has a NULL
    // value, so only keys 21 and 23 are stored: Changed is 2 and the result is
    // SQL_SUCCESS_WITH_INFO. In the third case, every set fails and the call gives SQL_ERROR.
    struct TCase {
        const char* Name;
        std::array<SQLINTEGER, 5> Keys;
        int NullAt;  // the set whose value is NULL; -1 for none
        SQLRETURN Rc;
        std::array<SQLUSMALLINT, 5> Status;
        SQLLEN Changed;
    } cases[] = {
        {"none fails", {10, 11, 12, 13, 14}, -1, SQL_SUCCESS, {Ok, Ok, Ok, Ok, Ok}, 5},
        {"first, middle and last fail",
         {1, 21, 22, 23, 2},
         2,
         SQL_SUCCESS_WITH_INFO,
         {Bad, Ok, Bad, Ok, Bad},
         2},
        {"all fail", {1, 2, 1, 2, 30}, 4, SQL_ERROR, {Bad, Bad, Bad, Bad, Bad}, 0},
    };
    for (const auto& c : cases) {
        SQLHSTMT st = Db.NewStmt();
        // Each value slot is 11 bytes: ten characters for VARCHAR(10) plus the terminator, and
        // this is the stride passed as BufferLength.
        char values[5][11] = {};
        SQLLEN valueInd[5] = {};
        SQLINTEGER keys[5];
        std::memcpy(keys, c.Keys.data(), sizeof keys);
        for (int i = 0; i < 5; ++i) {
            std::snprintf(values[i], sizeof values[i], "v%d", c.Keys[i]);
            valueInd[i] = i == c.NullAt ? SQL_NULL_DATA : SQL_NTS;
        }
        // 99 is no valid status value, so a slot the driver leaves unwritten fails the comparison.
        SQLUSMALLINT status[5] = {99, 99, 99, 99, 99};
        SQLULEN processed = 0;
        ASSERT_EQ(SQL_SUCCESS, Api().SQLPrepare(st, Text("INSERT INTO t VALUES (?, ?)"), SQL_NTS));
        Api().SQLSetStmtAttr(st, SQL_ATTR_PARAM_BIND_TYPE, Number(SQL_PARAM_BIND_BY_COLUMN), 0);
        ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(st, SQL_ATTR_PARAMSET_SIZE, Number(5), 0));
        Api().SQLSetStmtAttr(st, SQL_ATTR_PARAM_STATUS_PTR, status, 0);
        Api().SQLSetStmtAttr(st, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0);
        // The key has a fixed size, so BufferLength is 0, and with no indicator array no key is
        // ever NULL.
        Api().SQLBindParameter(st, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, keys, 0, nullptr);
        Api().SQLBindParameter(st, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0, values,
                               sizeof values[0], valueInd);

        EXPECT_EQ(c.Rc, Api().SQLExecute(st)) << c.Name;
        // Sets that fail are processed too, so all five are counted.
        EXPECT_EQ(5u, processed) << c.Name;
        std::vector<SQLLEN> failedRows;
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(c.Status[i], status[i]) << c.Name << " set " << i;
            // Failed sets are stored 1-based so they match SQL_DIAG_ROW_NUMBER.
            if (c.Status[i] == Bad) failedRows.push_back(i + 1);
        }
        std::vector<SQLLEN> diagRows;
        for (const TRowDiag& d : Diags(st)) {
            diagRows.push_back(d.Row);
            // 23505 is a duplicate key and its message must begin with SQL0803N; 23502 is NULL
            // into a NOT NULL column and must begin with SQL0407N.
            const bool duplicate = d.State == "23505";
            EXPECT_TRUE(duplicate || d.State == "23502") << c.Name << ": " << d.State;
            EXPECT_EQ(0u, d.Message.find(duplicate ? "SQL0803N" : "SQL0407N")) << c.Name << ": " << d.Message;
        }
        // There must be exactly one record per failed set, in set order.
        EXPECT_EQ(failedRows, diagRows) << c.Name;
        // Starting at -1 shows if SQLRowCount leaves the value unwritten.
        SQLLEN changed = -1;
        Api().SQLRowCount(st, &changed);
        EXPECT_EQ(c.Changed, changed) << c.Name;
        Api().SQLFreeHandle(SQL_HANDLE_STMT, st);
    }
    // The old rows 1 and 2 keep their values, and keys 22 and 30 are missing because their values
    // were NULL.
    EXPECT_EQ((std::vector<std::string>{"1|old", "2|old", "10|v10", "11|v11", "12|v12", "13|v13", "14|v14",
                                        "21|v21", "23|v23"}),
              Db.Rows("SELECT k, v FROM t ORDER BY k"));
}

// Row-wise binding, and a MERGE (the product's upsert) run with array input: one set updates, one
// inserts, one fails.
TEST_F(CliArrayTest, RowWiseSetsRunAMergePerSet) {
    Db.Ok("INSERT INTO t VALUES (1, 'old')");
    struct TRow {
        SQLINTEGER Key;
        SQLLEN KeyInd;
        char Value[16];
        SQLLEN ValueInd;
    } rows[3] = {{1, 0, "new", SQL_NTS}, {5, 0, "five", SQL_NTS}, {6, 0, "toolongvalue", SQL_NTS}};
    SQLHSTMT st = Db.NewStmt();
    SQLUSMALLINT status[3] = {};
    ASSERT_EQ(SQL_SUCCESS,
              Api().SQLPrepare(
                  st,
                  Text("MERGE INTO t USING (VALUES (?, ?)) AS s (k, v) ON t.k = s.k "
                       "WHEN MATCHED THEN UPDATE SET v = s.v WHEN NOT MATCHED THEN INSERT VALUES (s.k, s.v)"),
                  SQL_NTS));
    // With the struct size as bind type, set n's fields are read at the rows[0] field address plus
    // n times sizeof(TRow).
    Api().SQLSetStmtAttr(st, SQL_ATTR_PARAM_BIND_TYPE, Number(sizeof(TRow)), 0);
    Api().SQLSetStmtAttr(st, SQL_ATTR_PARAMSET_SIZE, Number(3), 0);
    Api().SQLSetStmtAttr(st, SQL_ATTR_PARAM_STATUS_PTR, status, 0);
    Api().SQLBindParameter(st, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &rows[0].Key, 0,
                           &rows[0].KeyInd);
    // "toolongvalue" has twelve characters, more than VARCHAR(10) holds, so set 3 fails with
    // 22001. "new" updates key 1 and "five" inserts key 5.
    Api().SQLBindParameter(st, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 12, 0, rows[0].Value,
                           sizeof rows[0].Value, &rows[0].ValueInd);

    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, Api().SQLExecute(st));
    EXPECT_EQ(SQL_PARAM_SUCCESS, status[0]);
    EXPECT_EQ(SQL_PARAM_SUCCESS, status[1]);
    EXPECT_EQ(SQL_PARAM_ERROR, status[2]);
    std::vector<TRowDiag> diags = Diags(st);
    ASSERT_EQ(1u, diags.size());
    // The third set is reported as row 3 because numbering is 1-based.
    EXPECT_EQ(3, diags[0].Row);
    EXPECT_EQ("22001", diags[0].State);
    Api().SQLFreeHandle(SQL_HANDLE_STMT, st);
    EXPECT_EQ((std::vector<std::string>{"1|new", "5|five"}), Db.Rows("SELECT k, v FROM t ORDER BY k"));
}

// Five rows fetched two at a time into column-wise and row-wise bound arrays.
TEST_F(CliArrayTest, BlockFetchFillsTheArraysAndCountsTheRows) {
    Db.Ok("INSERT INTO t VALUES (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd'), (5, 'e')");
    // The same fetch loop runs once for each binding layout.
    for (bool byRow : {false, true}) {
        struct TRow {
            SQLINTEGER Key;
            SQLLEN KeyInd;
            // Four bytes fit the one-character values and their terminator.
            char Value[4];
            SQLLEN ValueInd;
        } rows[2] = {};
        SQLINTEGER keys[2] = {};
        SQLLEN keyInd[2] = {};
        char values[2][4] = {};
        SQLLEN valueInd[2] = {};
        SQLUSMALLINT status[2] = {};
        SQLULEN fetched = 0;
        SQLHSTMT st = Db.NewStmt();
        Api().SQLSetStmtAttr(st, SQL_ATTR_ROW_ARRAY_SIZE, Number(2), 0);
        Api().SQLSetStmtAttr(st, SQL_ATTR_ROW_BIND_TYPE, Number(byRow ? sizeof(TRow) : SQL_BIND_BY_COLUMN),
                             0);
        Api().SQLSetStmtAttr(st, SQL_ATTR_ROW_STATUS_PTR, status, 0);
        Api().SQLSetStmtAttr(st, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
        // Columns are bound after execution and before the first fetch.
        ASSERT_EQ(SQL_SUCCESS, Api().SQLExecDirect(st, Text("SELECT k, v FROM t ORDER BY k"), SQL_NTS));
        if (byRow) {
            Api().SQLBindCol(st, 1, SQL_C_SLONG, &rows[0].Key, 0, &rows[0].KeyInd);
            Api().SQLBindCol(st, 2, SQL_C_CHAR, rows[0].Value, sizeof rows[0].Value, &rows[0].ValueInd);
        } else {
            Api().SQLBindCol(st, 1, SQL_C_SLONG, keys, 0, keyInd);
            Api().SQLBindCol(st, 2, SQL_C_CHAR, values, sizeof values[0], valueInd);
        }
        std::vector<std::string> seen;
        std::vector<SQLULEN> blocks;
        SQLRETURN rc;
        // Each fetch fills up to two rows and sets fetched, so five rows come as blocks of 2, 2
        // and 1, and the fourth call returns SQL_NO_DATA.
        while ((rc = Api().SQLFetch(st)) == SQL_SUCCESS) {
            blocks.push_back(fetched);
            for (SQLULEN i = 0; i < fetched; ++i) {
                EXPECT_EQ(SQL_ROW_SUCCESS, status[i]);
                seen.push_back(byRow ? std::to_string(rows[i].Key) + rows[i].Value
                                     : std::to_string(keys[i]) + values[i]);
            }
            // In the last block of one row, the second status slot must be marked as holding no
            // row.
            if (fetched < 2) {
                EXPECT_EQ(SQL_ROW_NOROW, status[1]);
            }
        }
        EXPECT_EQ(SQL_NO_DATA, rc);
        // The SQL_NO_DATA fetch must set the fetched count back to 0.
        EXPECT_EQ(0u, fetched);
        EXPECT_EQ((std::vector<SQLULEN>{2, 2, 1}), blocks) << (byRow ? "by row" : "by column");
        EXPECT_EQ((std::vector<std::string>{"1a", "2b", "3c", "4d", "5e"}), seen);
        Api().SQLFreeHandle(SQL_HANDLE_STMT, st);
    }
}

// Both array attributes are tried with 0 and 32768 on one handle. Each call must return SQL_ERROR
// with HY024.
TEST_F(CliArrayTest, ArraySizesOutsideDb2sLimitsAreRefused) {
    SQLHSTMT st = Db.NewStmt();
    for (SQLINTEGER attr : {SQL_ATTR_PARAMSET_SIZE, SQL_ATTR_ROW_ARRAY_SIZE})
        for (SQLULEN size : {SQLULEN(0), SQLULEN(32768)}) {
            EXPECT_EQ(SQL_ERROR, Api().SQLSetStmtAttr(st, attr, Number(size), 0)) << attr << " " << size;
            EXPECT_EQ("HY024", Db.Diag(SQL_HANDLE_STMT, st).State);
        }
    Api().SQLFreeHandle(SQL_HANDLE_STMT, st);
}

}  // namespace
