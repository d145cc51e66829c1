#include "TestSupport.h"
#include "engine/UConvertOutputer.h"
#include "engine/UIterativeConverter.h"
#include "platform/os/UTextUtil.h"

namespace {

// The texts of a log file's lines, without their "[time stamp] " prefix.
std::vector<std::string> LogTexts(const std::string& fileName) {
    std::vector<std::string> texts;
    for (std::string line : SplitString(ReplaceAll(ReadFileText(fileName), "\r\n", "\n"), '\n')) {
        if (line.empty()) continue;
        size_t end = line.find("] ");
        texts.push_back(end == std::string::npos ? line : line.substr(end + 2));
    }
    return texts;
}

}  // namespace

TEST(ConvertOutputerTest, LogOutputerWritesTheStatusTextsAndTheItemLine) {
    struct Case {
        const char* name;
        int converted, errors;
        const char* sourceDesc;
        std::vector<std::string> lines;
    } cases[] = {
        {"clean item", 12, 0, "From Table: Orders",
         {"From Table: Orders", "To Table: \"ORDERS\"", "12 records    Elapsed: 00:00:00"}},
        {"rejected rows", 9, 3, "From Table: Orders",
         {"From Table: Orders", "To Table: \"ORDERS\"", "9 records    Elapsed: 00:00:00.  3 rows can not convert."}},
        {"no descriptions without both", 0, 0, "", {"0 records    Elapsed: 00:00:00"}},
    };
    for (const Case& c : cases) {
        TTempDir dir;
        TConvertStatus status;
        TLogConvertOutputer outputer;
        outputer.SetLogFile(dir.File("run.log"));
        outputer.SetStatus(&status);
        outputer.Attach();
        status.SourceDesc = c.sourceDesc;
        status.DestDesc = "To Table: \"ORDERS\"";
        status.Start();
        status.Converted = c.converted;
        status.Errors = c.errors;
        status.Progress();  // nothing per row in a log
        status.Finish();
        EXPECT_EQ(LogTexts(dir.File("run.log")), c.lines) << c.name;
    }
}

TEST(ConvertOutputerTest, ErrorsAndMessagesGoToTheLogAsTheyHappen) {
    TTempDir dir;
    TConvertStatus status;
    TLogConvertOutputer outputer;
    outputer.SetLogFile(dir.File("run.log"));
    outputer.SetStatus(&status);
    outputer.Attach();
    status.SetErrorText("Set Value Error, at  Row 5, Col: 1 [Qty], Value: x\r\nnot a number");
    status.SetMessage("Maxinum error count (3) exceeded. ");
    EXPECT_EQ(LogTexts(dir.File("run.log")),
              (std::vector<std::string>{"Set Value Error, at  Row 5, Col: 1 [Qty], Value: x", "not a number",
                                        "Maxinum error count (3) exceeded. "}));

    // Without a log file nothing is written and nothing fails.
    TLogConvertOutputer silent;
    silent.SetStatus(&status);
    silent.Attach();
    EXPECT_EQ(ErrorOf([&] { status.SetMessage("x"); }), "(no error)");
}
