/*
 * Tests the database-to-database session object factory: which file names count as sessions and
 * which conversion kind each extension means, the file settings of each kind, the lookup of class
 * names by source or destination type and role, and the errors its creating methods raise.
 * TTestFactory extends the real factory with three extra registrations so that the failure paths
 * can be reached. Each test walks a table of cases and streams the case's file, kind or type after
 * each expectation. Errors are caught as text by ErrorOf, which gives "(no error)" when the call
 * returns normally.
 */
#include <filesystem>

#include "TestSupport.h"
#include "db/URttiUtil.h"
#include "session/UConvertSession.h"
#include "session/UConvertSessionObjectFactory.h"
#include "session/UDestOptions.h"
#include "session/UItemMapOptions.h"
#include "session/USourceOptions.h"

namespace {

// An option class of the wrong base, to see the checked creation refuse it.
class TNotSourceOptions : public TDataConvertModel {
  public:
    // The overrides do nothing; only the class's base matters, so the checked creation in
    // CreationErrors meets a registered class that is not a TSourceOptions.
    void SaveToFile(const std::string&, const std::string&) override {}
    void LoadFromFile(const std::string&, const std::string&) override {}
    bool Equals(TDataConvertModel&) override { return true; }
};

class TTestFactory : public TDBToDBSessionObjectFactory {
  public:
    // The normal session classes are registered first, so the extra registrations below add to
    // them or replace them.
    TTestFactory() {
        RegisterSessionClasses();
        // Registered under the qualified name the factory derives from a short name: per the
        // expected errors, "NoSuchOptions" becomes "UNoSuchOptions.TNoSuchOptions", so
        // "NotSourceOptions" on the next line resolves to this class.
        TRttiUtil::RegisterClass<TNotSourceOptions>("UNotSourceOptions.TNotSourceOptions");
        RegisterSourceClass("Wrong", "SourceOptions", "NotSourceOptions");
        // "NoSuchOptions" is never registered, so creating source options of type "Gone" fails
        // when the class is looked up.
        RegisterSourceClass("Gone", "SourceOptions", "NoSuchOptions");
        RegisterDestClass("TABLE", "DestOptions", "Replaced");  // a second registration replaces, any case
    }
};

}  // namespace

