// The built marrowgate run as a user runs it: an Access file written with the project's Access
// writer, session files of every kind, the embedded DB2 engine, exit statuses and log lines.
#include <filesystem>

#include "EngineTestSupport.h"
#include "platform/dal/UUniQuery.h"

namespace {

// The DB2 rows that mean People arrived intact, in DB2Rows' form: fields joined by "|", the
// currency amounts with the four decimals of decimal(19,4), and the missing Born of row 3 as an
// empty last field.
const std::vector<std::string> PeopleRows = {"1|Ann|12.5000|1890-05-01 00:00:00",
                                             "2|Bob|-3.2500|2001-12-31 10:20:30", "3|Zoë|0.0000|"};

// Lines of a session that loads Access People into DB2 PEOPLE, with the load type given as its
// number text and ID named as the update key. ExitStatusSaysHowTheItemsEnded overwrites element 4,
// the DestTable line, so the order of these lines matters.
std::vector<std::string> PeopleSession(const std::string& loadType) {
    return {"ConvertType=TableToTable", "SourceType=Table",     "DestType=Table", "SourceTable=People",
            "DestTable=PEOPLE",         "LoadType=" + loadType, "UpdateKey=ID"};
}

}  // namespace

class EndToEndTest : public EngineTest {
  protected:
    // Every test starts from the same pair: Access People with three rows, one of them without a
    // date, and an empty DB2 PEOPLE whose columns take the same values, so the rows a test counts
    // come only from its own runs.
    void SetUp() override {
        EngineTest::SetUp();
        Access({"create table [People] ([ID] long, [Name] text(30), [Amount] currency, [Born] datetime)",
                "insert into [People] values (1, 'Ann', 12.5, #1890-05-01#)",
                "insert into [People] values (2, 'Bob', -3.25, #2001-12-31 10:20:30#)",
                "insert into [People] values (3, 'Zoë', 0, null)"});
        DB2(
            {"create table PEOPLE (ID integer not null, NAME varchar(30), AMOUNT decimal(19,4), "
             "BORN timestamp)"});
    }
    // Ordered by ID so the comparison with PeopleRows does not depend on the order DB2 returns
    // rows in.
    std::vector<std::string> People() { return DB2Rows("select * from PEOPLE order by ID"); }
};

// Runs load types 0 to 3 in turn, with session files named append, replace, update and upsert,
// each time from a destination state that tells that type's effect apart from the others'.
TEST_F(EndToEndTest, EachLoadType) {
    std::string append = Session("append.uld", PeopleSession("0"));
    // The same append session twice: the second run keeps the first run's rows, so PEOPLE ends
    // with 3 + 3 = 6.
    for (int round = 1; round <= 2; ++round) {
        TProgramRun run = Marrowgate({"session=" + append});
        EXPECT_EQ(run.Status, 0) << run.Errors << run.Run.LogText();
    }
    EXPECT_EQ(DB2Rows("select count(*) from PEOPLE"), std::vector<std::string>{"6"});

    // Replace drops the six rows and leaves each source row once.
    TProgramRun replace = Marrowgate({"session=" + Session("replace.uld", PeopleSession("1"))});
    EXPECT_EQ(replace.Status, 0) << replace.Run.LogText();
    EXPECT_EQ(People(), PeopleRows);

    // Changes every column and removes ID 3, so the update run has values to put back and one
    // source row with nothing to match.
    DB2({"update PEOPLE set NAME = 'changed', AMOUNT = 99, BORN = current timestamp",
         "delete from PEOPLE where ID = 3"});
    TProgramRun update = Marrowgate({"session=" + Session("update.uld", PeopleSession("2"))});
    EXPECT_EQ(update.Status, 0) << update.Run.LogText();
    // Source row 3 has no destination row; the update reports it and does not insert it, so only
    // IDs 1 and 2 come back, with their source values.
    EXPECT_TRUE(update.Run.Logged("1 rows matched no row")) << update.Run.LogText();
    EXPECT_EQ(People(), std::vector<std::string>(PeopleRows.begin(), PeopleRows.begin() + 2));

    // Now only ID 2 remains, changed and with a null BORN; the upsert must update it and insert
    // IDs 1 and 3, giving PeopleRows again.
    DB2({"update PEOPLE set NAME = 'changed', AMOUNT = 99, BORN = null", "delete from PEOPLE where ID = 1"});
    TProgramRun upsert = Marrowgate({"session=" + Session("upsert.uld", PeopleSession("3"))});
    EXPECT_EQ(upsert.Status, 0) << upsert.Run.LogText();
    EXPECT_EQ(People(), PeopleRows);
}

