#include <optional>

#include "TestSupport.h"
#include "schema/UDB2DefaultValue.h"

// Access default expressions as the Access file holds them, on the DB2 type of their column.
TEST(DB2DefaultValueTest, AccessDefaults) {
    struct Case {
        const char* value;
        const char* type;
        bool yesNo;
        std::optional<std::string> expression;
    } cases[] = {
        // Yes/No columns: Access's true is -1.
        {"Yes", "smallint", true, "1"},
        {"=No", "smallint", true, "0"},
        {"True", "smallint", true, "1"},
        {"= false", "smallint", true, "0"},
        {"On", "smallint", true, "1"},
        {"OFF", "smallint", true, "0"},
        {"-1", "smallint", true, "1"},
        {"=-1", "smallint", true, "1"},
        {"0", "smallint", true, "0"},
        {"=0", "smallint", true, "0"},
        {"1", "smallint", true, "1"},
        {"Maybe", "smallint", true, std::nullopt},
        // Text in either quote, inner quotes doubled.
        {"\"abc\"", "vargraphic(50)", false, "'abc'"},
        {"'abc'", "vargraphic(50)", false, "'abc'"},
        {"\"say \"\"hi\"\"\"", "vargraphic(50)", false, "'say \"hi\"'"},
        {"\"O'Brien\"", "vargraphic(50)", false, "'O''Brien'"},
        {"'it''s'", "varchar(10)", false, "'it''s'"},
        {"\"\"", "vargraphic(50)", false, "''"},
        {"\"ää\"", "varchar(3)", false, std::nullopt},  // four bytes
        {"\"ää\"", "vargraphic(2)", false, "'ää'"},
        {"\"long text\"", "dbclob(512M)", false, "'long text'"},
        {"\"=\" & \"x\"", "vargraphic(50)", false, std::nullopt},
        {"abc", "vargraphic(50)", false, std::nullopt},
        // Numbers, on number columns and as text.
        {"0", "decimal(19,4)", false, "0"},
        {"=12.5", "decimal(19,4)", false, "12.5"},
        {"12.34567", "decimal(19,4)", false, std::nullopt},
        {"+7", "bigint", false, "7"},
        {"40000", "smallint", false, std::nullopt},
        {"1.5", "integer", false, std::nullopt},
        {"2.5", "double", false, "2.5"},
        {"\"5\"", "integer", false, "5"},
        {"5", "vargraphic(10)", false, "'5'"},
        {"5", "timestamp", false, std::nullopt},
        // Date and time functions, where the column's type takes them.
        {"Now()", "timestamp", false, "CURRENT TIMESTAMP"},
        {"=now( )", "timestamp", false, "CURRENT TIMESTAMP"},
        {"Date()", "date", false, "CURRENT DATE"},
        {"=Date()", "timestamp", false, "TIMESTAMP(CURRENT DATE)"},
        {"Time()", "time", false, "CURRENT TIME"},
        {"Time()", "timestamp", false, std::nullopt},
        {"Now()", "vargraphic(20)", false, std::nullopt},
        // Nothing to carry, and what cannot be carried.
        {"", "integer", false, ""},
        {"Null", "vargraphic(5)", false, ""},
        {"GenGUID()", "varchar(38)", false, std::nullopt},
        {"=Date()+1", "timestamp", false, std::nullopt},
        {"#1/1/2000#", "timestamp", false, std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<std::string> expression = DB2DefaultExpression(c.value, c.type, c.yesNo);
        EXPECT_EQ(expression, c.expression) << c.value << " on " << c.type;
        // What it gives, given again, stays as it is.
        if (expression && !expression->empty()) {
            EXPECT_EQ(DB2DefaultExpression(*expression, c.type), expression) << c.value << " on " << c.type;
        }
    }
}
