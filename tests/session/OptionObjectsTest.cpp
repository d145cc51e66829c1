/*
 * Tests the option objects that each read and write their own keys in one section of a session
 * file: the source query, the row selection and the run's misc options. Each case writes or saves
 * a file, loads it into a fresh object and compares the values, the result of Equals or the exact
 * file text.
 */
#include "TestSupport.h"
#include "platform/os/UErrors.h"
#include "platform/os/UMyIniFile.h"
#include "platform/os/UTextUtil.h"
#include "session/UConvertRowsOptions.h"
#include "session/USessionValues.h"
#include "session/USourceOptions.h"

TEST(OptionObjectsTest, LongQueriesAreKeptWhole) {
    TTempDir dir;
    std::string file = dir.File("long.ulq");
    // About 400,000 characters with CRLF breaks. SqlToValue turns the text into one line's value,
    // and loading must give back every character.
    std::string sql = "select *\r\nfrom t\r\nwhere x in (" + std::string(400000, '1') + ")";
    TSourceQueryOptions saved;
    saved.Sql = sql;
    saved.SaveToFile(file, "Load");
    EXPECT_EQ(ReadFileText(file), "[Load]\r\nSql=" + SqlToValue(sql) + "\r\n");
    TSourceQueryOptions loaded;
    loaded.LoadFromFile(file, "Load");
    EXPECT_EQ(loaded.Sql.size(), sql.size());
    EXPECT_EQ(loaded.Sql, sql);
    EXPECT_TRUE(loaded.Equals(saved));
}

TEST(OptionObjectsTest, RowAndRunOptionsDefaultsAndRoundTrip) {
    TTempDir dir;
    std::string file = dir.File("s.uld");
    // A LoadRows that is not a number loads as 0 instead of failing; ErrorsToAllow and LogFile
    // take their defaults when missing.
    WriteFileText(file, "[Load]\r\nLoadRows=abc\r\n");
    TConvertRowsSelectOptions rows;
    TConvertMiscOptions misc;
    rows.LoadFromFile(file, "Load");
    misc.LoadFromFile(file, "Load");
    EXPECT_EQ(rows.LoadRowsType, "");
    EXPECT_EQ(rows.LoadRows, 0);
    EXPECT_EQ(misc.ErrorsToAllow, 50);
    EXPECT_EQ(misc.LogFile, "");

    rows.LoadRowsType = "Part";
    rows.LoadRows = 100;
    rows.SkipRows = 10;
    misc.ErrorsToAllow = 0;
    misc.LogFile = "run.log";
    rows.SaveToFile(file, "Load");
    misc.SaveToFile(file, "Load");
    TConvertRowsSelectOptions rows2;
    TConvertMiscOptions misc2;
    rows2.LoadFromFile(file, "Load");
    misc2.LoadFromFile(file, "Load");
    EXPECT_TRUE(rows2.Equals(rows));
    EXPECT_TRUE(misc2.Equals(misc));
    // Both objects save into one section, the row keys first because they are saved first.
    // ArraySize is absent because it keeps its default of 1000.
    EXPECT_EQ(ReadFileText(file),
              "[Load]\r\nLoadRows=100\r\nLoadRowsType=Part\r\nSkipRows=10\r\nErrorsToAllow=0\r\nLogFile=run."
              "log\r\n");
}

// ArraySize: 1,000 rows unless the session says otherwise, written only when it does, and refused
// outside DB2's limit of an array.
TEST(OptionObjectsTest, ArraySizeIsReadWrittenWhenSetAndRefusedOutsideItsRange) {
    TTempDir dir;
    std::string file = dir.File("s.uld");
    struct TCase {
        const char* Line;
        int Size;  // 0: refused
    } cases[] = {{"", 1000},
                 {"ArraySize=1\r\n", 1},
                 {"arraysize=32767\r\n", 32767},
                 {"ArraySize=0\r\n", 0},
                 {"ArraySize=32768\r\n", 0},
                 {"ArraySize=-5\r\n", 0}};
    for (const TCase& c : cases) {
        WriteFileText(file, std::string("[Load]\r\n") + c.Line);
        TConvertMiscOptions misc;
        // 0, 32768 and -5 make LoadFromFile throw; the key's name is matched in any letter case
        // ("arraysize").
        if (c.Size == 0) {
            EXPECT_THROW(misc.LoadFromFile(file, "Load"), EError) << c.Line;
            continue;
        }
        misc.LoadFromFile(file, "Load");
        EXPECT_EQ(misc.ArraySize, c.Size) << c.Line;
        misc.SaveToFile(file, "Load");
        // The text is lowercased so the key is found whatever case it is written in. It must be
        // there exactly when the size differs from 1000.
        EXPECT_EQ(LowerCase(ReadFileText(file)).find("arraysize=") != std::string::npos, c.Size != 1000)
            << c.Line;
        TConvertMiscOptions again;
        again.LoadFromFile(file, "Load");
        EXPECT_TRUE(again.Equals(misc)) << c.Line;
    }
}

// Only a "Part" selection, in any letter case, has its numbers checked: load rows must be at least
// 1 and skip rows at least 0.
TEST(OptionObjectsTest, APartThatCannotBeMeantIsRefused) {
    struct Case {
        const char* type;
        int load;
        int skip;
        const char* error;
    } cases[] = {
        {"Part", 100, 10, "(no error)"},
        {"PART", 0, 0, "Error: Load rows (0) < 1"},
        {"part", 5, -1, "Error: Skip rows (-1) < 0"},
        {"All", 0, -5, "(no error)"},  // all rows: the numbers are not used
        {"", -1, -1, "(no error)"},
    };
    for (const Case& c : cases) {
        TConvertRowsSelectOptions rows;
        rows.LoadRowsType = c.type;
        rows.LoadRows = c.load;
        rows.SkipRows = c.skip;
        EXPECT_EQ(ErrorOf([&] { rows.CheckPart(); }), c.error) << c.type << c.load << c.skip;
    }
}
