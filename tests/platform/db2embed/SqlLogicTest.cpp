// SQL logic tests: each file in sql/ is a script of blocks separated by blank lines, run in order on a
// fresh database. A block starts with a directive line:
//   statement ok | statement error SQLSTATE [text] | statement nodata   then the SQL; the text, when
//                                                        given, is part of the error's message
//   query                                                        then the SQL, "----", expected rows
//   describe                                                     then the SQL, "----", the result columns'
//                                                                types as SQLDescribeCol gives them
//   autocommit on | autocommit off                               the connection's SQL_ATTR_AUTOCOMMIT
// Expected rows render columns joined by '|' and NULL as "NULL". Lines starting with '#' are comments.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Db2Client.h"
#include "support/TestSupport.h"

namespace {

struct TBlock {
    int Line = 0;
    std::string Directive, Sql;
    std::vector<std::string> Expected;
};

std::vector<TBlock> ParseScript(const std::string& path) {
    std::ifstream in(path);
    std::vector<TBlock> blocks;
    std::string line;
    int number = 0;
    TBlock current;
    bool inRows = false;
    auto flush = [&] {
        if (!current.Directive.empty()) blocks.push_back(current);
        current = TBlock();
        inRows = false;
    };
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) {
            flush();
            continue;
        }
        if (line[0] == '#') continue;
        if (current.Directive.empty()) {
            current.Directive = line;
            current.Line = number;
        } else if (line == "----") {
            inRows = true;
        } else if (inRows) {
            current.Expected.push_back(line);
        } else {
            current.Sql += (current.Sql.empty() ? "" : "\n") + line;
        }
    }
    flush();
    return blocks;
}

std::string TypeName(SQLSMALLINT type) {
    switch (type) {
        case SQL_SMALLINT:
            return "SMALLINT";
        case SQL_INTEGER:
            return "INTEGER";
        case SQL_BIGINT:
            return "BIGINT";
        case SQL_DECIMAL:
            return "DECIMAL";
        case SQL_DOUBLE:
            return "DOUBLE";
        case SQL_REAL:
            return "REAL";
        case SQL_CHAR:
            return "CHAR";
        case SQL_VARCHAR:
            return "VARCHAR";
        case SQL_TYPE_DATE:
            return "DATE";
        case SQL_TYPE_TIME:
            return "TIME";
        case SQL_TYPE_TIMESTAMP:
            return "TIMESTAMP";
        default:
            return std::to_string(type);
    }
}

// "TYPE(size,digits)" of each result column, joined by '|': DECIMAL(7,2), VARCHAR(10,0), INTEGER(10,0), ...
std::string DescribedColumns(TDb2Client& db, const std::string& sql) {
    const TDb2Api& api = db.Api();
    SQLHSTMT st = db.NewStmt();
    std::string out;
    if (api.SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS) !=
        SQL_SUCCESS) {
        out = "error " + db.Diag(SQL_HANDLE_STMT, st).State;
    } else {
        SQLSMALLINT columns = 0;
        api.SQLNumResultCols(st, &columns);
        for (SQLUSMALLINT i = 1; i <= columns; ++i) {
            SQLSMALLINT type = 0, digits = 0;
            SQLULEN size = 0;
            api.SQLDescribeCol(st, i, nullptr, 0, nullptr, &type, &size, &digits, nullptr);
            out += (i > 1 ? "|" : "") + TypeName(type) + "(" + std::to_string(size) + "," +
                   std::to_string(digits) + ")";
        }
    }
    api.SQLFreeHandle(SQL_HANDLE_STMT, st);
    return out;
}

class SqlLogicTest : public ::testing::TestWithParam<std::string> {};

TEST_P(SqlLogicTest, Script) {
    TTempDir home;
    setenv("DB2EMBED_HOME", home.Path().c_str(), 1);
    TDb2Client db;
    ASSERT_EQ(SQL_SUCCESS, db.Create("LOGIC", "tester", "secret")) << db.LastDiag().Message;
    for (const TBlock& b : ParseScript(GetParam())) {
        SCOPED_TRACE(GetParam() + ":" + std::to_string(b.Line) + "\n" + b.Sql);
        if (b.Directive == "statement ok") {
            SQLRETURN rc = db.Exec(b.Sql);
            EXPECT_TRUE(rc == SQL_SUCCESS) << db.LastDiag().Message;
        } else if (b.Directive == "statement nodata") {
            EXPECT_EQ(SQL_NO_DATA, db.Exec(b.Sql)) << db.LastDiag().Message;
        } else if (b.Directive.rfind("statement error ", 0) == 0) {
            EXPECT_EQ(SQL_ERROR, db.Exec(b.Sql));
            std::string expected = b.Directive.substr(16), text;
            if (auto blank = expected.find(' '); blank != std::string::npos) {
                text = expected.substr(blank + 1);
                expected.erase(blank);
            }
            EXPECT_EQ(expected, db.LastDiag().State) << db.LastDiag().Message;
            EXPECT_NE(std::string::npos, db.LastDiag().Message.find(text)) << db.LastDiag().Message;
        } else if (b.Directive == "query") {
            EXPECT_EQ(b.Expected, db.Rows(b.Sql));
        } else if (b.Directive == "describe") {
            EXPECT_EQ(b.Expected, std::vector<std::string>{DescribedColumns(db, b.Sql)});
        } else if (b.Directive == "autocommit on" || b.Directive == "autocommit off") {
            SQLULEN on = b.Directive == "autocommit on" ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
            EXPECT_EQ(SQL_SUCCESS, db.Api().SQLSetConnectAttr(db.Dbc(), SQL_ATTR_AUTOCOMMIT,
                                                              reinterpret_cast<SQLPOINTER>(on), 0));
        } else {
            ADD_FAILURE() << "unknown directive " << b.Directive;
        }
    }
    unsetenv("DB2EMBED_HOME");
}

std::vector<std::string> Scripts() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(MG_DB2EMBED_SQL_TESTS))
        if (entry.path().extension() == ".sqltest") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

INSTANTIATE_TEST_SUITE_P(Db2Embed, SqlLogicTest, ::testing::ValuesIn(Scripts()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return std::filesystem::path(info.param).stem().string();
                         });

}  // namespace
