#include <vector>

#include "LogCapture.h"
#include "TestSupport.h"
#include "base/ULogger.h"
#include "engine/UIterativeConverter.h"
#include "platform/os/UErrors.h"
#include "platform/os/UTextUtil.h"

namespace {

// The generic loop over a list of rows, each succeeding or failing; the count it reports may be
// wrong, as a reader's can be.
class TListConverter : public TIterativeConverter {
  public:
    TListConverter(std::vector<bool> rows, int countedRows, int errorsToAllow)
        : FRows(std::move(rows)), FCountedRows(countedRows) {
        SetErrorsToAllow(errorsToAllow);
    }
    int Finalized = 0;
    int Aborted = 0;
    int FailNextAt = 0;  // Next of this row raises

  protected:
    void Init() override { FIndex = 1; }
    void Finalize() override { ++Finalized; }
    void AbortConvert() override { ++Aborted; }
    bool HasNext() override { return FIndex <= static_cast<int>(FRows.size()); }
    void Next() override {
        if (FIndex == FailNextAt) throw EError("cursor lost");
        ++FIndex;
    }
    void ConvertOneRecord() override {
        if (!FRows[FIndex - 1])
            ReportRowFailure("Write Data Error, at:  Row " + std::to_string(FIndex), "bad value");
    }
    void CalcTotalRows() override { Status().Total = FCountedRows; }
    int RecordIndex() override { return FIndex; }

  private:
    std::vector<bool> FRows;
    int FCountedRows;
    int FIndex = 1;
};

// The "Global" logger's lines of a test at and above a level.
std::vector<bool> Rows(int count, bool ok) {
    return std::vector<bool>(count, ok);
}

}  // namespace

TEST(IterativeConverterTest, LoopEndsWithTheSourceAndTheAllowance) {
    struct Case {
        const char* name;
        std::vector<bool> rows;
        int counted, allowance;
        int converted, errors, loops, total;
        const char* message;
    } cases[] = {
        {"empty source", {}, 0, 50, 0, 0, 0, 0, ""},
        {"count too low never drops rows", Rows(12, true), 10, 50, 12, 0, 12, 12, ""},
        {"count failed", Rows(5, true), -1, 50, 5, 0, 5, 5, ""},
        {"count shrank", Rows(3, true), 5, 50, 3, 0, 3, 3, ""},
        {"allowance 3 stops after the 4th failure", Rows(10, false), 10, 3, 0, 4, 4, 10,
         "Maxinum error count (3) exceeded. "},
        {"allowance 0 is unlimited", Rows(10, false), 10, 0, 0, 10, 10, 10, ""},
        {"failures keep a wrong count", {true, false, true}, 5, 50, 2, 1, 3, 5, ""},
        {"last row reaching the allowance ends with the source", {true, false, false}, 3, 1, 1, 2, 3, 3, ""},
    };
    for (const Case& c : cases) {
        TListConverter converter(c.rows, c.counted, c.allowance);
        std::vector<std::string> messages;
        converter.Status().OnMessage = [&](TConvertStatus& s) { messages.push_back(s.Message); };
        EXPECT_TRUE(converter.Execute()) << c.name;
        const TConvertStatus& status = converter.Status();
        EXPECT_EQ(status.Converted, c.converted) << c.name;
        EXPECT_EQ(status.Errors, c.errors) << c.name;
        EXPECT_EQ(converter.LoopCount(), c.loops) << c.name;
        EXPECT_EQ(status.Total, c.total) << c.name;
        EXPECT_EQ(status.Message, c.message) << c.name;
        EXPECT_EQ(messages.size(), std::string(c.message).empty() ? 0u : 1u) << c.name;
        EXPECT_EQ(converter.Finalized, 1) << c.name;
    }
}

TEST(IterativeConverterTest, StopFinishesTheRowAndKeepsTheCount) {
    TListConverter converter(Rows(10, true), 10, 50);
    std::vector<std::string> events;
    TConvertStatus& status = converter.Status();
    status.OnStart = [&](TConvertStatus&) { events.push_back("start"); };
    status.OnEnd = [&](TConvertStatus&) { events.push_back("end"); };
    status.OnProgress = [&](TConvertStatus& s) {
        if (s.Converted == 3) converter.Stop();
    };
    EXPECT_TRUE(converter.Execute());
    EXPECT_TRUE(converter.IsStopped());
    EXPECT_EQ(status.Converted, 3);
    EXPECT_EQ(status.Total, 10);  // not corrected: the rows were not all read
    EXPECT_EQ(events, (std::vector<std::string>{"start", "end"}));

    // A stop request does not outlive its item: the next run starts afresh.
    status.OnProgress = nullptr;
    converter.Stop();
    EXPECT_TRUE(converter.Execute());
    EXPECT_FALSE(converter.IsStopped());
    EXPECT_EQ(status.Converted, 10);
}

TEST(IterativeConverterTest, RowFailuresReachTheErrorLogFiveTimesAnItem) {
    TLogCapture log(TLogLevel::Error);
    TListConverter converter(Rows(8, false), 8, 0);
    std::vector<std::string> errors;
    converter.Status().OnError = [&](TConvertStatus& s) { errors.push_back(s.ErrorText); };
    converter.Execute();
    EXPECT_EQ(converter.Status().Errors, 8);
    ASSERT_EQ(errors.size(), 8u);  // every failure reaches the outputs
    EXPECT_EQ(errors[7], "Write Data Error, at:  Row 8\r\nbad value");
    EXPECT_EQ(log.Count("bad value"), 5);
}

TEST(IterativeConverterTest, AFailureInTheLoopAbortsFinalizesAndReachesTheCaller) {
    TListConverter converter(Rows(5, true), 5, 50);
    converter.FailNextAt = 3;
    bool ended = false;
    converter.Status().OnEnd = [&](TConvertStatus&) { ended = true; };
    EXPECT_EQ(ErrorOf([&] { converter.Execute(); }), "cursor lost");
    EXPECT_EQ(converter.Step(), "Next");
    EXPECT_EQ(converter.LoopCount(), 2);
    EXPECT_EQ(converter.Aborted, 1);
    EXPECT_EQ(converter.Finalized, 1);
    EXPECT_FALSE(ended);
}
