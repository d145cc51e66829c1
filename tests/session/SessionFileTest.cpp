/*
 * Tests loading, saving and running whole session files against a DB2 destination and an Access
 * source. SetUp adds the DB2 tables PEOPLE and T3EXIST. Each test writes session text with Lines,
 * loads it and reaches the option objects the session built by casting them to their concrete
 * types, or saves it and compares the file byte for byte. ConfigOne prepares one item at a time;
 * for a map to "To Be Created" this creates the destination table in DB2.
 */
#include <algorithm>
#include <filesystem>

#include "FolderWatch.h"
#include "SessionTestSupport.h"
#include "platform/os/UMyIniFile.h"
#include "platform/os/UUtf16.h"
#include "session/UConvertRowsOptions.h"
#include "session/UConvertSessionObjectFactory.h"
#include "session/UDestOptions.h"
#include "session/UItemMapOptions.h"
#include "session/USourceOptions.h"

namespace {

// Ends every line, the last one included, with CRLF, which is the form a saved session compares
// equal to.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

class SessionFileTest : public SessionDBTest {
  protected:
    // PEOPLE serves as a keyed destination, and T3EXIST is the existing table that maps for Table3
    // point to.
    void SetUp() override {
        SessionDBTest::SetUp();
        ExecDB2("create table PEOPLE (ID integer not null primary key, NAME varchar(50), BORN date)");
        ExecDB2("create table T3EXIST (ID integer, NAME varchar(50))");
    }

    // A dynamic_cast to a reference throws std::bad_cast if the session built another kind of
    // source or destination.
    TTableSourceOptions& TableSource(TConvertSession& s) {
        return dynamic_cast<TTableSourceOptions&>(s.SourceSetOptions().SourceOptions());
    }
    TTableDestOptions& TableDest(TConvertSession& s) {
        return dynamic_cast<TTableDestOptions&>(s.DestSetOptions().DestOptions());
    }
};

}  // namespace