// Only lower-case extensions make a session file ("A.ULA" and "daily.ULD" do not), yet the kind
// lookup maps upper-case extensions too; an unknown or missing extension gives an empty kind.
TEST(SessionObjectFactoryTest, RecognisesSessionFilesAndKinds) {
    TDBToDBSessionObjectFactory factory;
    struct Case {
        const char* file;
        bool isSession;
        const char* kind;
    } cases[] = {
        {"/x/daily.uld", true, "TableToTable"},
        {"q.ulq", true, "QueryToTable"},
        {"s.uls", true, "TableSetToTable"},
        {"a.ula", true, "TableSetToTableSet"},
        {"A.ULA", false, "TableSetToTableSet"},
        {"daily.ULD", false, "TableToTable"},
        {"notes.txt", false, ""},
        {"noext", false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(factory.IsSessionFile(c.file), c.isSession) << c.file;
        // std::filesystem::path::extension keeps the leading dot, so the lookup takes ".uld" and
        // not "uld"; "noext" passes "".
        EXPECT_EQ(factory.GetConvertTypeByExt(std::filesystem::path(c.file).extension().string()), c.kind)
            << c.file;
    }
}

// Four kinds have settings; "TableToTableSet" gets an all-empty setting rather than an error.
TEST(SessionObjectFactoryTest, FileSettingsOfTheFourKinds) {
    TDBToDBSessionObjectFactory factory;
    struct Case {
        const char* kind;
        TSessionFileSetting expected;
    } cases[] = {
        {"TableToTable", {"TableSessions", "Import From Table Session(*.uld)|*.uld", "uld", "Load"}},
        {"QueryToTable", {"QuerySessions", "Import From Query Session(*.ulq)|*.ulq", "ulq", "Load"}},
        {"TableSetToTableSet", {"AllSessions", "Batch Table Import Session(*.ula)|*.ula", "ula", "Load"}},
        {"TableSetToTable",
         {"SimilarTablesSessions", "Similar Tables To 1 Table Import Session(*.uls)|*.uls", "uls", "Load"}},
        {"TableToTableSet", {"", "", "", ""}},
    };
    for (const Case& c : cases) {
        // Each field is compared on its own, so a failure names the field as well as the kind.
        TSessionFileSetting s = factory.GetSessionFileSetting(c.kind);
        EXPECT_EQ(s.RecentListKey, c.expected.RecentListKey) << c.kind;
        EXPECT_EQ(s.FileFilter, c.expected.FileFilter) << c.kind;
        EXPECT_EQ(s.DefaultExt, c.expected.DefaultExt) << c.kind;
        EXPECT_EQ(s.SectionName, c.expected.SectionName) << c.kind;
    }
}

// Source types also match with an "_origin" suffix in any case, giving the class of the bare type;
// each failure text names the method, the kind of failure and the type/role pair that was asked
// for.
TEST(SessionObjectFactoryTest, ClassLookupsAndTheirErrors) {
    TTestFactory factory;
    struct Case {
        bool source;
        const char* type;
        const char* role;
        const char* expected;
    } cases[] = {
        {true, "Table", "SourceOptions", "TableSourceOptions"},
        {true, "table_origin", "SourceOptions", "TableSourceOptions"},
        {true, "Query", "SourceUIPackage", "ShowDataSourceUIPackage"},
        {true, "Query_Origin", "SourceController", "QuerySourceController"},
        {true, "Table", "SourceSetChoiceOptions", "SchemaChoiceOptions"},
        {false, "Table", "DestSetContainOptions", "SchemaContainOptions"},
        {false, "table", "DestOptions", "Replaced"},
        {true, "Csv", "SourceOptions",
         "TConvertSessionObjectFactory.GetSourceTypeClass Result Empty Error SourceType/ClassType: "
         "Csv/SourceOptions"},
        {true, "Table", "NoRole",
         "TConvertSessionObjectFactory.GetSourceTypeClass TryGetValue False Error SourceType/ClassType: "
         "Table/NoRole"},
        {false, "TableSet", "DestOptions",
         "TConvertSessionObjectFactory.GetDestTypeClass Result Empty Error DestType/ClassType: "
         "TableSet/DestOptions"},
        {false, "Table", "FileExportOptions",
         "TConvertSessionObjectFactory.GetDestTypeClass TryGetValue False Error DestType/ClassType: "
         "Table/FileExportOptions"},
    };
    for (const Case& c : cases) {
        std::string result;
        std::string error = ErrorOf([&] {
            // Only one of the two lookups runs per case, chosen by the case's source flag.
            result = c.source ? factory.GetSourceTypeClass(c.type, c.role)
                              : factory.GetDestTypeClass(c.type, c.role);
        });
        // A single expected column holds either the class name or the error text: the result is
        // compared when nothing was thrown, the error otherwise.
        EXPECT_EQ(error == "(no error)" ? result : error, c.expected) << c.type << "/" << c.role;
    }
}

// The "TableToTableSet" kind is refused by the set and item-map creators, and each message ends
// with the kind's ToText.
TEST(SessionObjectFactoryTest, CreationErrors) {
    TTestFactory factory;
    auto nToOne = TConvertTypeOptions::CreateFromKind("TableToTableSet");
    // Built once so each expected message below can be assembled from the same text.
    std::string typeText = nToOne->ToText();
    struct Case {
        std::function<void()> action;
        std::string expected;
    } cases[] = {
        {[&] { factory.NewSourceSetOptions(*nToOne); },
         "TConvertSessionObjectFactory.NewSourceSetOptions Error ConvertTypeOptions: " + typeText},
        {[&] { factory.NewDestSetOptions(*nToOne); },
         "TConvertSessionObjectFactory.NewDestSetOptions Error ConvertTypeOptions: " + typeText},
        {[&] { factory.NewItemMapOptions(*nToOne); },
         "TConvertSessionObjectFactory.NewItemMapOptions Error ConvertTypeOptions: " + typeText},
        {[&] { factory.NewSession(TConvertTypeOptions::CreateFromKind("TableToTableSet")); },
         "TConvertSessionObjectFactory.NewSourceSetOptions Error ConvertTypeOptions: " + typeText},
        {[&] { factory.NewItemMapSourceColumnOptions("Table"); },
         "TDBToDBSessionObjectFactory.NewItemMapSourceColumnOptions Error SourceType: Table"},
        {[&] { factory.NewItemMapDestColumnOptions("Query"); },
         "TDBToDBSessionObjectFactory.NewItemMapDestColumnOptions Error DestType: Query"},
        {[&] { factory.NewSourceOptions("Wrong"); },
         "Cast Error: TObject to TSourceOptions, Real type: TNotSourceOptions"},
        {[&] { factory.NewSourceOptions("Gone"); }, "Can not find class type: UNoSuchOptions.TNoSuchOptions"},
        {[&] { factory.NewSourceOptions("Table"); }, "Source and destination databases are not set up"},
        {[&] { factory.NewDestSetContainOptions("Query"); },
         "TConvertSessionObjectFactory.GetDestTypeClass Result Empty Error DestType/ClassType: "
         "Query/DestSetContainOptions"},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.action), c.expected);
}

TEST(SessionObjectFactoryTest, ItemMapPartsAndNouns) {
    TDBToDBSessionObjectFactory factory;
    EXPECT_NE(dynamic_cast<TTableItemMapSourceColumnOptions*>(
                  factory.NewItemMapSourceColumnOptions("TableSet").get()),
              nullptr);
    EXPECT_NE(
        dynamic_cast<TTableItemMapDestColumnOptions*>(factory.NewItemMapDestColumnOptions("TableSet").get()),
        nullptr);
    // This factory does not show the null-if column.
    EXPECT_FALSE(factory.ShowNullIfColumn());
    EXPECT_EQ(TConvertSessionObjectFactory::GetSetItemNoun("TableSet"), "tables");
    EXPECT_EQ(TConvertSessionObjectFactory::GetSetItemNoun("MongoCollectionSet"), "collections");
    // Any type other than the two set types shown gets "files".
    EXPECT_EQ(TConvertSessionObjectFactory::GetSetItemNoun("Table"), "files");
    for (const char* type : {"Txt", "Csv", "Tsv", "Ini", "Excel", "Xml", "Json", "Rdf"})
        EXPECT_TRUE(TConvertSessionObjectFactory::IsFileType(type)) << type;
    EXPECT_FALSE(TConvertSessionObjectFactory::IsFileType("Table"));
    // File types are matched case-sensitively, so "csv" is not one.
    EXPECT_FALSE(TConvertSessionObjectFactory::IsFileType("csv"));
}
