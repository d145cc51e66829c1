/*
 * Tests TConvertTypeOptions, which names a session's kind of conversion and derives from it the
 * source type, the destination type and the set test SetType. Objects come from CreateFromKind,
 * Clone, CreateFromFile or LoadFromFile and go out through SaveToFile and ToText; Equals compares
 * them.
 */
#include "TestSupport.h"
#include "platform/os/UMyIniFile.h"
#include "session/UDataConvertModel.h"

// A kind name splits into source and destination types, and the pair picks the set type: e.g.
// "TableSetToTable" gives TableSet, Table and SetTypeNTo1. An unknown kind gives empty types yet
// SetType1To1, and TableToTableSet gives no set type.
TEST(ConvertTypeOptionsTest, KindsGiveTypesAndSetTests) {
    struct Case {
        const char* kind;
        const char* source;
        const char* dest;
        const char* setType;
    } cases[] = {
        {"TableToTable", "Table", "Table", "SetType1To1"},
        {"QueryToTable", "Query", "Table", "SetType1To1"},
        {"TableSetToTable", "TableSet", "Table", "SetTypeNTo1"},
        {"TableSetToTableSet", "TableSet", "TableSet", "SetTypeNToN"},
        {"TableToTableSet", "Table", "TableSet", ""},
        {"Nonsense", "", "", "SetType1To1"},
    };
    for (const Case& c : cases) {
        auto options = TConvertTypeOptions::CreateFromKind(c.kind);
        EXPECT_EQ(options->SourceType, c.source) << c.kind;
        EXPECT_EQ(options->DestType, c.dest) << c.kind;
        EXPECT_EQ(options->SetType(), c.setType) << c.kind;
        EXPECT_EQ(options->SourceStoreType, "");
    }
    // A set type's items are of the plain type.
    EXPECT_EQ(ItemTypeOf("TableSet"), "Table");
    // ToText lists the four keys in a fixed order; an empty store type leaves nothing after its
    // colon.
    EXPECT_EQ(TConvertTypeOptions::CreateFromKind("TableToTableSet")->ToText(),
              "ConvertType: TableToTableSet, SourceType: Table, DestType: TableSet, SourceStoreType: ");
}

// Clone derives SourceType from ConvertType because it was empty, but keeps the DestType that was
// set explicitly, so the copy differs from the plain kind.
TEST(ConvertTypeOptionsTest, CloneFillsMissingTypesFromTheKind) {
    TConvertTypeOptions options;
    options.ConvertType = "TableSetToTable";
    options.DestType = "Other";
    auto copy = options.Clone();
    EXPECT_EQ(copy->SourceType, "TableSet");
    EXPECT_EQ(copy->DestType, "Other");
    EXPECT_FALSE(copy->Equals(*TConvertTypeOptions::CreateFromKind("TableSetToTable")));
}

// A section is used only if it is one of the known names (matched in any letter case) and holds
// ConvertType, SourceType and DestType. The first such section wins, so [LOAD] gives "X" before
// [Unload] is looked at. Otherwise no object is made.
TEST(ConvertTypeOptionsTest, TypesAreReadFromTheFirstKnownSection) {
    TTempDir dir;
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"[Unload]\r\nConvertType=QueryToTable\r\nSourceType=Query\r\nDestType=Table\r\n", "QueryToTable"},
        {"[Load]\r\nConvertType=TableToTable\r\nDestType=Table\r\n", "(none)"},  // no SourceType
        {"[Other]\r\nSourceType=Table\r\nDestType=Table\r\n", "(none)"},
        {"[LOAD]\r\nConvertType=X\r\nSourceType=Table\r\nDestType=TableSet\r\n[Unload]\r\nSourceType="
         "Query\r\n",
         "X"},
    };
    for (const Case& c : cases) {
        std::string file = dir.File("s.uld");
        WriteFileText(file, c.text);
        auto options = TConvertTypeOptions::CreateFromFile(file);
        EXPECT_EQ(options ? options->ConvertType : "(none)", c.expected) << c.text;
    }
}

TEST(ConvertTypeOptionsTest, SavesItsFourKeysInOrder) {
    TTempDir dir;
    std::string file = dir.File("s.ula");
    // Saved under "Load" and loaded under "load": the section lookup ignores letter case.
    TConvertTypeOptions::CreateFromKind("TableSetToTableSet")->SaveToFile(file, "Load");
    EXPECT_EQ(ReadFileText(file),
              "[Load]\r\nConvertType=TableSetToTableSet\r\nSourceType=TableSet\r\nDestType=TableSet\r\n"
              "SourceStoreType=\r\n");
    TConvertTypeOptions loaded;
    loaded.LoadFromFile(file, "load");
    EXPECT_TRUE(loaded.Equals(*TConvertTypeOptions::CreateFromKind("TableSetToTableSet")));
}