TEST_F(SessionFileTest, HandWrittenSessionsOfEveryKindLoad) {
    // Older key names, "#" separators and a Windows-1252 byte, as files from earlier versions hold them.
    auto table = LoadText(
        "old.uld", Lines({"[Load]", "Table=Table1", "Columns=5|1", "DestSchema=TESTER", "DestTable=PEOPLE",
                          "Fields=ID#INTEGER##|NAME#VARCHAR##-", "LogFile=r\xE9sum\xE9.log"}));
    EXPECT_EQ(table->TypeOptions().ConvertType, "TableToTable");  // from the extension
    EXPECT_EQ(TableSource(*table).GetTable(), "Table1");
    // Columns counts from 1 in the file and from 0 in SelectedColumns: "5|1" gives "4","0".
    EXPECT_EQ(TableSource(*table).SelectedColumns, (std::vector<std::string>{"4", "0"}));
    EXPECT_EQ(TableSource(*table).ColumnNames.size(), 9u);
    EXPECT_EQ(TableSource(*table).SampleRows.size(), 2u);
    EXPECT_EQ(TableDest(*table).GetSchema(), "TESTER");
    EXPECT_EQ(TableDest(*table).GetLoadType(), "Append");  // no "LoadType"
    EXPECT_EQ(TableDest(*table).DestFields, (std::vector<std::string>{"ID", "NAME"}));
    // The fourth #-separated part of a field entry is its null-if value.
    EXPECT_EQ(TableDest(*table).FieldNullIfs.Value("NAME"), "-");
    EXPECT_EQ(table->MiscOptions().ErrorsToAllow, 50);
    // The single Windows-1252 byte in the file comes back as its two-byte UTF-8 form.
    EXPECT_EQ(table->MiscOptions().LogFile, "r\xC3\xA9sum\xC3\xA9.log");
    EXPECT_EQ(table->GetItemCount(), 1);
    EXPECT_EQ(table->Description(),
              "From : DB: " + AccessFile + ", Table: Table1\r\nTo : DB: TESTDB, Table: TESTER.PEOPLE");

    // In Sql, {<br>} stands for a CRLF line break. "upsert" is accepted in any letter case, and
    // DestFields uses ";" separators.
    auto query =
        LoadText("q.ulq", Lines({"[Load]", "ConvertType=QueryToTable", "SourceType=Query", "DestType=Table",
                                 "Sql=select A, D{<br>}from Table1;", "DestSchema=TESTER", "DestTable=PEOPLE",
                                 "LoadType=upsert", "UpdateKey=ID", "DestFields=ID;;;|NAME;;;"}));  // a word
    auto& querySource = dynamic_cast<TQuerySourceOptions&>(query->SourceSetOptions().SourceOptions());
    EXPECT_EQ(querySource.GetSql(), "select A, D\r\nfrom Table1;");
    // The column names come from the query's select list.
    EXPECT_EQ(querySource.ColumnNames, (std::vector<std::string>{"A", "D"}));
    EXPECT_EQ(TableDest(*query).GetLoadType(), "Upsert");
    EXPECT_EQ(TableDest(*query).GetUpdateKey(), "ID");

    auto similar =
        LoadText("s.uls", Lines({"[Load]", "ConvertType=TableSetToTable", "SourceType=TableSet",
                                 "DestType=Table", "Tables=Table3,Table1", "Columns=1", "DestSchema=TESTER",
                                 "DestTable=T3EXIST", "LoadType=1", "DestFields=ID;;;"}));
    // Each table listed in Tables is one item, so two here. LoadType=1 means Replace for a table
    // destination.
    EXPECT_EQ(similar->GetItemCount(), 2);
    EXPECT_EQ(TableSource(*similar).GetTable(), "Table3");  // the first chosen table
    EXPECT_EQ(TableSource(*similar).SelectedColumns, (std::vector<std::string>{"0"}));
    EXPECT_EQ(TableDest(*similar).GetLoadType(), "Replace");

    // The TableMaps entry flagged 0 (Table4) is not included, so two items remain. For a batch
    // destination LoadType=0 means Replace, whereas for a table destination 0 means Append.
    auto batch =
        LoadText("b.ula", Lines({"[Load]", "ConvertType=TableSetToTableSet", "SourceType=TableSet",
                                 "DestType=TableSet", "DestSchema=TESTER", "LoadType=0",
                                 "TableMaps=-1#Table1#To Be Created|0#Table4#Table4|-1#Table3#T3EXIST",
                                 "FieldsMaps=Table3=-1#a#ID##-1|-1#b#NAME##0"}));
    auto& items = dynamic_cast<TNToNItemMapOptions&>(batch->ItemMapOptions());
    EXPECT_EQ(batch->GetItemCount(), 2);
    EXPECT_EQ(items.Items(),
              (std::vector<TItemMapItem>{{true, "Table1", "To Be Created"}, {true, "Table3", "T3EXIST"}}));
    auto& choice = dynamic_cast<TNItemSourceSetOptions&>(batch->SourceSetOptions());
    EXPECT_EQ(choice.Items(), (std::vector<std::string>{"Table1", "Table3"}));  // taken from "TableMaps"
    EXPECT_FALSE(choice.SourceOptions().MapColumns);  // no "MapColumns=" in the file
    auto& maps = dynamic_cast<TTableItemMapDestColumnOptions&>(items.DestColumns());
    // The map is looked up with "table3", so the lookup ignores letter case, and the old "#"
    // separators are now ";".
    EXPECT_EQ(maps.FieldsMaps.Value("table3"), "-1;a;ID;;-1|-1;b;NAME;;0");
    auto& container = dynamic_cast<TSchemaContainOptions&>(
        dynamic_cast<TNItemDestSetOptions&>(batch->DestSetOptions()).Container());
    EXPECT_EQ(container.BatchOptions().LoadType, "Replace");
}

