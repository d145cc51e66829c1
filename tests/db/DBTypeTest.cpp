/*
 * Checks how free-form database kind names map to canonical kinds, aliases, provider display names
 * and the class names used for creation by name. It also checks how the field type enum splits
 * into LOB, date-time and numeric groups. The cases are plain tables run through each function,
 * with no shared state.
 */
#include "TestSupport.h"
#include "db/UDBType.h"
#include "platform/dal/UFieldType.h"

TEST(DBTypeTest, NormalizeDBType) {
    std::pair<const char*, const char*> cases[] = {{"SQL Server", "MsSql"}, {"PostgreSQL", "Postgres"},
                                                   {"MySQL", "Mysql"},      {"SQLite", "Sqlite"},
                                                   {"sQlItE3", "Sqlite"},   {"DBF", "DBF"},
                                                   {"Access", "Access"},    {"DB2", "DB2"},
                                                   {"Oracle", "Oracle"},    {"mysql over sqlite", "Mysql"},
                                                   {"Unknown", "Unknown"}};
    // Case is ignored ("sQlItE3"). A name mentioning both MySQL and SQLite resolves to Mysql, and
    // an unrecognised name comes back unchanged.
    for (auto [in, out] : cases) EXPECT_EQ(NormalizeDBType(in), out) << in;
}

TEST(DBTypeTest, AliasesProviderNamesAndClassNames) {
    // Alias lookup is case-sensitive, since "mdb" passes through. Any unknown alias is returned as
    // given.
    EXPECT_EQ(GetDBTypeByAlias("Mdb"), "Access");
    EXPECT_EQ(GetDBTypeByAlias("mdb"), "mdb");
    EXPECT_EQ(GetDBTypeByAlias("DB2"), "DB2");
    EXPECT_EQ(GetDBTypeByAlias("PG"), "Postgres");

    std::pair<const char*, const char*> providers[] = {
        {"MsSql", "SQL Server"}, {"Mysql", "MySQL"}, {"Postgres", "PostgreSQL"}, {"Sqlite", "SQLite"},
        {"Access", "Access"},    {"DB2", "DB2"},     {"Oracle", "Oracle"},       {"DBF", "DBF"}};
    for (auto [in, out] : providers) EXPECT_EQ(DBTypeToProviderName(in), out) << in;

    // Provider class names follow the provider, not the canonical kind: MsSql gives
    // SQLServerUniProvider.
    EXPECT_EQ(GetProviderClassName("Access"), "AccessUniProvider.TAccessUniProvider");
    EXPECT_EQ(GetProviderClassName("DB2"), "DB2UniProvider.TDB2UniProvider");
    EXPECT_EQ(GetProviderClassName("MsSql"), "SQLServerUniProvider.TSQLServerUniProvider");
    EXPECT_EQ(GetProviderClassName("PostgreSQL"), "PostgreSQLUniProvider.TPostgreSQLUniProvider");

    // The kind is normalised first, then combined with the suffix as
    // "U<kind><suffix>.T<kind><suffix>".
    EXPECT_EQ(GetDBClassName("SQL Server", "DBHelper"), "UMsSqlDBHelper.TMsSqlDBHelper");
    EXPECT_EQ(GetDBClassName("DB2", "Writer"), "UDB2Writer.TDB2Writer");
    EXPECT_EQ(GetDBClassName("Access", "DBLogonOption"), "UAccessDBLogonOption.TAccessDBLogonOption");
}

TEST(DBTypeTest, FieldTypeGroups) {
    using enum TFieldType;
    // Walks every value from zero through ftSingle. Each name must round-trip to its type, and the
    // LOB test must equal the union of the binary and text LOB groups.
    for (int i = 0; i <= static_cast<int>(ftSingle); ++i) {
        auto t = static_cast<TFieldType>(i);
        EXPECT_EQ(FieldTypeByName(FieldTypeName(t)), t);
        EXPECT_EQ(IsLobType(t), IsBinaryLobType(t) || IsTextLobType(t));
    }
    for (TFieldType t : {ftVarBytes, ftBlob, ftGraphic, ftOraBlob}) EXPECT_TRUE(IsBinaryLobType(t));
    for (TFieldType t : {ftMemo, ftFmtMemo, ftOraClob, ftWideMemo}) EXPECT_TRUE(IsTextLobType(t));
    for (TFieldType t : {ftDate, ftTime, ftDateTime, ftTimeStamp, ftTimeStampOffset})
        EXPECT_TRUE(IsDateTimeType(t));
    for (TFieldType t :
         {ftSmallint, ftInteger, ftWord, ftFloat, ftCurrency, ftBCD, ftAutoInc, ftLargeint, ftShortint})
        EXPECT_TRUE(IsNumericType(t));
    // ftBytes is not a LOB even though ftVarBytes is.
    EXPECT_FALSE(IsLobType(ftBytes));
    // These types look numeric but fall outside IsNumericType.
    for (TFieldType t : {ftFMTBcd, ftLongWord, ftByte, ftExtended, ftSingle}) EXPECT_FALSE(IsNumericType(t));
}
