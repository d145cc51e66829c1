/*
 * Tests of the writer that the convert factory creates for a new Access file. SetUp connects to
 * dest.mdb in the temporary home, creating it, and fills table T with the row 1|a|10. Writer fills
 * the table structure from T, sets the load type and key, and hands the structure to a new writer,
 * which reads the load type again in each BeforeWork. Rows reads the table back in ID order as
 * text for comparison.
 */
#include <memory>

#include "TestSupport.h"
#include "WriteTestSupport.h"
#include "db/UDBObjectFactory.h"
#include "platform/dal/UUniQuery.h"
#include "write/UUniDBWriter.h"

// Rows written into a new Access file through the Access provider.
class AccessWriterTest : public TTempHomeTest {
  protected:
    void SetUp() override {
        TTempHomeTest::SetUp();
        RegisterWriteTestClasses();
        FFactory = std::make_unique<TDBObjectFactory>("Access");
        TUniConnection& c = FFactory->GetConnection();
        c.Database = Home.File("dest.mdb");
        // CreateIfMissing makes Connect create the file, which does not exist yet.
        c.SpecificOptions["CreateIfMissing"] = "True";
        c.Connect();
        FConvert.SetConnection(&c);
        Exec("create table [T] ([ID] long, [NAME] text(40), [AMOUNT] currency)");
        // The existing row with ID 1 is the one the first upsert must update.
        Exec("insert into [T] values (1, 'a', 10)");
    }

    void Exec(const std::string& sql) {
        TUniQuery q(&FFactory->GetConnection());
        q.SetSQL(sql);
        q.Execute();
    }

    std::string Rows() {
        TUniQuery q(&FFactory->GetConnection());
        q.SetSQL("select [ID], [NAME], [AMOUNT] from [T] order by [ID]");
        q.Open();
        std::string rows;
        // Rows are joined by ";" and fields by "|"; an empty table gives an empty string.
        for (; !q.Eof(); q.Next())
            rows += (rows.empty() ? "" : ";") + q.Fields(0).AsString() + "|" + q.Fields(1).AsString() + "|" +
                    q.Fields(2).AsString();
        return rows;
    }

    std::unique_ptr<TUniDBWriter> Writer(const std::string& loadType, const std::string& key = "") {
        FStruct.SetFactory(FFactory.get());
        // Clear before FillStruct, so each call starts from only T's columns; the load type and
        // key are set after filling.
        FStruct.Clear();
        FStruct.TableName = "T";
        FStruct.FillStruct();
        FStruct.LoadType = loadType;
        FStruct.UpdateKey = key;
        auto writer = FConvert.CreateWriter();
        writer->SetTableStruct(&FStruct);
        return writer;
    }

    std::unique_ptr<TDBObjectFactory> FFactory;
    TDBConvertObjectFactory FConvert;
    TDBTableStruct FStruct;
};

// Upsert runs an UPDATE with literal values and, when it changed no row, the INSERT.
TEST_F(AccessWriterTest, UpsertUpdatesThenInserts) {
    auto writer = Writer("Upsert", "ID");
    EXPECT_EQ(writer->ClassName(), "TAccessWriter");
    writer->BeforeWork();
    EXPECT_EQ(writer->Strategy(), "simple_upsert");
    // The name holds a quote, a line break and parameter-like text, so literal values must be
    // quoted to come back unchanged; "(2.5)" is read as -2.5.
    WriteRow(*writer, {"1", "O'Brien\r\n:p_NAME_0 '&", "(2.5)"});
    WriteRow(*writer, {"2", "b", "1,234"});
    // "1,234" is taken as 1234, but "12,5" cannot be read as an amount and throws.
    EXPECT_THROW(WriteRow(*writer, {"3", "c", "12,5"}), EError);
    writer->AfterWork();
    EXPECT_EQ(Rows(), "1|O'Brien\r\n:p_NAME_0 '&|-2.5000;2|b|1234.0000");
    // The row that threw is not counted, so two rows are committed.
    EXPECT_EQ(writer->CommittedRows(), 2);

    // The same writer later appends with parameters again.
    FStruct.LoadType = "Append";
    writer->BeforeWork();
    EXPECT_EQ(writer->Strategy(), "one_by_one");
    WriteRow(*writer, {"3", "c", "1"});
    writer->AfterWork();
    EXPECT_EQ(Rows(), "1|O'Brien\r\n:p_NAME_0 '&|-2.5000;2|b|1234.0000;3|c|1.0000");
}

TEST_F(AccessWriterTest, OtherLoadTypesGoRowByRow) {
    auto writer = Writer("Replace");
    writer->BeforeWork();
    EXPECT_EQ(writer->Strategy(), "one_by_one");
    WriteRow(*writer, {"5", "e", "1.5"});
    writer->AfterWork();
    // Replace leaves only the written row; row 1 from SetUp is gone.
    EXPECT_EQ(Rows(), "5|e|1.5000");
}