// Spending per person since 2020: Ann's orders 2 and 3 give a count of 2 and 5.5 + 4.5 = 10, and
// Bob's order 4 gives 1 and 7. Order 1 is dated 2019 and drops out, and Zoë, who has no orders, is
// lost by the inner join.
TEST_F(EndToEndTest, QueryToTableWithAMultiLineAccessQuery) {
    Access({"create table [Orders] ([ID] long, [PersonID] long, [Placed] datetime, [Total] currency)",
            "insert into [Orders] values (1, 1, #2019-12-31#, 100)",
            "insert into [Orders] values (2, 1, #2020-01-02#, 5.5)",
            "insert into [Orders] values (3, 1, #2020-03-01#, 4.5)",
            "insert into [Orders] values (4, 2, #2021-07-07#, 7)"});
    DB2({"create table SPENDING (NAME varchar(30), ORDERS integer, TOTAL decimal(19,4))"});
    // The query's line breaks are written as {<br>} inside the single Sql line of the session; the
    // expected grouped rows show the whole query reached Access.
    std::string query =
        "select p.[Name], count(*) as Orders, sum(o.[Total]) as Spent{<br>}"
        "from [People] p inner join [Orders] o on o.[PersonID] = p.[ID]{<br>}"
        "where o.[Placed] >= #2020-01-01#{<br>}"
        "group by p.[Name];";
    TProgramRun run =
        Marrowgate({"session=" +
                    Session("spending.ulq", {"ConvertType=QueryToTable", "SourceType=Query", "DestType=Table",
                                             "Sql=" + query, "DestTable=SPENDING", "LoadType=0"})});
    EXPECT_EQ(run.Status, 0) << run.Errors << run.Run.LogText();
    EXPECT_EQ(DB2Rows("select * from SPENDING order by NAME"),
              (std::vector<std::string>{"Ann|2|10.0000", "Bob|1|7.0000"}));
}

// People maps to the existing PEOPLE, and "To Be Created" makes the run create Orders and Empty
// Table. The 5 records are People's 3 and Orders' 2; Empty Table adds none but still counts among
// the 3 succeeded tables.
TEST_F(EndToEndTest, TablesToTablesCreatesTheMissingTablesOfAWholeDatabase) {
    Access({"create table [Orders] ([ID] long, [Note] memo, [Paid] yesno)",
            "insert into [Orders] values (1, 'first', true)", "insert into [Orders] values (2, null, false)",
            "create table [Empty Table] ([Code] text(5))"});
    TProgramRun run = Marrowgate(
        {"session=" +
         Session("all.ula",
                 {"ConvertType=TableSetToTableSet", "SourceType=TableSet", "DestType=TableSet",
                  "SelectedItems=People,Orders,Empty Table", "LoadType=Append",
                  "TableMaps=-1;People;PEOPLE|-1;Orders;To Be Created|-1;Empty Table;To Be Created"})});
    EXPECT_EQ(run.Status, 0) << run.Errors << run.Run.LogText();
    for (const char* line : {"Total 3 tables", "Converted 3 tables", "Succeeded 3 tables",
                             "Failed (partly) 0 tables", "Total Convert Records: 5"})
        EXPECT_TRUE(run.Run.Logged(line)) << line << "\n" << run.Run.LogText();
    EXPECT_EQ(People(), PeopleRows);
    // The created tables keep their Access names, mixed case and space included, so they are
    // queried in quotes; the yes/no values arrive as 1 and 0 and the null memo as an empty field.
    EXPECT_EQ(DB2Rows("select * from \"Orders\" order by 1"),
              (std::vector<std::string>{"1|first|1", "2||0"}));
    EXPECT_EQ(DB2Rows("select count(*) from \"Empty Table\""), std::vector<std::string>{"0"});
}

TEST_F(EndToEndTest, WorkspaceWithTheLogonInTheSessionFile) {
    Access({"create table [North] ([Shop] text(10), [Sales] double)",
            "insert into [North] values ('n1', 1.5)",
            "create table [South] ([Shop] text(10), [Sales] double)",
            "insert into [South] values ('s1', 2.25)"});
    DB2({"create table SALES (SHOP varchar(10), SALES double)", "insert into SALES values ('old', 0)"});
    // Both databases' logon goes into each session file under [SourceDB] and [TargetDB], and the
    // program is started without logon arguments, so these sections are all it has to log on with.
    std::vector<std::string> logon = {"[SourceDB]",
                                      "Database=" + AccessFile(),
                                      "[TargetDB]",
                                      "Database=TESTDB",
                                      "Username=alice",
                                      "Port=50000",
                                      std::string("Password=") + DB2Password};
    std::vector<std::string> similar = {
        "ConvertType=TableSetToTable", "SourceType=TableSet", "DestType=Table",
        "SelectedItems=North,South",   "DestTable=SALES",     "LoadType=1"};
    similar.insert(similar.end(), logon.begin(), logon.end());
    std::vector<std::string> people = PeopleSession("0");
    people.insert(people.end(), logon.begin(), logon.end());
    std::string first = Session("sales.uls", similar), second = Session("people.uld", people);
    // The workspace file lists the two session files, one path per CRLF-ended line.
    WriteFileText(Home.File("nightly.txt"), first + "\r\n" + second + "\r\n");
    // With logon false there are no logon arguments and no password in the environment.
    TProgramRun run = Marrowgate({"workspace=" + Home.File("nightly.txt"), "session=" + first}, false);
    EXPECT_EQ(run.Status, 0) << run.Errors << run.Run.LogText();
    // Replace (LoadType=1) drops the 'old' row; 1.5 and 2.25 are exact in binary, so the doubles
    // print unchanged.
    EXPECT_EQ(DB2Rows("select SHOP, SALES from SALES order by SHOP"),
              (std::vector<std::string>{"n1|1.5", "s1|2.25"}));
    EXPECT_EQ(People(), PeopleRows);
}

