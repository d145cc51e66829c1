// What the Access dictionary tells of a table: keys, NOT NULL, AutoNumber, the NULL keys of unique
// indexes, defaults, relationships and linked tables, against mdbtools' reading of the same files.
#include <filesystem>
#include <map>
#include <set>

#include "AccessReaders.h"
#include "TestSupport.h"
#include "db/DBTestClasses.h"
#include "db/UDBObjectFactory.h"
#include "platform/access/UAccessUniProvider.h"
#include "platform/access/jet/UJetDatabase.h"
#include "platform/dal/UUniConnection.h"
#include "platform/dal/UUniQuery.h"
#include "platform/os/UTextUtil.h"

namespace {

using TNames = std::vector<std::string>;

// One table as mdb-schema shows it in its MySQL form (which keeps the names of columns and indexes).
struct TSchemaTable {
    // Primary key columns in key order, as taken from the ADD PRIMARY KEY line.
    TNames Key;
    // Filled from column lines by matching words in the column's type text. Complex holds the
    // columns whose type mdb-schema prints as unknown_0012.
    std::set<std::string> NotNull, AutoNumber, Complex;
    // Index name mapped to its columns in index order.
    std::map<std::string, TNames> UniqueIndexes;
};

// The names between backquotes, in order.
TNames Backquoted(const std::string& line) {
    // Each pass pairs an opening backquote with the next one. For "`a` int `b`" the result is
    // {"a", "b"}.
    TNames names;
    for (size_t at = line.find('`'); at != std::string::npos; at = line.find('`', at + 1)) {
        size_t end = line.find('`', at + 1);
        names.push_back(line.substr(at + 1, end - at - 1));
        // Moving past the closing backquote makes the loop's next find start a new pair, rather
        // than treating the closing quote as an opening one.
        at = end;
    }
    return names;
}

std::map<std::string, TSchemaTable> MdbSchema(const std::string& file) {
    // stderr is discarded, so only the schema text gets parsed.
    TCommandResult r = RunCommand("mdb-schema --indexes --not-null --no-relations " + ShellQuote(file) +
                                  " mysql 2>/dev/null");
    std::map<std::string, TSchemaTable> tables;
    // Column lines belong to the last CREATE TABLE seen, and are ignored before the first one.
    TSchemaTable* current = nullptr;
    for (const std::string& line : SplitString(r.Output, '\n')) {
        TNames names = Backquoted(line);
        // Lines that name nothing, such as closing brackets, are skipped early.
        if (names.empty()) continue;
        if (StartsWith(line, "CREATE TABLE ")) {
            // The pointer stays valid across later insertions because std::map never moves its
            // nodes.
            current = &tables[names[0]];
        } else if (StartsWith(line, "\t`") && current) {
            // Only the text after the column name's closing backquote is the type, lowercased so
            // that "NOT NULL" matches.
            std::string type = LowerCase(line.substr(line.rfind('`') + 1));
            if (type.find("not null") != std::string::npos) current->NotNull.insert(names[0]);
            if (type.find("auto_increment") != std::string::npos) current->AutoNumber.insert(names[0]);
            if (type.find("unknown_0012") != std::string::npos) current->Complex.insert(names[0]);
        } else if (line.find(" ADD PRIMARY KEY ") != std::string::npos) {
            // names[0] is the table and the remaining names are the key columns in the order
            // listed.
            tables[names[0]].Key.assign(names.begin() + 1, names.end());
        } else if (line.find(" ADD UNIQUE INDEX ") != std::string::npos) {
            // names[0] is the table, names[1] the index, and the rest its columns.
            tables[names[0]].UniqueIndexes[names[1]].assign(names.begin() + 2, names.end());
        }
    }
    return tables;
}

// Column = its DefaultValue property as mdb-prop prints it.
std::map<std::string, std::string> MdbDefaults(const std::string& file, const std::string& table) {
    TCommandResult r = RunCommand("mdb-prop " + ShellQuote(file) + " " + ShellQuote(table) + " 2>/dev/null");
    std::map<std::string, std::string> defaults;
    std::string column;
    for (const std::string& line : SplitString(r.Output, '\n')) {
        // A "name: " line sets the column for the property lines that follow. 6 and 15 are the
        // lengths of the two prefixes.
        if (StartsWith(line, "name: "))
            column = line.substr(6);
        else if (StartsWith(line, "\tDefaultValue: "))
            defaults[column] = line.substr(15);
    }
    return defaults;
}

std::string Joined(const TNames& names) {
    std::string text;
    // A comma with no space, so {"a", "b"} gives "a,b".
    for (const std::string& n : names) text += (text.empty() ? "" : ",") + n;
    return text;
}

// "name: columns -> table(columns)" and the cascades, as TTableInfo and MSysRelationships show them.
std::string ForeignKeyText(const std::string& name, const TNames& columns, const std::string& refTable,
                           const TNames& refColumns, bool cascadeUpdate, bool cascadeDelete) {
    // For example, ("R", {"x"}, "T", {"id"}, false, true) gives "R: x -> T(id) cascade deletes".
    // Both sides of the comparison go through this function so that their formats match.
    return name + ": " + Joined(columns) + " -> " + refTable + "(" + Joined(refColumns) + ")" +
           (cascadeUpdate ? " cascade updates" : "") + (cascadeDelete ? " cascade deletes" : "");
}

std::set<std::string> ForeignKeysOf(const TTableInfo& info) {
    std::set<std::string> keys;
    for (const TForeignKeyInfo& k : info.ForeignKeys)
        keys.insert(
            ForeignKeyText(k.Name, k.Columns, k.RefTable, k.RefColumns, k.CascadeUpdate, k.CascadeDelete));
    return keys;
}

// The enforced relationships of each referencing table, from mdb-export's rows of MSysRelationships.
std::map<std::string, std::set<std::string>> MdbRelationships(const std::string& file) {
    std::map<std::string, std::set<std::string>> keys;
    TNames system = MdbTables(file, true);
    // A file without a MSysRelationships table has no relationships, and every table then expects
    // an empty set.
    if (std::find(system.begin(), system.end(), "MSysRelationships") == system.end()) return keys;
    struct TRelation {
        std::string Table, RefTable;
        std::map<int, std::pair<std::string, std::string>> Pairs;
        int Flags = 0;
    };
    std::map<std::string, TRelation> relations;
    // szRelationship, grbit, ccolumn, icolumn, szObject, szColumn, szReferencedObject, szReferencedColumn
    for (const TNames& row : MdbExport(file, "MSysRelationships")) {
        // Rows are grouped by relationship name, one row for each column pair, so a two-column
        // relationship spans two rows.
        TRelation& r = relations[row.at(0)];
        r.Flags = std::stoi(row.at(1));
        r.Table = row.at(4);
        r.RefTable = row.at(6);
        // icolumn is the pair's position, and the int-keyed map orders the pairs by it even when
        // the rows come out of order.
        r.Pairs[std::stoi(row.at(3))] = {row.at(5), row.at(7)};
    }
    for (const auto& [name, r] : relations) {
        if (r.Flags & 0x2) continue;  // not enforced
        TNames columns, refColumns;
        for (const auto& [position, pair] : r.Pairs) {
            columns.push_back(pair.first);
            refColumns.push_back(pair.second);
        }
        keys[r.Table].insert(
            ForeignKeyText(name, columns, r.RefTable, refColumns, r.Flags & 0x100, r.Flags & 0x1000));
    }
    return keys;
}

// The names whose value is true, in list order.
TNames TrueNames(const TNameValueList& list) {
    TNames names;
    // LenientBool decides what counts as true, so the dictionary's "-1" and a "true" spelling are
    // read the same way.
    for (const auto& [name, value] : list.Entries())
        if (LenientBool(value)) names.push_back(name);
    return names;
}

std::set<std::string> TrueSet(const TNameValueList& list) {
    TNames names = TrueNames(list);
    // A set, for comparisons where the order is not part of the rule.
    return {names.begin(), names.end()};
}

std::map<std::string, std::string> AsMap(const TNameValueList& list) {
    // If a name were listed twice, the map would keep the first value.
    return {list.Entries().begin(), list.Entries().end()};
}

// Every file Access made among the fixtures, but the encrypted one and the one with a password.
TNames AccessFixtures() {
    TNames files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(FixturePath("access"))) {
        std::string path = e.path().string(), ext = e.path().extension().string();
        // The exclusions match path text: any file under an encryption folder, or any path
        // containing "with-password".
        if ((ext == ".mdb" || ext == ".accdb") && path.find("/encryption/") == std::string::npos &&
            path.find("with-password") == std::string::npos)
            files.push_back(path);
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

// Each test gets a temporary home folder. Files built by NewFile go there, and fixture files are
// read in place.
class AccessDictionaryTest : public TTempHomeTest {
  protected:
    void SetUp() override {
        TTempHomeTest::SetUp();
        RegisterAccessProvider();  // the files the tests build, before any logon
        RegisterDBTestClasses();
    }

    std::unique_ptr<TDBObjectFactory> Logon(const std::string& file) {
        auto factory = std::make_unique<TDBObjectFactory>("Access");
        TNameValueList params;
        params.SetValue("access_database", file);
        // EXPECT rather than ASSERT, so a failed logon still returns the factory and the caller's
        // next checks report it.
        EXPECT_TRUE(factory->GetLogon().LogonByParams(params)) << file;
        return factory;
    }

    // Runs Access SQL statements on a new file in the test's folder.
    std::string NewFile(const std::string& name, const TNames& statements) {
        TUniConnection c;
        c.ProviderName = "Access";
        c.Database = Home.File(name);
        // Lets Connect create the file when it is missing, which is how NewFile builds each test
        // file.
        c.SpecificOptions["CreateIfMissing"] = "True";
        c.Connect();
        for (const std::string& sql : statements) {
            // One query object per statement.
            TUniQuery q(&c);
            q.SetSQL(sql);
            q.Execute();
        }
        // The full path, which Logon and CreateLink then take.
        return c.Database;
    }
};

TEST_F(AccessDictionaryTest, EveryFixtureTableAsMdbtoolsReadsIt) {
    for (const std::string& file : AccessFixtures()) {
        SCOPED_TRACE(file);
        auto factory = Logon(file);
        TDBDictionary& dictionary = factory->GetDictionary();
        // Tables are read with an empty schema name, as in every call in this file.
        TNames tables = dictionary.GetTables(""), expectedTables;
        for (const std::string& t : MdbTables(file))  // Access lists no MSys table
            if (!StartsWith(t, "MSys")) expectedTables.push_back(t);
        // Both lists are sorted so that only their contents are compared, not the order.
        std::sort(tables.begin(), tables.end());
        std::sort(expectedTables.begin(), expectedTables.end());
        EXPECT_EQ(tables, expectedTables);
        // Both mdbtools readings are taken once per file, not once per table.
        std::map<std::string, TSchemaTable> schema = MdbSchema(file);
        std::map<std::string, std::set<std::string>> relationships = MdbRelationships(file);
        for (const std::string& table : tables) {
            SCOPED_TRACE(table);
            auto info = dictionary.GetTableInfo("", table);
            // operator[] inserts an empty entry for a table mdb-schema did not report, so such a
            // table is expected to have no key, no NOT NULL column and no unique index.
            const TSchemaTable& expected = schema[table];
            EXPECT_EQ(TrueNames(info->PrimaryKeys), expected.Key);
            // Access never leaves a key column, an AutoNumber or a Yes/No NULL.
            std::set<std::string> notNull = expected.NotNull;
            notNull.insert(expected.AutoNumber.begin(), expected.AutoNumber.end());
            notNull.insert(expected.Key.begin(), expected.Key.end());
            EXPECT_EQ(TrueSet(info->NotNulls), notNull);
            EXPECT_EQ(TrueSet(info->AutoIncrements), expected.AutoNumber);
            // Unique indexes but the key, and Access's own over the hidden numbers of complex columns;
            // their NULL keys may repeat when a column may be NULL.
            std::map<std::string, std::string> excludeNulls;
            for (const auto& [index, columns] : expected.UniqueIndexes) {
                // An index over a complex column is skipped entirely, so it must also be missing
                // from IndexExcludeNulls.
                if (std::any_of(columns.begin(), columns.end(),
                                [&](const std::string& c) { return expected.Complex.count(c); }))
                    continue;
                // True when any column of the index may hold NULL. The check uses the widened
                // notNull set, so an index on a key or AutoNumber column counts as not nullable.
                bool nullable = std::any_of(columns.begin(), columns.end(),
                                            [&](const std::string& c) { return !notNull.count(c); });
                excludeNulls[index] = BoolText(nullable);
            }
            // The primary key's own index never shows up here, because mdb-schema writes it as ADD
            // PRIMARY KEY and not as a unique index.
            EXPECT_EQ(AsMap(info->IndexExcludeNulls), excludeNulls);
            std::map<std::string, std::string> defaults = MdbDefaults(file, table);
            // A column without a DefaultValue line is compared against the empty entry that
            // defaults[column] creates.
            for (const std::string& column : info->FieldNames)
                EXPECT_EQ(info->DefaultValues.Value(column), defaults[column]) << column;
            // relationships[table] is an empty set for tables that reference nothing, matching a
            // TTableInfo without foreign keys.
            EXPECT_EQ(ForeignKeysOf(*info), relationships[table]);
        }
    }
}

// The shapes the loop above compares, named: that they are there at all is part of the test.
TEST_F(AccessDictionaryTest, KeysIdentityUniqueIndexesAndRelationshipsOfAccessMadeFiles) {
    auto indexTest = Logon(FixturePath("access/access-made/V2010/indexTestV2010.accdb"));
    auto table1 = indexTest->GetDictionary().GetTableInfo("", "Table1");
    // Table1 references both other tables, each with one cascade kind, so the two cascade flags
    // are checked separately.
    EXPECT_EQ(ForeignKeysOf(*table1),
              (std::set<std::string>{"Table2Table1: otherfk1 -> Table2(id) cascade deletes",
                                     "Table3Table1: otherfk2 -> Table3(id) cascade updates"}));
    EXPECT_TRUE(indexTest->GetDictionary().GetTableInfo("", "Table2")->ForeignKeys.empty());

    // A column named ID is no key of a table without a primary key.
    auto binIdx = Logon(FixturePath("access/access-made/V2010/binIdxTestV2010.accdb"));
    // binIdxTestV2010's Test table has an ID column but no primary key, so PrimaryKeys must be
    // empty.
    EXPECT_TRUE(TrueNames(binIdx->GetDictionary().GetTableInfo("", "Test")->PrimaryKeys).empty());

    auto test2 = Logon(FixturePath("access/access-made/V2000/test2V2000.mdb"));
    auto projects = test2->GetDictionary().GetTableInfo("", "MSP_PROJECTS");
    EXPECT_EQ(projects->IndexTypes.Value("I_MSP_PROJECTS"), "UNIQUE");
    EXPECT_EQ(projects->IndexExcludeNulls.Value("I_MSP_PROJECTS"), "-1");  // PROJ_ID may be NULL

    auto test = Logon(FixturePath("access/V2000/test.mdb"));
    auto table3 = test->GetDictionary().GetTableInfo("", "Table3");
    // Table3's a column is AutoNumber, so it is expected as the one identity column.
    EXPECT_EQ(TrueNames(table3->AutoIncrements), TNames{"a"});
    auto table4 = test->GetDictionary().GetTableInfo("", "Table4");
    EXPECT_TRUE(TrueNames(table4->AutoIncrements).empty());  // a GUID key Access fills is no identity
    EXPECT_EQ(table4->DefaultValues.Value("data"), "GenGUID()");
    EXPECT_EQ(table4->NotNulls.Value("data"), "-1");  // the key
}

TEST_F(AccessDictionaryTest, CompositeKeyRequiredColumnsDefaultsAndUniqueIndexesOfABuiltFile) {
    std::string file = NewFile(
        "shapes.mdb", {"create table [Orders] ([OrderId] counter primary key, [Customer] text(50) not null, "
                       "[Note] text(50) default \"abc\", [Shipped] yesno default No, [Code] text(10), "
                       "[Placed] datetime default Now())",
                       "create unique index [UxCode] on [Orders] ([Code]) with ignore null",
                       "create unique index [UxCustomer] on [Orders] ([Customer])",
                       "create unique index [UxNote] on [Orders] ([Note]) with disallow null",
                       "create table [Order Lines] ([Line] long, [OrderId] long, [Qty] long default 0, "
                       "constraint [Key] primary key ([OrderId], [Line]))",
                       "create unique index [UxQty] on [Order Lines] ([Qty], [Line])"});
    auto factory = Logon(file);
    TDBDictionary& dictionary = factory->GetDictionary();

    auto orders = dictionary.GetTableInfo("", "Orders");
    EXPECT_EQ(TrueNames(orders->PrimaryKeys), TNames{"OrderId"});
    EXPECT_EQ(TrueNames(orders->AutoIncrements), TNames{"OrderId"});
    // NOT NULL: the key, a Required column, Yes/No, and the column of an index that refuses NULLs.
    EXPECT_EQ(TrueSet(orders->NotNulls), (std::set<std::string>{"OrderId", "Customer", "Note", "Shipped"}));
    // UxCode is WITH IGNORE NULL, so "-1". UxCustomer sits on a Required column, so "0". UxNote is
    // WITH DISALLOW NULL, which gives "0" and also puts Note among the NOT NULL columns.
    EXPECT_EQ(AsMap(orders->IndexExcludeNulls),
              (std::map<std::string, std::string>{{"UxCode", "-1"}, {"UxCustomer", "0"}, {"UxNote", "0"}}));
    // The default keeps its quotes, as Access stores the expression.
    EXPECT_EQ(orders->DefaultValues.Value("Note"), "\"abc\"");
    EXPECT_EQ(orders->DefaultValues.Value("Shipped"), "No");
    EXPECT_EQ(orders->DefaultValues.Value("Placed"), "Now()");

    auto lines = dictionary.GetTableInfo("", "Order Lines");
    EXPECT_EQ(lines->FieldNames, (TNames{"Line", "OrderId", "Qty"}));
    EXPECT_EQ(TrueNames(lines->PrimaryKeys), (TNames{"OrderId", "Line"}));  // key order, not column order
    // Columns of a composite key count as NOT NULL even though the CREATE statement does not
    // declare them so.
    EXPECT_EQ(TrueSet(lines->NotNulls), (std::set<std::string>{"OrderId", "Line"}));
    EXPECT_TRUE(TrueNames(lines->AutoIncrements).empty());
    // Qty may be NULL, so the composite index UxQty is the only one reporting "-1".
    EXPECT_EQ(AsMap(lines->IndexExcludeNulls), (std::map<std::string, std::string>{{"UxQty", "-1"}}));
    // The columns are joined in index order, not table order.
    EXPECT_EQ(lines->IndexColumns.Value("UxQty"), "Qty,Line");
    EXPECT_EQ(lines->DefaultValues.Value("Qty"), "0");
}

TEST_F(AccessDictionaryTest, LinkedTablesWhoseTargetExistsAreTablesOfTheFile) {
    std::string back =
        NewFile("Back.mdb", {"create table [Customers] ([Id] counter primary key, [Name] text(20))",
                             "insert into [Customers] ([Name]) values ('Ann')",
                             "insert into [Customers] ([Name]) values (Null)"});
    std::string front = NewFile("front.mdb", {"create table [Local] ([A] long)"});
    {
        // db goes out of scope at the closing brace, before Logon opens the same file.
        auto db = TJetDatabase::Open(front);
        db->CreateLink("Customers There", back, "Customers");
        // Stored paths are those of the Windows machine that made the link: found by name beside the file.
        db->CreateLink("Customers Moved", "C:\\Data\\BACK.MDB", "Customers");
        // This path names a file that does not exist beside the front file, so the link must be
        // reported with TargetExists false.
        db->CreateLink("Gone", "C:\\Data\\missing.mdb", "Customers");
    }
    auto factory = Logon(front);
    TDBDictionary& dictionary = factory->GetDictionary();

    std::vector<TLinkedTableInfo> links = dictionary.GetLinkedTables();
    ASSERT_EQ(links.size(), 3u);
    std::vector<std::tuple<std::string, std::string, std::string, bool>> seen;
    for (const TLinkedTableInfo& l : links)
        seen.emplace_back(l.Name, l.Database, l.ForeignName, l.TargetExists);
    // The moved link reports the resolved local path (back), while Gone keeps its stored Windows
    // path.
    EXPECT_EQ(seen, (std::vector<std::tuple<std::string, std::string, std::string, bool>>{
                        {"Customers There", back, "Customers", true},
                        {"Customers Moved", back, "Customers", true},
                        {"Gone", "C:\\Data\\missing.mdb", "Customers", false}}));
    // Gone is left out. Local tables come first, then links in the order they were created.
    EXPECT_EQ(dictionary.GetTables(""), (TNames{"Local", "Customers There", "Customers Moved"}));

    for (const char* link : {"Customers There", "Customers Moved"}) {
        auto info = dictionary.GetTableInfo("", link);
        EXPECT_EQ(info->FieldNames, (TNames{"Id", "Name"})) << link;
        EXPECT_EQ(TrueNames(info->PrimaryKeys), TNames{"Id"}) << link;
        EXPECT_EQ(TrueNames(info->AutoIncrements), TNames{"Id"}) << link;
        TUniQuery q(&factory->GetConnection());
        q.SetSQL(std::string("select [Id], [Name] from [") + link + "] order by [Id]");
        TNames rows;
        for (q.Open(); !q.Eof(); q.Next())
            rows.push_back(q.Fields(0).AsString() + "|" +
                           (q.Fields(1).IsNull() ? "NULL" : q.Fields(1).AsString()));
        // The counter numbered the rows 1 and 2, and the Null name has to come through the link as
        // a real NULL.
        EXPECT_EQ(rows, (TNames{"1|Ann", "2|NULL"})) << link;
    }
    // "(no error)" is what ErrorOf gives when nothing is thrown, so this requires that reading a
    // link with no target throws.
    EXPECT_NE(ErrorOf([&] { dictionary.GetTableInfo("", "Gone"); }), "(no error)");
}

TEST_F(AccessDictionaryTest, FileWithoutLinksOrRelationships) {
    // test.mdb appears here as a fixture with no linked tables, where both the link list and
    // Table1's foreign keys must be empty.
    auto factory = Logon(FixturePath("access/V2000/test.mdb"));
    EXPECT_TRUE(factory->GetDictionary().GetLinkedTables().empty());
    EXPECT_TRUE(factory->GetDictionary().GetTableInfo("", "Table1")->ForeignKeys.empty());
}
