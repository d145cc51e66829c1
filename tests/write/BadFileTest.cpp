#include <filesystem>

#include "DB2WriteTest.h"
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
    EXPECT_EQ(ReadFileText(FPath), "\xEF\xBB\xBF\"1\",\"5\"\" x\"\r\n\"2\",\r\n\"3\",\"\"\r\n");
}

// A clean rerun keeps the bad file of the run before; a run with failed rows keeps it as ".bak".
TEST_F(BadFileTest, AnEarlierBadFileSurvives) {
    WriteFileText(FPath, "earlier");
    FBad.Finish();
    EXPECT_FALSE(FBad.HasRows());
    EXPECT_EQ(ReadFileText(FPath), "earlier");

    FBad.StartCreate();
    FBad.WriteRow();
    FBad.Finish();
    EXPECT_EQ(ReadFileText(FPath + ".bak"), "earlier");
    EXPECT_EQ(ReadFileText(FPath), "\xEF\xBB\xBF\"1\",\"5\"\" x\"\r\n");
}

// A bad file that cannot be made is an error in the log and the item's report; the earlier file
// at the path stays whole.
TEST_F(BadFileTest, ABadFileThatCannotBeMadeIsAnError) {
    WriteFileText(FPath, "earlier");
    std::filesystem::create_directories(FPath + ".bak/blocked");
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