TEST_F(SessionFileTest, SavingALoadedSessionChangesNothing) {
    // Unknown sections, blank lines, keys with empty values and a quoted value with padding spaces
    // must all survive a load followed by a save.
    const std::string text = Lines({"[SourceDB]",
                                    "Database=elsewhere.mdb",
                                    "",
                                    "[Load]",
                                    "ConvertType=TableToTable",
                                    "SourceType=Table",
                                    "DestType=Table",
                                    "SourceStoreType=",
                                    "Columns=2|1",
                                    "MapColumns=1",
                                    "SourceSchema=",
                                    "ShowViews=0",
                                    "SourceTable=Table1",
                                    "SelectedFields=B,A",
                                    "DestSchema=TESTER",
                                    "DestTable=PEOPLE",
                                    "LoadType=0",
                                    "UpdateKey=ID",
                                    "SaveToSqlFile=",
                                    "SqlToSqlEncoding=",
                                    "DestFields=NAME;varchar(50);;|ID;integer;;",
                                    "LoadRowsType=Part",
                                    "LoadRows=5",
                                    "SkipRows=1",
                                    "ErrorsToAllow=3",
                                    "LogFile=\" padded \"",
                                    "",
                                    "[TargetDB]",
                                    "Server=x"});
    std::string file = Home.File("same.uld");
    WriteFileText(file, text);
    auto session = Factory.LoadSession(file);
    EXPECT_EQ(session->MiscOptions().LogFile, " padded ");
    session->SaveToFile(file);
    EXPECT_EQ(ReadFileText(file), text);
    // Saving first keeps the previous file as a ".bak" copy.
    EXPECT_EQ(ReadFileText(file + ".bak"), text);
    // A save leaves the session unmodified; any option change marks it modified again.
    EXPECT_FALSE(session->IsModified());
    TableDest(*session).SetLoadType("Upsert");
    EXPECT_TRUE(session->IsModified());

    // Round trip of a batch session. The first FieldsMaps entry is written in quotes and must come
    // back in quotes, together with its "auto detect" format.
    const std::string batchText =
        Lines({"[Load]",
               "ConvertType=TableSetToTableSet",
               "SourceType=TableSet",
               "DestType=TableSet",
               "SourceStoreType=",
               "SourceSchema=",
               "ShowViews=0",
               "SelectedItems=Table1,Table3",
               "Columns=",
               "MapColumns=0",
               "SourceTable=Table1",
               "SelectedFields=",
               "DestSchema=TESTER",
               "LoadType=Append",
               "TableMaps=-1;Table1;To Be Created|-1;Table3;T3EXIST",
               "FieldsMaps=\"Table1=-1;A;A;;0|-1;G;G;auto detect;0\",Table3=-1;a;ID;;-1|0;b;;;0",
               "LoadRowsType=",
               "LoadRows=0",
               "SkipRows=0",
               "ErrorsToAllow=50",
               "LogFile="});
    std::string batchFile = Home.File("same.ula");
    WriteFileText(batchFile, batchText);
    auto batch = Factory.LoadSession(batchFile);
    batch->SaveToFile(batchFile);
    EXPECT_EQ(ReadFileText(batchFile), batchText);
}

