// Whole Access databases made by Access, each converted by one Tables To Tables session of the
// built program into the embedded DB2 engine: every table must arrive value by value as an
// independent reader (mdb-reader) sees the file, NULLs apart from empty texts, with the keys,
// NOT NULLs, identities, unique indexes and enforced relationships of the Access file.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "AccessReaders.h"
#include "EngineTestSupport.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "platform/access/jet/UJetDatabase.h"
#include "platform/dal/UDalTypes.h"
#include "platform/dal/UUniConnection.h"
#include "platform/dal/UUniQuery.h"
#include "platform/os/UTextUtil.h"

namespace {

// Every Access file of the fixtures but the password-protected ones (the session logs on without one).
std::vector<std::string> Fixtures() {
    std::vector<std::string> files;
    for (const std::string& file : AccessFixtureFiles())
        if (!StartsWith(file, "password/")) files.push_back(file);
    return files;
}

// A DB2 value as text: numbers as the engine holds them, bytes as hexadecimal.
std::string DB2Text(const TDalValue& value) {
    switch (value.Kind) {
        case TDalValueKind::Integer:
            return std::to_string(value.Int);
        case TDalValueKind::Double:
            return DoubleText(value.Dbl);
        case TDalValueKind::Bytes:
            return BytesToHex(value.Data);
        case TDalValueKind::DateTime: {
            const TDalDateTime& d = value.DateTime;
            char text[32];
            std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%09d", d.Year, d.Month, d.Day,
                          d.Hour, d.Minute, d.Second, d.Fraction);
            return text;
        }
        default:
            return value.Data;
    }
}

using TRows = std::multiset<std::string>;

// Each row's canonical values joined with a separator no value holds; "<NULL>" stands for NULL.
std::string RowText(const std::vector<std::string>& values) {
    std::string row;
    for (const std::string& value : values) row += value + '\x1F';
    return row;
}

// The columns compared: those mdb-reader reads (it leaves complex ones out), without the
// calculated ones, whose stored results neither independent reader decodes.
struct TCompared {
    std::vector<size_t> Positions;  // in mdb-reader's columns
    std::vector<std::string> Names, Types;
};

TCompared ComparedColumns(const TMdbReaderTable& table, const std::vector<std::string>& calculated) {
    TCompared compared;
    for (size_t c = 0; c < table.Columns.size(); ++c) {
        const std::string& column = table.Columns[c];
        const std::string name = column.substr(0, column.rfind(':'));
        if (std::find(calculated.begin(), calculated.end(), name) != calculated.end()) continue;
        compared.Positions.push_back(c);
        compared.Names.push_back(name);
        compared.Types.push_back(column.substr(column.rfind(':') + 1));
    }
    return compared;
}

TRows AccessRows(const TMdbReaderTable& table, const TCompared& compared) {
    TRows rows;
    for (size_t r = 0; r < table.Rows.size(); ++r) {
        std::vector<std::string> values;
        for (size_t k = 0; k < compared.Positions.size(); ++k) {
            const size_t c = compared.Positions[k];
            const std::string& type = compared.Types[k];
            const std::string& text = table.Rows[r][c];
            values.push_back(
                table.Nulls[r][c]
                    ? "<NULL>"
                    : CanonicalValue(type, type == "datetime" ? AccessDateFromMdbReader(text) : text));
        }
        rows.insert(RowText(values));
    }
    return rows;
}

std::string Quoted(const std::string& name) {
    return "\"" + ReplaceAll(name, "\"", "\"\"") + "\"";
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ",") + name;
    return text;
}

std::string Literal(const std::string& text) {
    return "'" + ReplaceAll(text, "'", "''") + "'";
}

std::vector<std::string> TrueNames(const TNameValueList& list) {
    std::vector<std::string> names;
    for (const auto& [name, flag] : list.Entries())
        if (LenientBool(flag)) names.push_back(name);
    return names;
}

std::set<std::string> Sorted(const std::vector<std::string>& names) {
    return {names.begin(), names.end()};
}

