// New database files: the system tables of an empty database, the database password, and the
// files the writer refuses.
#include <gtest/gtest.h>

#include <filesystem>

#include "AccessReaders.h"
#include "JetTestTables.h"
#include "platform/access/jet/UJetDatabase.h"
#include "platform/os/UErrors.h"
#include "platform/os/UTextUtil.h"
#include "support/TestSupport.h"

namespace {

// One parameter set per on-disk format: the enum given to Create, the extension of the temporary
// file, and the text mdb-ver must print, which also names each instantiated test.
struct TFormatCase {
    TJetFormat Format;
    std::string Extension, Version;
};

// Each test gets its own temporary directory, and File is only a path inside it; every test
// creates or opens the database itself.
class JetDatabaseFile : public ::testing::TestWithParam<TFormatCase> {
  protected:
    TTempDir Dir;
    // Default member initialisers run in declaration order, so Dir must stay declared above File;
    // otherwise File would be built from a directory that does not exist yet.
    std::string File = Dir.File("db" + GetParam().Extension);
};

TEST_P(JetDatabaseFile, EmptyDatabaseHasTheSystemTables) {
    SKIP_WITHOUT_MDB_READER();
    TJetDatabase::Create(File, GetParam().Format);
    EXPECT_EQ(Trim(RunCommand("mdb-ver " + ShellQuote(File)).Output), GetParam().Version);
    EXPECT_TRUE(MdbTables(File).empty());
    // The system tables in catalogue order; the ACE format adds ten complex-type tables after the
    // four tables both formats share.
    std::vector<std::string> system = {"MSysObjects", "MSysACEs", "MSysQueries", "MSysRelationships"};
    if (GetParam().Format == TJetFormat::Ace12)
        for (const char* t : {"MSysComplexColumns", "MSysComplexType_UnsignedByte", "MSysComplexType_Short",
                              "MSysComplexType_Long", "MSysComplexType_IEEESingle",
                              "MSysComplexType_IEEEDouble", "MSysComplexType_GUID", "MSysComplexType_Decimal",
                              "MSysComplexType_Text", "MSysComplexType_Attachment"})
            system.push_back(t);
    // With true, MdbTables also lists system tables, while the call above without it must find no
    // user table at all.
    EXPECT_EQ(MdbTables(File, true), system);
    // Each catalogue entry joins columns 2 and 3 of an MSysObjects row with "/". Five entries are
    // fixed, then each system table after MSysObjects follows with "/1": Jet4 expects 5 + 3 = 8
    // entries and ACE12 expects 5 + 13 = 18.
    std::vector<std::string> catalogue,
        expected = {"MSysObjects/1", "Tables/3", "Databases/3", "Relationships/3", "MSysDb/2"};
    for (const auto& row : MdbExport(File, "MSysObjects")) catalogue.push_back(row.at(2) + "/" + row.at(3));
    // Starts at 1 because MSysObjects already opens the expected list.
    for (std::size_t k = 1; k < system.size(); ++k) expected.push_back(system[k] + "/1");
    EXPECT_EQ(catalogue, expected);
    // A walk over either catalogue index must reach every catalogue row, so neither index may miss
    // an entry.
    EXPECT_EQ(IndexOrder(File, "MSysObjects", "Id", "Name").size(), catalogue.size());
    EXPECT_EQ(IndexOrder(File, "MSysObjects", "ParentIdName", "Name").size(), catalogue.size());
    TMdbReaderDump dump = MdbReaderDump(File);
    EXPECT_TRUE(dump.Tables.empty());
    EXPECT_EQ(dump.Password, "");
    EXPECT_TRUE(TJetDatabase::Open(File)->TableNames().empty());
}

TEST_P(JetDatabaseFile, PasswordOpensOnlyWithTheRightPassword) {
    SKIP_WITHOUT_MDB_READER();
    {
        // A 20-character password that includes a non-ASCII letter; the errors test below shows
        // that 21 characters are refused. The scope closes db before the reopen.
        auto db = TJetDatabase::Create(File, GetParam().Format, "Pässwort 20 Zeichen!");
        db->CreateTable({"T", {JetColumn("X", TJetType::Long)}, {}});
        db->Insert("T", {"X"}, {std::int64_t{1}});
    }
    EXPECT_EQ(TJetDatabase::Open(File, "Pässwort 20 Zeichen!")->TableNames(), std::vector<std::string>{"T"});
    // The wrong passwords are empty, differ only in case, or are one character short; each must
    // throw with exactly this message.
    for (const char* wrong : {"", "pässwort 20 zeichen!", "Pässwort 20 Zeichen"}) {
        try {
            TJetDatabase::Open(File, wrong);
            ADD_FAILURE() << "opened with \"" << wrong << "\"";
        } catch (const EError& e) {
            EXPECT_STREQ(e.what(), "Not a valid password.");
        }
    }
    // mdb-reader, given the password, must report the same password back.
    EXPECT_EQ(MdbReaderDump(File, "Pässwort 20 Zeichen!").Password, "Pässwort 20 Zeichen!");
    EXPECT_EQ(MdbExport(File, "T").size(), 1u);
}

// The naming lambda uses Version, so the instantiated tests end in JET4 and ACE12.
INSTANTIATE_TEST_SUITE_P(Formats, JetDatabaseFile,
                         ::testing::Values(TFormatCase{TJetFormat::Jet4, ".mdb", "JET4"},
                                           TFormatCase{TJetFormat::Ace12, ".accdb", "ACE12"}),
                         [](const auto& info) { return info.param.Version; });

TEST(JetDatabaseFileErrors, RefusedFilesAndDefinitions) {
    TTempDir dir;
    const std::string file = dir.File("a.mdb");
    TJetDatabase::Create(file, TJetFormat::Jet4);
    const std::string before = ReadFileText(file);
    // Creating over an existing file must throw and leave every byte of that file as it was.
    EXPECT_THROW(TJetDatabase::Create(file, TJetFormat::Jet4), EError);
    EXPECT_EQ(ReadFileText(file), before);

    // A 21-character password is refused before any file is written.
    EXPECT_THROW(TJetDatabase::Create(dir.File("p.mdb"), TJetFormat::Jet4, std::string(21, 'p')), EError);
    EXPECT_FALSE(std::filesystem::exists(dir.File("p.mdb")));

    // 8192 bytes of text with no database header must be refused on open.
    WriteFileText(dir.File("text.mdb"), std::string(8192, 'x'));
    EXPECT_THROW(TJetDatabase::Open(dir.File("text.mdb")), EError);
    EXPECT_THROW(TJetDatabase::Open(dir.File("missing.mdb")), EError);
    // The fixture copy is made writable so that the refusal comes from the file's format and not
    // from its permissions.
    std::filesystem::copy_file(FixturePath("access/V1997/test.mdb"), dir.File("jet3.mdb"));
    std::filesystem::permissions(dir.File("jet3.mdb"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    EXPECT_THROW(TJetDatabase::Open(dir.File("jet3.mdb")), EError);  // Access 97 files are not written

    using T = TJetType;
    // db stays open until the end of the test, which is why the last Open must fail.
    auto db = TJetDatabase::Open(file);
    // Each definition breaks one rule: an empty name, no columns, two names that differ only in
    // case, Text size 256, Binary size 0, an index on an unknown column, two primary keys, an
    // incomplete default expression, autonumber on Text, and Decimal precision 29.
    const std::vector<TJetTableDef> bad = {
        {"", {JetColumn("X", T::Long)}, {}},
        {"NoColumns", {}, {}},
        {"Twice", {JetColumn("X", T::Long), JetColumn("x", T::Text)}, {}},
        {"TextSize", {JetColumn("X", T::Text, 256)}, {}},
        {"BinarySize", {JetColumn("X", T::Binary, 0)}, {}},
        {"IndexColumn", {JetColumn("X", T::Long)}, {JetIndex("I", "Y")}},
        {"TwoKeys",
         {JetColumn("X", T::Long), JetColumn("Y", T::Long)},
         {JetIndex("K1", "X", true, true), JetIndex("K2", "Y", true, true)}},
        {"Default",
         {[] {
             TJetColumnDef c = JetColumn("X", T::Long);
             c.DefaultValue = "1+";
             return c;
         }()},
         {}},
        {"AutoText",
         {[] {
             TJetColumnDef c = JetColumn("X", T::Text);
             c.AutoIncrement = true;
             return c;
         }()},
         {}},
        {"Precision",
         {[] {
             TJetColumnDef c = JetColumn("X", T::Decimal);
             c.Precision = 29;
             return c;
         }()},
         {}},
    };
    // The table name is streamed so that a failure shows which definition was accepted.
    for (const TJetTableDef& def : bad) EXPECT_THROW(db->CreateTable(def), EError) << def.Name;
    EXPECT_TRUE(db->TableNames().empty());
    // Refused definitions must leave no table behind and must not change a single byte on disk.
    EXPECT_EQ(ReadFileText(file), before);
    EXPECT_THROW(TJetDatabase::Open(file), EError);  // a second writer on the same file
}

}  // namespace
