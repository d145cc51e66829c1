#include <filesystem>

#include "DB2WriteTest.h"
#include "base/USettings.h"
#include "read/UUniDBReader.h"
#include "write/UBadFileCreator.h"

// Failed source rows kept from a real reader over table S.BAD.
class BadFileTest : public DB2WriterTest {
  protected:
    void SetUp() override {
        DB2WriterTest::SetUp();
        Exec(Destination(), "create table S.BAD (ID integer, V varchar(20))");
        TUniQuery insert(&Destination());
        insert.SetSQL("insert into S.BAD values (1, :v), (2, NULL), (3, '')");
        insert.ParamByName("v").SetAsString("5\"\r\nx");
        insert.Execute();
        FReader = FConvert.CreateReader();
        FReader->SourceKind = "Table";
        FReader->SchemaName = "S";
        FReader->TableName = "BAD";
        FReader->Sql = "select * from S.BAD order by ID";
        FReader->Open();
        FBad.StartCreate();
        FBad.Setup(*FReader);
        FPath = FReader->BadFileName();
    }

    void TearDown() override {
        std::filesystem::remove(ConfigIniFileName());
        LoadConfigValues();
        DB2WriterTest::TearDown();
    }

    // config.ini's [Files] section with the lines given.
    static void SetFilesConfig(const std::string& lines) {
        WriteFileText(ConfigIniFileName(), "[Files]\n" + lines);
        LoadConfigValues();
    }

    // One run of the item that fails its first row.
    void RunWithOneFailedRow() {
        FBad.StartCreate();
        FBad.WriteRow();
        FBad.Finish();
    }

    std::unique_ptr<TUniDBReader> FReader;
    TBadFileCreator FBad;
    std::string FPath;
};

// A NULL is nothing between the commas, an empty text a pair of quotes.
TEST_F(BadFileTest, BytesOfTheBadFile) {
    for (int row = 0; row < 3; ++row, FReader->Next()) FBad.WriteRow();
    FBad.Finish();
    EXPECT_TRUE(FBad.HasRows());
    EXPECT_EQ(FBad.Path(), FPath);
    EXPECT_EQ(ReadFileText(FPath), "\"1\",\"5\"\" x\"\r\n\"2\",\r\n\"3\",\"\"\r\n");
    EXPECT_TRUE(FPath.ends_with("/BAD_bad.csv")) << FPath;
}

// A byte-order mark only where a reader needs one.
TEST_F(BadFileTest, ByteOrderMarkWhenAskedFor) {
    SetFilesConfig("BadFileBOM=1\n");
    RunWithOneFailedRow();
    EXPECT_EQ(ReadFileText(FPath), "\xEF\xBB\xBF\"1\",\"5\"\" x\"\r\n");
}

// A clean rerun keeps the bad file of the run before; a run with failed rows numbers the earlier
// ones, the newest ".1", and keeps as many as configured.
TEST_F(BadFileTest, EarlierBadFilesAreKeptNumbered) {
    WriteFileText(FPath, "run 1");
    FBad.Finish();
    EXPECT_FALSE(FBad.HasRows());
    EXPECT_EQ(ReadFileText(FPath), "run 1");

    const std::string row = "\"1\",\"5\"\" x\"\r\n";
    for (int run = 2; run <= 7; ++run) {
        RunWithOneFailedRow();
        WriteFileText(FPath, "run " + std::to_string(run));
    }
    for (int number = 1; number <= 5; ++number)  // five by default
        EXPECT_EQ(ReadFileText(FPath + "." + std::to_string(number)), "run " + std::to_string(7 - number));
    EXPECT_FALSE(std::filesystem::exists(FPath + ".6"));

    SetFilesConfig("BadFilesKept=1\n");
    RunWithOneFailedRow();
    EXPECT_EQ(ReadFileText(FPath), row);
    EXPECT_EQ(ReadFileText(FPath + ".1"), "run 7");
    EXPECT_EQ(ReadFileText(FPath + ".2"), "run 5");  // not moved up

    SetFilesConfig("BadFilesKept=0\n");
    RunWithOneFailedRow();
    EXPECT_EQ(ReadFileText(FPath), row);
    EXPECT_EQ(ReadFileText(FPath + ".1"), "run 7");
}

// A bad file that cannot be made is an error in the log and the item's report; the earlier file
// at the path stays whole.
TEST_F(BadFileTest, ABadFileThatCannotBeMadeIsAnError) {
    WriteFileText(FPath, "earlier");
    std::filesystem::create_directories(FPath + ".5/blocked");  // the oldest kept, which must go
    TLogCapture log(TLogLevel::Error);
    FBad.WriteRow();
    FBad.WriteRow();
    FBad.Finish();
    EXPECT_FALSE(FBad.HasRows());
    EXPECT_EQ(FBad.Error().rfind("Create bad file error: Cannot delete file", 0), 0u) << FBad.Error();
    EXPECT_NE(log.Text().find(FBad.Error()), std::string::npos);
    EXPECT_EQ(log.Text().find(FBad.Error()), log.Text().rfind(FBad.Error()));  // once, not per row
    EXPECT_EQ(ReadFileText(FPath), "earlier");
}