// What a table's description says of its keys and columns, in one comparable form.
struct TConstraints {
    std::vector<std::string> Key;  // in key order
    std::set<std::string> NotNull, Identity;
    std::set<std::string>
        Unique;  // each unique index other than the key: its columns, "+" NULL keys excluded
    bool operator==(const TConstraints&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TConstraints& c) {
    out << "key (" << Joined(c.Key) << ") not null {" << Joined({c.NotNull.begin(), c.NotNull.end()})
        << "} identity {" << Joined({c.Identity.begin(), c.Identity.end()}) << "} unique {"
        << Joined({c.Unique.begin(), c.Unique.end()}) << "}";
    return out;
}

TConstraints AccessConstraints(const TTableInfo& info) {
    TConstraints c;
    c.Key = TrueNames(info.PrimaryKeys);
    c.NotNull = Sorted(TrueNames(info.NotNulls));
    c.Identity = Sorted(TrueNames(info.AutoIncrements));
    for (const auto& [index, columns] : info.IndexColumns.Entries())
        if (info.IndexTypes.Value(index) == "UNIQUE" && columns != Joined(c.Key))
            c.Unique.insert(columns + (LenientBool(info.IndexExcludeNulls.Value(index)) ? "+" : ""));
    return c;
}

std::string ForeignKeyText(const std::string& child, const std::string& columns, const std::string& parent,
                           const std::string& parentColumns, bool cascade) {
    return child + "(" + columns + ")>" + parent + "(" + parentColumns + ")" + (cascade ? " cascade" : "");
}

// "A B C" of the DB2 catalog's column lists (each name behind a blank or a "+").
std::string CatalogColumns(const std::string& text, char mark) {
    std::vector<std::string> names;
    for (const std::string& name : SplitString(text, mark))
        if (!name.empty()) names.push_back(name);
    return Joined(names);
}

}  // namespace

class ConversionEquality : public EngineTest {
  protected:
    // Converts every user table of the source file by Tables To Tables sessions: created and
    // appended, then replaced, then upserted; each run must leave exactly the file's rows, and the
    // tables its keys and relationships.
    void ConvertAndCompare() {
        // mdb-reader refuses a file with column kinds it does not know; mdbtools then counts the rows.
        std::optional<TMdbReaderDump> dump;
        try {
            dump = MdbReaderDump(AccessFile());
        } catch (const std::exception&) {
        }
        std::vector<std::string> tables;
        for (const std::string& name : MdbTables(AccessFile()))
            if (!StartsWith(LowerCase(name), "msys")) tables.push_back(name);
        if (tables.empty()) {
            // A file of system tables only: the run says so and ends well.
            TProgramRun run = Convert({}, "1");
            EXPECT_EQ(run.Status, 0) << run.Errors << run.Run.LogText();
            EXPECT_NE(run.Run.LogText().find("holds no user tables: nothing to convert"), std::string::npos)
                << run.Run.LogText();
            return;
        }
        const std::vector<std::string> keyless = KeylessTables(tables);
        for (const std::string loadType : {"1", "0", "Upsert"}) {
            SCOPED_TRACE("LoadType=" + loadType);
            TProgramRun run = Convert(tables, loadType);
            // Upsert finds rows by the primary key: a table without one fails its item, named, and
            // keeps its rows.
            const bool keysMissing = loadType == "Upsert" && !keyless.empty();
            EXPECT_EQ(run.Status, keysMissing ? 1 : 0) << run.Errors << run.Run.LogText();
            for (const std::string& table : keysMissing ? keyless : std::vector<std::string>{})
                EXPECT_TRUE(run.Run.Logged("The table \"" + table +
                                           "\" has no primary key, by which Upsert finds its rows"))
                    << run.Run.LogText();
            for (const std::string& table : tables) {
                SCOPED_TRACE(table);
                if (dump)
                    ExpectRows(dump->Tables.at(table), table);
                else
                    EXPECT_EQ(
                        DB2Rows("select count(*) from " + Quoted(table)),
                        std::vector<std::string>{std::to_string(MdbExport(AccessFile(), table).size())});
            }
        }
        ExpectConstraints(tables);
    }

    // One Tables To Tables session over the tables, each "To Be Created"; more arguments after it.
    TProgramRun Convert(const std::vector<std::string>& tables, const std::string& loadType,
                        const std::vector<std::string>& more = {}) {
        std::string selected, maps;
        for (const std::string& table : tables) {
            selected += (selected.empty() ? "" : ",") + table;
            maps += (maps.empty() ? "" : "|") + std::string("-1;") + table + ";To Be Created";
        }
        std::vector<std::string> args = {
            "session=" +
            Session("all.ula", {"ConvertType=TableSetToTableSet", "SourceType=TableSet", "DestType=TableSet",
                                "SelectedItems=" + selected, "TableMaps=" + maps, "LoadType=" + loadType})};
        args.insert(args.end(), more.begin(), more.end());
        return Marrowgate(args);
    }