// The exit status is 3 when an item converts only partly, 1 when it fails and 0 when all goes
// well.
TEST_F(EndToEndTest, ExitStatusSaysHowTheItemsEnded) {
    DB2({"create table SHORT (ID integer, NAME varchar(3), AMOUNT decimal(19,4), BORN timestamp)"});
    std::vector<std::string> shortSession = PeopleSession("0");
    // SHORT's NAME varchar(3) holds "Ann" and "Bob" but not "Zoë", which is three letters but four
    // bytes in UTF-8.
    shortSession[4] = "DestTable=SHORT";
    TProgramRun partly = Marrowgate({"session=" + Session("short.uld", shortSession)});
    EXPECT_EQ(partly.Status, 3) << partly.Run.LogText();
    // The whole log line is compared, so this expects the run to take under a second.
    EXPECT_TRUE(partly.Run.Logged("2 records    Elapsed: 00:00:00.  1 rows can not convert."));
    EXPECT_EQ(DB2Rows("select NAME from SHORT order by ID"), (std::vector<std::string>{"Ann", "Bob"}));

    // With no commit allowed, the load's first commit fails, nothing stays in PEOPLE and the
    // status is 1. The failure is switched off right after, before the next run starts its own
    // process.
    FailCommitsAfter(0);
    TProgramRun failed = Marrowgate({"session=" + Session("people.uld", PeopleSession("0"))});
    FailCommitsAfter(-1);
    EXPECT_EQ(failed.Status, 1) << failed.Run.LogText();
    EXPECT_TRUE(failed.Run.Logged("Convert Failed"));
    EXPECT_EQ(DB2Rows("select count(*) from PEOPLE"), std::vector<std::string>{"0"});

    // The same session without the injected failure ends with 0.
    TProgramRun success = Marrowgate({"session=" + Session("people.uld", PeopleSession("0"))});
    EXPECT_EQ(success.Status, 0) << success.Run.LogText();
}