// Each message names the option class and its loading method. The valid lists show that numeric
// LoadType codes differ between table and batch destinations, and that names are accepted beside
// numbers.
TEST_F(SessionFileTest, LoadErrors) {
    const std::string head = "[Load]\r\nSourceTable=Table1\r\nDestSchema=TESTER\r\nDestTable=PEOPLE\r\n";
    const std::string batchHead = "[Load]\r\nSelectedItems=Table1\r\nDestSchema=TESTER\r\n";
    struct Case {
        const char* file;
        std::string text;
        std::string error;
    } cases[] = {
        {"a.uld", head + "Columns=1|x\r\n", "'x' is not a valid integer value"},
        {"b.uld", head + "DestFields=ID;INTEGER;;|NAME;VARCHAR\r\n",
         "TTableDestOptions.LoadFromFile, Parse Fields Error."},
        {"c.uld", head + "LoadType=7\r\n",
         "TTableDestOptions.LoadFromFile, Unknown LoadType: 7 (valid: 0 Append, 1 Replace, 2 Update, 3 "
         "Upsert, "
         "Append, Replace, Update, Upsert)"},
        {"d.ula", batchHead + "LoadType=5\r\nTableMaps=-1;Table1;X\r\n",
         "TDestBatchDBOptions.LoadFromFile, Unknown LoadType: 5 (valid: 0 Replace, 1 Append, Append, "
         "Replace, "
         "Update, Upsert, Struct Only)"},
        {"d2.ula", batchHead + "LoadType=Apend\r\nTableMaps=-1;Table1;X\r\n",
         "TDestBatchDBOptions.LoadFromFile, Unknown LoadType: Apend (valid: 0 Replace, 1 Append, Append, "
         "Replace, Update, Upsert, Struct Only)"},
        {"d3.ula", batchHead + "Parallel=0\r\nTableMaps=-1;Table1;X\r\n",
         "TDestBatchDBOptions.LoadFromFile, Parallel: 0 is not a count of tables to load at once (1 or "
         "more)"},
        {"d4.ula", batchHead + "Parallel=four\r\nTableMaps=-1;Table1;X\r\n",
         "TDestBatchDBOptions.LoadFromFile, Parallel: four is not a count of tables to load at once (1 or "
         "more)"},
        {"e.ula", batchHead + "TableMaps=yes;Table1;X\r\n", "TableMaps: 'yes' is not a valid boolean value"},
        {"f.ula", batchHead,  // a batch session needs "TableMaps"
         "TableMaps: missing; it lists the chosen tables as \"-1;SOURCE;DEST|...\" (DEST \"To Be Created\" "
         "for a "
         "new table)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf([&] { LoadText(c.file, c.text); }), c.error) << c.file;
    }
}

// A session file saved by a Windows editor as UTF-16 (either byte order) loads as the UTF-8 one does;
// loading reads the file once, however many keys the option objects ask for.
TEST_F(SessionFileTest, SessionFilesInUtf16LoadAndAreReadOnce) {
    const std::string text = Lines({"[Load]", "SourceTable=Table1", "DestSchema=TESTER", "DestTable=PEOPLE",
                                    "LogFile=r\xC3\xA9sum\xE2\x82\xAC.log"});
    for (bool bigEndian : {false, true}) {
        // The byte-order mark FE FF marks big-endian UTF-16 and FF FE little-endian; each 16-bit
        // unit is then split into its two bytes in that order.
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (char16_t unit : Utf8ToUtf16(text)) {
            char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
            bytes += bigEndian ? std::string{high, low} : std::string{low, high};
        }
        auto session = LoadText("wide.uld", bytes);
        EXPECT_EQ(TableSource(*session).GetTable(), "Table1") << bigEndian;
        EXPECT_EQ(TableDest(*session).GetSchema(), "TESTER") << bigEndian;
        // The non-ASCII LogFile must come back as the same UTF-8 bytes it was written as.
        EXPECT_EQ(session->MiscOptions().LogFile, "r\xC3\xA9sum\xE2\x82\xAC.log") << bigEndian;
    }
    // Records, through inotify's IN_OPEN, each file opened in Home while the watch exists; exactly
    // one open of wide.uld shows the session file is read once.
    TFolderWatch opened(Home.Path(), IN_OPEN);
    Factory.LoadSession(Home.File("wide.uld"));
    const std::vector<std::string> names = opened.Names();  // the source database's file may be read too
    EXPECT_EQ(std::count(names.begin(), names.end(), "wide.uld"), 1);
}

// A missing file, a directory and a file without any of the known sections each fail with their
// own message from OpenSessionFile.
TEST_F(SessionFileTest, FilesThatCannotBeSessionsSayWhy) {
    std::filesystem::create_directory(Home.File("folder.uld"));
    WriteFileText(Home.File("notes.uld"), "shopping list\r\n[Groceries]\r\nmilk=1\r\n");
    struct Case {
        std::string file;
        std::string error;
    } cases[] = {
        {Home.File("gone.uld"), "session file: " + Home.File("gone.uld") + " not exists."},
        {Home.File("folder.uld"),
         "session file: Cannot read file \"" + Home.File("folder.uld") + "\": Is a directory"},
        {Home.File("notes.uld"),
         "session file: " + Home.File("notes.uld") +
             " is not a session file (it has no section Load, Unload, Import, Export or "
             "Convert)."},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf([&] { OpenSessionFile(c.file); }), c.error);
    WriteFileText(Home.File("good.uld"), "[Load]\r\nSourceTable=Table1\r\n");
    // A [Load] section with a single key is enough to open the file.
    EXPECT_NE(OpenSessionFile(Home.File("good.uld")), nullptr);
}

// A database without user tables gives set sessions that choose none: they load, and their run
// says why it has nothing to do.
TEST_F(SessionFileTest, SetSessionsWithoutTablesLoad) {
    // An empty TableMaps key is accepted, while a missing one is an error (see "f.ula" in
    // LoadErrors); both sessions end up with no items.
    const std::pair<const char*, const char*> sessions[] = {
        {"g.uls", "[Load]\r\nDestTable=PEOPLE\r\n"},
        {"h.ula", "[Load]\r\nSelectedItems=\r\nTableMaps=\r\nDestSchema=TESTER\r\n"}};
    for (const auto& [file, text] : sessions) EXPECT_EQ(LoadText(file, text)->GetItemCount(), 0) << file;
}

TEST_F(SessionFileTest, TablesToTablesConfiguresEachItem) {
    auto session =
        LoadText("run.ula", Lines({"[Load]", "DestSchema=TESTER", "LoadType=Replace",
                                   "TableMaps=-1;Table1;To Be Created|0;Table4;Table4|-1;Table3;T3EXIST",
                                   "FieldsMaps=Table3=-1;a;ID;;0|0;b;;;0"}));
    ASSERT_EQ(session->GetItemCount(), 2);
    auto& items = dynamic_cast<TNToNItemMapOptions&>(session->ItemMapOptions());
    auto& maps = dynamic_cast<TTableItemMapDestColumnOptions&>(items.DestColumns());
    // GetOriginIndex turns an item number into a position in Items() counted over included entries
    // only. Inserting the excluded Table4 at position 1 moves the second included item to 2.
    EXPECT_EQ(items.GetOriginIndex(1), 1);  // a loaded session keeps its included items only
    items.Items().insert(items.Items().begin() + 1, {false, "Table4", "Table4"});
    EXPECT_EQ(items.GetOriginIndex(1), 2);
    items.Items().erase(items.Items().begin() + 1);
    // Erasing Table4 restores two included items, so item 2 does not exist and ConfigOne fails
    // with GetOriginIndex's message.
    EXPECT_EQ(ErrorOf([&] { session->ConfigOne(2); }), "TNToNItemMapOptions.GetOriginIndex(2)");

    // Configuring a "To Be Created" item creates the DB2 table, writes its name back into
    // Items()[0].Dest and maps every source column to a column of the same name.
    session->ConfigOne(0);
    EXPECT_TRUE(maps.NewTable);
    EXPECT_EQ(session->SourceItemName(), "Table1");
    std::string created = session->DestItemName();
    EXPECT_EQ(DB2Columns(created), "A,B,C,D,E,F,G,H,I");  // made from the Access definition
    EXPECT_EQ(items.Items()[0].Dest, created);
    TTableDestOptions& dest = dynamic_cast<TTableDestOptions&>(session->DestSetOptions().DestOptions());
    EXPECT_EQ(dest.DestFields.size(), 9u);
    EXPECT_EQ(dest.FieldFormats.Value("G"), "auto detect");  // the date column only
    EXPECT_EQ(dest.FieldFormats.Count(), 1u);
    EXPECT_EQ(maps.FieldsMaps.Value("Table1"),
              "-1;A;A;;0|-1;B;B;;0|-1;C;C;;0|-1;D;D;;0|-1;E;E;;0|-1;F;F;;0|-1;G;G;auto "
              "detect;0|-1;H;H;;0|-1;I;I;;0");
    EXPECT_TRUE(session->NeedConvert());
    // Closes item 0 before the next item is configured.
    session->AfterConvertOne(0);

    session->ConfigOne(1);  // Table4 is not included: the second item is Table3
    EXPECT_FALSE(maps.NewTable);
    EXPECT_EQ(session->SourceItemName(), "Table3");
    EXPECT_EQ(session->DestItemName(), "T3EXIST");
    EXPECT_EQ(dest.DestFields, (std::vector<std::string>{"ID"}));
    // Only column a is included in Table3's field map, so the source selects position 0 and the
    // destination gets ID alone.
    EXPECT_EQ(session->SourceSetOptions().SourceOptions().SelectedColumns, (std::vector<std::string>{"0"}));
}

TEST_F(SessionFileTest, AFailingCreateFailsTheItem) {
    // A view holds the name, so CREATE TABLE fails; the item must fail with the database's message.
    ExecDB2("create view TESTER.\"Table1\" as select ID from PEOPLE");
    // Both load types must create the table, so both must fail. The message starts with DB2's SQL
    // code and quotes the schema-qualified name.
    for (const char* loadType : {"Replace", "Struct Only"}) {
        auto session =
            LoadText("fail.ula", Lines({"[Load]", "DestSchema=TESTER", std::string("LoadType=") + loadType,
                                        "TableMaps=-1;Table1;To Be Created"}));
        std::string error = ErrorOf([&] { session->ConfigOne(0); });
        EXPECT_EQ(error.rfind("SQL0601N", 0), 0u) << loadType << ": " << error;
        EXPECT_NE(error.find("\"TESTER.Table1\""), std::string::npos) << error;
    }
}

// Each change puts a separator character into a name that would be written into a list value.
// SaveToFile must refuse, name the key and the characters, and leave the file as it was.
TEST_F(SessionFileTest, NamesTheFormatCannotKeepAreRefusedOnSave) {
    const std::string batch = Lines({"[Load]", "DestSchema=TESTER", "TableMaps=-1;Table3;T3EXIST"});
    const std::string table =
        Lines({"[Load]", "SourceTable=Table1", "DestSchema=TESTER", "DestTable=PEOPLE"});
    struct Case {
        const char* file;
        std::string text;
        std::function<void(TConvertSession&)> change;
        std::string error;
    };
    Case cases[] = {
        {"a.ula", batch, [](TConvertSession& s) { s.ItemMapOptions().Items()[0].Dest = "T3;X"; },
         "Can not save \"TableMaps\": the name \"T3;X\" holds one of the characters | ; that separate its "
         "parts"},
        {"b.ula", batch,
         [](TConvertSession& s) {
             auto& items = dynamic_cast<TNToNItemMapOptions&>(s.ItemMapOptions());
             dynamic_cast<TTableItemMapDestColumnOptions&>(items.DestColumns())
                 .FieldsMaps.SetValue("a=b", "");
         },
         "Can not save \"FieldsMaps\": the name \"a=b\" holds one of the characters , \" | ; = that separate "
         "its parts"},
        {"c.uld", table,
         [this](TConvertSession& s) {
             TableDest(s).AddFieldRaw({.Name = "NAME", .Format = "", .NullIf = "n/a|none", .IsKey = false});
         },
         "Can not save \"DestFields\": the name \"n/a|none\" holds one of the characters | ; that separate "
         "its parts"},
    };
    for (const Case& c : cases) {
        auto session = LoadText(c.file, c.text);
        c.change(*session);
        EXPECT_EQ(ErrorOf([&] { session->SaveToFile(Home.File(c.file)); }), c.error) << c.file;
        EXPECT_EQ(ReadFileText(Home.File(c.file)), c.text) << "the file is left as it was";
    }
}

TEST_F(SessionFileTest, AFieldMapOfColumnNamesTheFormatCannotKeepIsNotSaved) {
    // Creates an Access table whose column name holds ";". Mapping it is allowed, but saving the
    // field map is not.
    TUniQuery ddl(&Source->GetConnection());
    ddl.SetSQL("create table [Odd] ([x;y] integer, [b] text(10))");
    ddl.Execute();
    std::string file = Home.File("odd.ula");
    auto session =
        LoadText("odd.ula", Lines({"[Load]", "DestSchema=TESTER", "TableMaps=-1;Odd;To Be Created"}));
    std::string before = ReadFileText(file);
    session->ConfigOne(0);  // creates the table and maps its columns
    EXPECT_EQ(ErrorOf([&] { session->SaveToFile(file); }),
              "Can not save \"FieldsMaps\": the column \"x;y\" of table \"Odd\" holds one of the characters "
              ", \" | ; = "
              "that separate its parts");
    EXPECT_EQ(ReadFileText(file), before);
}

TEST_F(SessionFileTest, SimilarTablesShareTheFirstItemsWriter) {
    // Table1 is listed twice, giving three items that all write through one shared writer. Only
    // the first is flagged first and only the last is flagged last.
    auto session = LoadText(
        "sim.uls", Lines({"[Load]", "Tables=Table1,Table3,Table1", "DestSchema=TESTER", "DestTable=PEOPLE"}));
    TDestOptions& dest = session->DestSetOptions().DestOptions();
    for (int i = 0; i < 3; ++i) {
        session->ConfigOne(i);
        EXPECT_TRUE(dest.ShareWriter);
        EXPECT_EQ(dest.IsFirstItem, i == 0) << i;
        EXPECT_EQ(dest.IsLastItem, i == 2) << i;
    }
}

// Prepare checks the saved selection against the source as it is now. Here Table1 has 2 rows, so
// skipping 2 leaves none, and 9 columns, so column 12 is out of range; column names are compared
// with the names now at the chosen positions.
TEST_F(SessionFileTest, ItemPreparationRefusesSelectionsThatNoLongerFit) {
    const std::string head = "[Load]\r\nSourceTable=Table1\r\nDestSchema=TESTER\r\nDestTable=PEOPLE\r\n";
    struct Case {
        const char* file;
        std::string keys;
        std::string error;
    } cases[] = {
        {"p1.uld", "LoadRowsType=Part\r\nLoadRows=0\r\n", "Error: Load rows (0) < 1"},
        {"p2.uld", "LoadRowsType=part\r\nLoadRows=5\r\nSkipRows=-2\r\n", "Error: Skip rows (-2) < 0"},
        {"p3.uld", "LoadRowsType=Part\r\nLoadRows=5\r\nSkipRows=2\r\n",
         "Error: Skip rows (2) >= Total rows (2)"},
        {"p4.uld", "LoadRowsType=Part\r\nLoadRows=5\r\nSkipRows=1\r\n", "(no error)"},
        {"p5.uld", "LoadRowsType=All\r\nLoadRows=0\r\nSkipRows=9\r\n", "(no error)"},
        {"c1.uld", "Columns=12|1\r\n",
         "The saved column selection no longer fits DB: " + AccessFile +
             ", Table: Table1: column 12 is selected, the source has 9 columns"},
        {"c2.uld", "Columns=1|2\r\nSelectedFields=B,A\r\n",
         "The saved column selection no longer fits DB: " + AccessFile +
             ", Table: Table1: the session selects B,A, the same positions now hold A,B"},
    };
    for (const Case& c : cases) {
        auto session = LoadText(c.file, head + c.keys);
        session->ConfigOne(0);
        EXPECT_EQ(ErrorOf([&] { session->Item().Prepare(); }), c.error) << c.file;
    }
}

// What a session writes is known before it runs, named as DB2 stores it: the schema of the logon
// when the session names none, names in their own letter case, tables "To Be Created" by the name
// they get (in the session's name style), and nothing created on the way; and the bad files it may
// write.
TEST_F(SessionFileTest, DestTablesNameWhatASessionWritesBeforeItRuns) {
    // A lower-case table in a mixed-case schema, so "u.uld" shows that names are matched in their
    // own letter case.
    ExecDB2("create table \"Other\".\"people\" (ID integer)");
    const struct {
        const char* file;
        std::vector<std::string> lines;
        std::vector<std::string> tables;
    } cases[] = {
        {"t.uld", {"SourceTable=Table1", "DestTable=PEOPLE"}, {"\"TESTER\".\"PEOPLE\""}},
        {"u.uld", {"SourceTable=Table1", "DestSchema=Other", "DestTable=people"}, {"\"Other\".\"people\""}},
        {"s.uls",
         {"Tables=Table1,Table3", "DestSchema=TESTER", "DestTable=PEOPLE"},
         {"\"TESTER\".\"PEOPLE\""}},
        {"a.ula",
         {"DestSchema=TESTER", "TableMaps=-1;Table1;To Be Created|0;Table4;Table4|-1;Table3;T3EXIST"},
         {"\"TESTER\".\"Table1\"", "\"TESTER\".\"T3EXIST\""}},
        {"b.ula", {"NameStyle=DB2", "TableMaps=-1;Table1;To Be Created"}, {"\"TESTER\".\"TABLE1\""}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines = {"[Load]"};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        // DestTables names every table a session will write. A missing schema becomes TESTER,
        // excluded maps are skipped, and "To Be Created" becomes the name the table will get,
        // upper case under NameStyle=DB2.
        EXPECT_EQ(LoadText(c.file, Lines(lines))->DestTables(), c.tables) << c.file;
    }
    // Neither spelling exists afterwards: working out the names created no table.
    EXPECT_EQ(DB2Columns("Table1"), "");
    EXPECT_EQ(DB2Columns("TABLE1"), "");

    // Rejected rows go to a file named after the source table; a query's to one named after none.
    EXPECT_EQ(LoadText("t.uld", Lines({"[Load]", "SourceTable=Table1", "DestTable=PEOPLE"}))->BadFiles(),
              std::vector<std::string>{"Table1_bad.csv"});
    EXPECT_EQ(
        LoadText("q.ulq", Lines({"[Load]", "Sql=select * from Table1", "DestTable=PEOPLE"}))->BadFiles(),
        std::vector<std::string>{"_bad.csv"});
}
