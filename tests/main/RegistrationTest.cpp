/*
 * Registers the Access and DB2 conversion classes, creates a date format parser for each by kind
 * and role, and checks that each kind yields its own subclass.
 */
#include "TestSupport.h"
#include "db/URttiUtil.h"
#include "main/UAccessConvertClassInit.h"
#include "main/UDB2ConvertClassInit.h"
#include "parse/UAccessDateFormatParser.h"
#include "parse/UDB2DateFormatParser.h"

TEST(RegistrationTest, DateFormatParsersAreFoundByKind) {
    RegisterAccessConvertClasses();
    RegisterDB2ConvertClasses();
    auto db2 = CreateRoleObject<TDateFormatParser>("DB2", "DateFormatParser", "TDateFormatParser");
    auto access = CreateRoleObject<TDateFormatParser>("Access", "DateFormatParser", "TDateFormatParser");
    EXPECT_NE(dynamic_cast<TDB2DateFormatParser*>(db2.get()), nullptr);
    EXPECT_NE(dynamic_cast<TAccessDateFormatParser*>(access.get()), nullptr);
    // The DB2 parser maps the ISODate name to a DB2 timestamp pattern with three fraction digits.
    EXPECT_EQ(db2->ToDatabaseFormat("ISODate"), "YYYY-MM-DD HH24:MI:SS.FF3");
}
