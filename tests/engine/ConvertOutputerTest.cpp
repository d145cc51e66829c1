#include "EngineTestSupport.h"
#include "engine/UConvertOutputer.h"
#include "engine/UIterativeConverter.h"
#include "platform/os/UTextUtil.h"

namespace {

// A status whose events the command-line outputer writes to a log file.
struct TLoggedStatus {
    TTempDir Dir;
    TConvertStatus Status;
    TLogConvertOutputer Outputer;
    TLoggedStatus() {
        Outputer.SetLogFile(Dir.File("run.log"));
        Outputer.SetStatus(&Status);
        Outputer.Attach();
    }
    std::vector<std::string> Lines() const { return LogTexts(Dir.File("run.log")); }
};

}  // namespace

TEST(ConvertOutputerTest, LogOutputerWritesTheStatusTextsAndTheItemLine) {
    struct Case {
        const char* name;
        int converted, errors;
        const char* sourceDesc;
        std::vector<std::string> lines;
    } cases[] = {
        {"clean item",
         12,
         0,
         "From Table: Orders",
         {"From Table: Orders", "To Table: \"ORDERS\"", "12 records    Elapsed: 00:00:00"}},
        {"rejected rows",
         9,
         3,
         "From Table: Orders",
         {"From Table: Orders", "To Table: \"ORDERS\"",
          "9 records    Elapsed: 00:00:00.  3 rows can not convert."}},
        {"no descriptions without both", 0, 0, "", {"0 records    Elapsed: 00:00:00"}},
    };
    for (const Case& c : cases) {
        TLoggedStatus logged;
        TConvertStatus& status = logged.Status;
        status.SourceDesc = c.sourceDesc;
        status.DestDesc = "To Table: \"ORDERS\"";
        status.Start();
        status.Converted = c.converted;
        status.Errors = c.errors;
        status.Progress();  // nothing per row in a log
        status.Finish();
        EXPECT_EQ(logged.Lines(), c.lines) << c.name;
    }
}

TEST(ConvertOutputerTest, ErrorsAndMessagesGoToTheLogAsTheyHappen) {
    TLoggedStatus logged;
    TConvertStatus& status = logged.Status;
    status.SetErrorText("Set Value Error, at  Row 5, Col: 1 [Qty], Value: x\r\nnot a number");
    status.SetMessage("Maxinum error count (3) exceeded. ");
    EXPECT_EQ(logged.Lines(),
              (std::vector<std::string>{"Set Value Error, at  Row 5, Col: 1 [Qty], Value: x", "not a number",
                                        "Maxinum error count (3) exceeded. "}));

    // Without a log file nothing is written and nothing fails.
    TLogConvertOutputer silent;
    silent.SetStatus(&status);
    silent.Attach();
    EXPECT_EQ(ErrorOf([&] { status.SetMessage("x"); }), "(no error)");
}