    // The DB2 table holds the rows the independent reader sees, as many times as it sees them.
    void ExpectRows(const TMdbReaderTable& source, const std::string& table) {
        const TCompared compared = ComparedColumns(source, CalculatedColumns(AccessFile(), table));
        const TRows expected = AccessRows(source, compared);
        const TRows arrived = DB2TableRows(table, compared);
        EXPECT_EQ(arrived.size(), expected.size());
        std::vector<std::string> missing, extra;
        std::set_difference(expected.begin(), expected.end(), arrived.begin(), arrived.end(),
                            std::back_inserter(missing));
        std::set_difference(arrived.begin(), arrived.end(), expected.begin(), expected.end(),
                            std::back_inserter(extra));
        EXPECT_TRUE(missing.empty() && extra.empty())
            << missing.size()
            << " rows missing, first: " << (missing.empty() ? "" : ReplaceAll(missing[0], "\x1F", " | "))
            << "\n"
            << extra.size()
            << " rows not in the file, first: " << (extra.empty() ? "" : ReplaceAll(extra[0], "\x1F", " | "));
    }

    // The source's own description of a table.
    std::unique_ptr<TTableInfo> AccessTableInfo(const std::string& table) {
        TUniConnection access;
        access.ProviderName = "Access";
        access.Database = AccessFile();
        access.Connect();
        return TDBObjectFactory::CreateDictionary(access)->GetTableInfo("", table);
    }

    std::vector<std::string> KeylessTables(const std::vector<std::string>& tables) {
        std::vector<std::string> keyless;
        for (const std::string& table : tables)
            if (TrueNames(AccessTableInfo(table)->PrimaryKeys).empty()) keyless.push_back(table);
        return keyless;
    }

    // Keys, NOT NULLs, identities, unique indexes and the relationships between the tables as the
    // Access file describes them.
    void ExpectConstraints(const std::vector<std::string>& tables) {
        std::set<std::string> foreignKeys;
        for (const std::string& table : tables) {
            SCOPED_TRACE(table);
            std::unique_ptr<TTableInfo> info = AccessTableInfo(table);
            EXPECT_EQ(DB2Constraints(table), AccessConstraints(*info));
            for (const TForeignKeyInfo& key : info->ForeignKeys)
                if (std::find(tables.begin(), tables.end(), key.RefTable) != tables.end())
                    foreignKeys.insert(ForeignKeyText(table, Joined(key.Columns), key.RefTable,
                                                      Joined(key.RefColumns), key.CascadeDelete));
        }
        EXPECT_EQ(DB2ForeignKeys(), foreignKeys);
    }

    std::vector<std::string> DB2Column(const std::string& sql) {
        TUniQuery query(&DB2Connection());
        query.SetSQL(sql);
        query.Open();
        std::vector<std::string> values;
        for (; !query.Eof(); query.Next()) values.push_back(query.Fields(0).AsString());
        return values;
    }

    // The table as the DB2 catalog describes it.
    TConstraints DB2Constraints(const std::string& table) {
        const std::string where = " from syscat.columns where tabname = " + Literal(table);
        TConstraints c;
        c.Key = DB2Column("select colname" + where + " and keyseq > 0 order by keyseq");
        c.NotNull = Sorted(DB2Column("select colname" + where + " and nulls = 'N'"));
        c.Identity = Sorted(DB2Column("select colname" + where + " and identity = 'Y'"));
        for (const std::string& index :
             DB2Column("select colnames || case nullkeys when 'N' then '|+' else '|' end from syscat.indexes "
                       "where uniquerule = 'U' and tabname = " +
                       Literal(table)))
            c.Unique.insert(CatalogColumns(index.substr(0, index.find('|')), '+') +
                            index.substr(index.find('|') + 1));
        return c;
    }

    // "child(columns)>parent(columns)" with " cascade" when deleting a parent deletes its children.
    std::set<std::string> DB2ForeignKeys() {
        TUniQuery query(&DB2Connection());
        query.SetSQL(
            "select tabname, fk_colnames, reftabname, pk_colnames, deleterule from syscat.references");
        query.Open();
        std::set<std::string> keys;
        for (; !query.Eof(); query.Next())
            keys.insert(
                ForeignKeyText(query.Fields(0).AsString(), CatalogColumns(query.Fields(1).AsString(), ' '),
                               query.Fields(2).AsString(), CatalogColumns(query.Fields(3).AsString(), ' '),
                               query.Fields(4).AsString() == "C"));
        return keys;
    }

