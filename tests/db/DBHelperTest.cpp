/*
 * Checks the Access and DB2 dialect helpers against exact SQL text, plus the name-value list. On
 * the helper side that covers identifier quoting (including names that arrive already quoted or
 * schema-qualified), string escaping, first-rows queries, LOB type names, test statements,
 * parameter markers and the MERGE statement built for an upsert. On the list side it covers
 * case-insensitive lookup and LenientBool. Each test builds its own helpers on the stack, so no
 * state passes between tests.
 */
#include "TestSupport.h"
#include "db/UNameValueList.h"
#include "db/access/UAccessDBHelper.h"
#include "db/db2/UDB2DBHelper.h"

// A name that is already fully quoted is kept. Otherwise every closing quote inside is doubled and
// the whole is wrapped, so "[S].T" becomes "[" + "[S]].T" + "]". A qualified name is kept only
// when each part is quoted and the dot touches both parts; "\"S\" . \"T\"" is treated as one plain
// name.
TEST(DBHelperTest, QuotingAndQualifiedNames) {
    TAccessDBHelper access;
    TDB2DBHelper db2;
    struct Case {
        const TDBHelper* helper;
        const char* name;
        const char* quoted;
    } cases[] = {
        {&access, "Order", "[Order]"},
        {&access, "[Order]", "[Order]"},
        {&access, "a]b", "[a]]b]"},  // a closing bracket cannot end the name early
        {&access, "[a] or 1=1 [b", "[[a]] or 1=1 [b]"},
        {&access, "[S].[T]", "[S].[T]"},  // a complete quoted qualified name
        {&access, "[S].T", "[[S]].T]"},
        {&access, "[S].[T", "[[S]].[T]"},
        {&db2, "Order", "\"Order\""},
        {&db2, "\"Order\"", "\"Order\""},
        {&db2, "\"a\"\"b\"", "\"a\"\"b\""},
        {&db2, "x\" ; drop table t --", "\"x\"\" ; drop table t --\""},
        {&db2, "\"S\".\"T\"", "\"S\".\"T\""},
        {&db2, "\"S\".\"a\"\".b\"", "\"S\".\"a\"\".b\""},
        {&db2, "\"S\" . \"T\"", "\"\"\"S\"\" . \"\"T\"\"\""},
        {&db2, "\"S\".\"T\"; drop table x", "\"\"\"S\"\".\"\"T\"\"; drop table x\""},
    };
    // Streaming c.name names the failing input in the assertion message.
    for (const Case& c : cases) EXPECT_EQ(c.helper->QuoteName(c.name), c.quoted) << c.name;

    // Both parts are trimmed, and a blank schema drops out together with its dot.
    EXPECT_EQ(db2.GetQualifiedName("  ", " T "), "\"T\"");
    EXPECT_EQ(db2.GetQualifiedName(" S ", "T"), "\"S\".\"T\"");
    EXPECT_EQ(access.GetQualifiedName("", "My Table"), "[My Table]");
    // Quoted names are joined with bare commas and no spaces.
    EXPECT_EQ(db2.QuoteNameList({"A", "b c"}), "\"A\",\"b c\"");
    // Single quotes are doubled, but no surrounding quotes are added.
    EXPECT_EQ(db2.EscapeString("O'Brien"), "O''Brien");
    EXPECT_EQ(access.EscapeString("'"), "''");
}