// Values at the edges of the Access types: the largest currency value (2^63 − 1 ten-thousandths),
// a date before 1899-12-30, where Access dates count from, text with characters of two, three and
// four bytes in UTF-8 plus a double quote, a memo past 3000 characters with a CRLF, binaries
// holding zero and 0xFF bytes, and 0.1 as a double.
TEST_F(EndToEndTest, ValuesArriveAsTheAccessFileHoldsThem) {
    Access(
        {"create table [Vals] ([ID] long, [Old] datetime, [Money] currency, [Exact] decimal(18,4), "
         "[Txt] text(50), [Long] memo, [Yes] yesno, [Bin] longbinary, [Dbl] double, [Raw] binary(8))"});
    // Parameters carry each value as typed, with no Access SQL literal in between.
    TUniQuery insert(&AccessConnection());
    insert.SetSQL(
        "insert into [Vals] values (:id, :old, :money, :exact, :txt, :memo, :yes, :bin, :dbl, :raw)");
    insert.ParamByName("id").SetAsInteger(1);
    insert.ParamByName("old").SetAsDateTime({1850, 3, 4, 5, 6, 7});
    insert.ParamByName("money").SetAsDecimal("922337203685477.5807");
    insert.ParamByName("exact").SetAsDecimal("-12345678901234.5678");
    insert.ParamByName("txt").SetAsString("Zoë ✓ 日本 😀 \"q\"");
    // 3000 m's plus "\r\nend" make 3005 characters; substr from position 2999 in the check below
    // gives the last two m's, the CRLF and "end".
    insert.ParamByName("memo").SetAsString(std::string(3000, 'm') + "\r\nend");
    insert.ParamByName("yes").SetAsInteger(1);
    insert.ParamByName("bin").SetAsBytes(std::string("\x0A\xFF\x00\x10", 4));
    insert.ParamByName("dbl").SetAsFloat(0.1);
    // A fixed binary column reads as hexadecimal text; the destination must get the bytes back.
    insert.ParamByName("raw").SetAsBytes(std::string("\x61\x00\xFE", 3));
    insert.Execute();
    // The second row comes from a literal insert: one second before 1900, the smallest negative
    // currency step, an empty text and 1e-300, with Long, Bin and Raw left out.
    Access(
        {"insert into [Vals] ([ID], [Old], [Money], [Exact], [Txt], [Yes], [Dbl]) "
         "values (2, #1899-12-31 23:59:59#, -0.0001, 0.5, '', false, 1e-300)"});
    TProgramRun run = Marrowgate(
        {"session=" +
         Session("vals.ula", {"ConvertType=TableSetToTableSet", "SourceType=TableSet", "DestType=TableSet",
                              "SelectedItems=Vals", "LoadType=Append", "TableMaps=-1;Vals;To Be Created"})});
    EXPECT_EQ(run.Status, 0) << run.Errors << run.Run.LogText();
    // In the second row, NULLs and the empty text both print as empty fields, and Exact's 0.5
    // prints with the four places of decimal(18,4) as 0.5000.
    EXPECT_EQ(DB2Rows("select \"ID\", \"Old\", \"Money\", \"Exact\", \"Txt\", length(\"Long\"), "
                      "substr(\"Long\", 2999), "
                      "\"Yes\", hex(\"Bin\"), \"Dbl\", hex(\"Raw\") from \"Vals\" order by 1"),
              (std::vector<std::string>{"1|1850-03-04 05:06:07|922337203685477.5807|-12345678901234.5678|Zoë "
                                        "✓ 日本 😀 \"q\"|3005|mm\r\nend|1|"
                                        "0AFF0010|0.1|6100FE",
                                        "2|1899-12-31 23:59:59|-0.0001|0.5000||||0||1e-300|"}));
    // The empty text stays empty; the memo and binaries left out are NULL, not empty.
    EXPECT_EQ(DB2Rows("select count(*) from \"Vals\" where \"ID\" = 2 and \"Txt\" = '' and \"Long\" is null "
                      "and \"Bin\" is null and \"Raw\" is null"),
              std::vector<std::string>{"1"});
    // libmdb, read independently, agrees where it can (it misreads dates before 1900, text
    // outside the Basic Multilingual Plane and binary values past a zero byte).
    const std::string exported = RunCommand("mdb-export -b hex '" + AccessFile() + "' Vals").Output;
    // Each fragment is a run of adjacent CSV fields that leaves out the dates and stops before the
    // four-byte character; -b hex writes binaries as hex text so the Bin bytes can be matched.
    for (const char* part : {",922337203685477.5807,-12345678901234.5678,\"Zoë ✓ 日本 ",
                             "end\",1,\"0AFF0010\",0.1,", ",-0.0001,0.5000,,,0,,1e-300,\n"})
        EXPECT_NE(exported.find(part), std::string::npos) << part << "\n" << exported;
}

// Attachment columns carry their file names only; the run's own log says so for each such column.
TEST_F(EndToEndTest, AttachmentColumnsAreNamedInTheRunLog) {
    // The run reads a copy in the temporary home, not the fixture file itself.
    std::string source = Home.File("complex.accdb");
    std::filesystem::copy_file(FixturePath("access/access-made/V2007/complexDataTestV2007.accdb"), source);
    DB2({"create table ATTACH (ID varchar(20), FILES varchar(200))"});
    // Logon is given here by hand: the password goes in the argument list rather than the
    // environment, and access_database points at the .accdb copy instead of the test's source.mdb.
    TProgramRun run = Marrowgate(
        {"session=" + Session("attach.ulq",
                              {"ConvertType=QueryToTable", "SourceType=Query", "DestType=Table",
                               "Sql=select id, [attach-data] from Table1", "DestTable=ATTACH", "LoadType=0"}),
         "db2_server=TESTDB", "db2_username=alice", "db2_port=50000",
         std::string("db2_password=") + DB2Password, "access_database=" + source},
        false);
    EXPECT_EQ(run.Status, 0) << run.Errors << run.Run.LogText();
    EXPECT_TRUE(run.Run.Logged(
        "[warn]\tTUniDBReader.Open: column attach-data holds attachments; their file names are "
        "read, not the files"))
        << run.Run.LogText();
    // Row2's two attachments come through as their file names joined by "; ".
    EXPECT_EQ(DB2Rows("select FILES from ATTACH where ID = 'row2'"),
              (std::vector<std::string>{"test_data.txt; test_data2.txt"}));
}