    TRows DB2TableRows(const std::string& table, const TCompared& compared) {
        const std::vector<std::string>& columns = compared.Names;
        std::string list;
        for (const std::string& column : columns) list += (list.empty() ? "" : ", ") + Quoted(column);
        TUniQuery query(&DB2Connection());
        query.SetSQL("select " + list + " from " + Quoted(table));
        query.Open();
        TRows rows;
        for (; !query.Eof(); query.Next()) {
            std::vector<std::string> values;
            for (size_t c = 0; c < columns.size(); ++c) {
                const TDalValue& value = query.Fields(static_cast<int>(c)).Value();
                values.push_back(value.IsNull() ? "<NULL>"
                                                : CanonicalValue(compared.Types[c], DB2Text(value)));
            }
            rows.insert(RowText(values));
        }
        return rows;
    }
};

class ConversionEqualityTest : public ConversionEquality,
                               public ::testing::WithParamInterface<std::string> {};

TEST_P(ConversionEqualityTest, EveryTableArrivesAsTheFileHoldsIt) {
    SKIP_WITHOUT_MDB_READER();
    std::filesystem::copy_file(FixturePath("access/" + GetParam()), AccessFile());
    ConvertAndCompare();
}

INSTANTIATE_TEST_SUITE_P(AccessMade, ConversionEqualityTest, ::testing::ValuesIn(Fixtures()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name;
                             for (char c : info.param)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// A database with the shapes real ones have: a two-column key in another order than its columns, an
// AutoNumber key, Required columns, Yes/No, text and date defaults, NULL beside '' in text and memo,
// names with "/", "'" and blanks, a unique index that ignores NULLs; and links, one to a table of
// another file, one to a file that is gone.
TEST_F(ConversionEquality, ABuiltDatabaseWithEveryShapeArrivesWhole) {
    SKIP_WITHOUT_MDB_READER();
    Access(
        {"create table [Orders] ([Order ID] counter primary key, [Customer] text(40) not null, [Note] memo, "
         "[Shipped] yesno default No, [Region] text(20) default \"North\", [Stamp] datetime default Now(), "
         "[Code] text(10), [Rate] double default 0.5)",
         "create unique index [CodeUnique] on [Orders] ([Code]) with ignore null",
         "create table [Order Lines] ([Line No] long not null, [Order ID] long not null, [Qty] long default "
         "1, "
         "[A/B 'x'] text(10), constraint [PK] primary key ([Order ID], [Line No]))",
         "insert into [Orders] ([Customer], [Note], [Code]) values ('Ann', NULL, 'c1')",
         "insert into [Orders] ([Customer], [Note], [Region], [Code]) values ('Bob', '', '', NULL)",
         "insert into [Orders] ([Customer], [Note], [Region], [Code], [Shipped]) values ('', 'memo', NULL, "
         "NULL, Yes)",
         "insert into [Order Lines] values (2, 1, 5, 'x')",
         "insert into [Order Lines] values (1, 1, 3, NULL)",
         "insert into [Order Lines] values (1, 2, NULL, '')"});
    ConvertAndCompare();
    // Defaults that DB2 can hold work for rows written without the column.
    DB2({"insert into \"Orders\" (\"Customer\") values ('new')"});
    EXPECT_EQ(
        DB2Rows("select \"Order ID\", \"Shipped\", \"Region\", \"Rate\", "
                "case when \"Stamp\" is null then 0 else 1 end from \"Orders\" where \"Customer\" = 'new'"),
        std::vector<std::string>{"4|0|North|0.5|1"});
}

TEST_F(ConversionEquality, LinkedTablesComeFromTheirFileOrAreNamedAsSkipped) {
    const std::string other = Home.File("other.mdb");
    TUniConnection remote;
    remote.ProviderName = "Access";
    remote.Database = other;
    remote.SpecificOptions["CreateIfMissing"] = "True";
    remote.Connect();
    for (const char* sql :
         {"create table [Remote] ([K] long, [T] text(10))", "insert into [Remote] values (1, 'one')",
          "insert into [Remote] values (2, NULL)"}) {
        TUniQuery query(&remote);
        query.SetSQL(sql);
        query.Execute();
    }
    remote.Disconnect();
    Access({"create table [Local] ([K] long)"});
    AccessConnection().Disconnect();
    {
        auto source = TJetDatabase::Open(AccessFile());
        source->CreateLink("Linked", other, "Remote");
        source->CreateLink("Gone", "C:\\Data\\Gone.mdb", "Gone");
    }
    TProgramRun run = Convert({"Local", "Linked"}, "1");
    EXPECT_EQ(run.Status, 0) << run.Errors << run.Run.LogText();
    EXPECT_EQ(DB2Rows("select \"K\", coalesce(\"T\", '<NULL>') from \"Linked\" order by 1"),
              (std::vector<std::string>{"1|one", "2|<NULL>"}));
    bool named = false;
    for (const std::string& line : run.Run.Log) named = named || line.find("\"Gone\"") != std::string::npos;
    EXPECT_TRUE(named) << run.Run.LogText();
}

// A data page of the table's turned into another kind: the item fails naming the page, unless the
// logon asks to read past damage; then the other pages' rows arrive, the page is named in the log
// and the run ends "Partly".
TEST_F(ConversionEquality, ADamagedPageFailsItsTableUnlessTheLogonReadsPastIt) {
    std::string file = ReadFileText(FixturePath("access/access-made/V2010/binIdxTestV2010.accdb"));
    // Table Test (definition on page 84) keeps 55 of its 105 rows on page 86.
    const size_t page = 86 * 4096;
    ASSERT_EQ(file.substr(page, 1), std::string(1, '\x01'));
    file[page] = '\x09';
    WriteFileText(AccessFile(), file);
    TProgramRun failed = Convert({"Test"}, "1");
    EXPECT_EQ(failed.Status, 1) << failed.Errors;
    EXPECT_NE(failed.Run.LogText().find("Cannot read table Test of Access database " + AccessFile() +
                                        ": page 86: not a data page of the table"),
              std::string::npos)
        << failed.Run.LogText();
    TProgramRun partly = Convert({"Test"}, "1", {"access_read_damaged=1"});
    EXPECT_EQ(partly.Status, 3) << partly.Errors << partly.Run.LogText();
    for (const std::string skipped :
         {"page 86: not a data page of the table",
          "page 84: the table definition counts 105 rows, its data pages hold 50"})
        EXPECT_NE(partly.Run.LogText().find(
                      "Skipped a damaged part of the source: Cannot read table Test of Access "
                      "database " +
                      AccessFile() + ": " + skipped),
                  std::string::npos)
            << partly.Run.LogText();
    EXPECT_EQ(DB2Rows("select count(*) from \"Test\""), std::vector<std::string>{"50"});
}

// A file encrypted with a password (each kind Access writes) arrives as the plain file it was made
// from, opened with the logon's password, which neither the log nor the errors show; without the
// password the run fails, saying so.
TEST_F(ConversionEquality, AnEncryptedFileArrivesAsItsPlainCopy) {
    const struct {
        const char *Encrypted, *Password, *Plain, *Table;
    } cases[] = {
        {"encryption/office-agile-4.2.accdb", "password", "password/V2000_no-password.mdb", "Table1"},
        {"encryption/agile.accdb", "Pässwörd-€", "access-made/V2010/testEmoticonsV2010.accdb", "data"},
        {"encryption/standard.accdb", "Pässwörd-€", "V2016/longtext.accdb", "Table1"},
    };
    const auto copy = std::filesystem::copy_options::overwrite_existing;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Encrypted);
        const std::string select = "select * from " + Quoted(c.Table) + " order by 1";
        std::filesystem::copy_file(FixturePath(std::string("access/") + c.Plain), AccessFile(), copy);
        TProgramRun run = Convert({c.Table}, "1");
        ASSERT_EQ(run.Status, 0) << run.Errors << run.Run.LogText();
        const std::vector<std::string> plain = DB2Rows(select);
        ASSERT_FALSE(plain.empty());
        DB2({"drop table " + Quoted(c.Table)});
        std::filesystem::copy_file(FixturePath(std::string("access/") + c.Encrypted), AccessFile(), copy);
        run = Convert({c.Table}, "1");
        EXPECT_EQ(run.Status, 1);
        EXPECT_NE(run.Errors.find("the file is encrypted with a password and none was given"),
                  std::string::npos)
            << run.Errors;
        run = Convert({c.Table}, "1", {std::string("access_password=") + c.Password});
        EXPECT_EQ(run.Status, 0) << run.Errors << run.Run.LogText();
        EXPECT_EQ(DB2Rows(select), plain);
        // The word "password" is in the program's own warnings: only the other passwords can be looked for.
        if (std::string(c.Password) != "password")
            EXPECT_EQ((run.Errors + run.Run.LogText()).find(c.Password), std::string::npos);
        DB2({"drop table " + Quoted(c.Table)});
    }
}