TEST(DBHelperTest, KindAnswers) {
    TAccessDBHelper access;
    TDB2DBHelper db2;
    EXPECT_EQ(access.GetFirstRowsSql("select * from [T]", 100), "select top 100 * from [T]");
    // Only the leading keyword is rewritten, and it comes out lowercase ("SELECT" becomes "select
    // top 5"); the rest of the text is kept as given.
    EXPECT_EQ(access.GetFirstRowsSql("SELECT a FROM [T]", 5), "select top 5 a FROM [T]");
    EXPECT_EQ(db2.GetFirstRowsSql("select * from T", 10), "select * from T fetch first 10 rows only");
    EXPECT_EQ(access.GetBlobTypeName(), "OLE Object");
    EXPECT_EQ(access.GetClobTypeName(), "Memo");
    EXPECT_EQ(db2.GetBlobTypeName(), "BLOB");
    EXPECT_EQ(db2.GetClobTypeName(), "CLOB");
    EXPECT_EQ(db2.GetTestSql(), "select current time from (values 1) as test");
    // Access has neither a test statement nor a string-to-date function, so both answers are
    // empty.
    EXPECT_EQ(access.GetTestSql(), "");
    EXPECT_EQ(db2.GetStringToDateFunction(TFieldType::ftDate), "TIMESTAMP_FORMAT");
    EXPECT_EQ(access.GetStringToDateFunction(TFieldType::ftDate), "");
    // The format argument does not change DB2's parameter marker.
    EXPECT_EQ(db2.GetInsertParam("NAME", "yyyy-mm-dd"), ":NAME");
    EXPECT_EQ(db2.GetUpdateParam("NAME", ""), ":NAME");
    EXPECT_EQ(db2.GetCommitCount(), 1000);
    EXPECT_TRUE(db2.UseTransaction());
    // Access offers no upsert, so asking for one throws.
    EXPECT_THROW(access.GetUpsertSql("", "T", {}, {}, "ID"), std::exception);
}

// Lines are joined with CRLF and body lines are indented with a tab. Value expressions go into the
// VALUES row exactly as passed, while column names are quoted.
TEST(DBHelperTest, MergeTextToTheCharacter) {
    TDB2DBHelper db2;
    EXPECT_EQ(db2.GetUpsertSql("S", "T", {":ID", "'a'"}, {"ID", "NAME"}, "ID"),
              "MERGE INTO \"S\".\"T\" AS tab\r\n"
              "USING (VALUES\r\n"
              "\t(:ID,'a')\r\n"
              ") AS merge (\"ID\",\"NAME\")\r\n"
              "ON tab.\"ID\" = merge.\"ID\"\r\n"
              "WHEN MATCHED THEN\r\n"
              "\tUPDATE SET tab.\"ID\"=merge.\"ID\",tab.\"NAME\"=merge.\"NAME\"\r\n"
              "WHEN NOT MATCHED THEN\r\n"
              "\tINSERT (\"ID\",\"NAME\")\r\n"
              "\tVALUES (merge.\"ID\",merge.\"NAME\")");
    // A composite key matches on each of its columns.
    const std::string merge = db2.GetUpsertSql("", "T", {":ID", ":NAME"}, {"ID", "NAME"}, "ID, NAME");
    // The key text "ID, NAME" is split at the comma and trimmed, giving one equality per column
    // joined by AND.
    EXPECT_NE(merge.find("\r\nON tab.\"ID\" = merge.\"ID\" AND tab.\"NAME\" = merge.\"NAME\"\r\n"),
              std::string::npos)
        << merge;
}

// Setting "ID" after "Id" replaces the entry, so the count is 2 and "id" finds "0". LenientBool is
// true for "true" in any case and for text that parses as a nonzero number after trimming; "yes",
// "nan", "1x" and "0.0" are false.
TEST(NameValueListTest, LookupAndLenientBooleans) {
    TNameValueList list;
    list.SetValue("Id", "-1");
    list.SetValue("ID", "0");
    list.SetValue("Name", "x");
    EXPECT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.Value("id"), "0");
    EXPECT_EQ(list.Value("missing"), "");
    for (const char* t : {"true", "TRUE", "-1", "1", "2.5", " 7 "}) EXPECT_TRUE(LenientBool(t)) << t;
    for (const char* t : {"false", "0", "", "No", "yes", "0.0", "nan", "1x"})
        EXPECT_FALSE(LenientBool(t)) << t;
}
