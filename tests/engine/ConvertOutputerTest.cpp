/*
 * Drives a TConvertStatus through Start, Progress and Finish and checks what its attached
 * outputers make of it. The log outputer writes the source and destination descriptions, the item
 * line with its record count and elapsed time, and error texts and messages as they arrive. The
 * terminal outputer redraws one progress line in place with a carriage return and an erase to the
 * end of the line, throttled by an interval and cut to a width, and writes the same log as the log
 * outputer. An outputer is given its log file and status before Attach.
 */
#include <sstream>

#include "EngineTestSupport.h"
#include "engine/UConvertOutputer.h"
#include "engine/UIterativeConverter.h"
#include "engine/UTerminalProgressOutputer.h"
#include "platform/os/UTextUtil.h"

namespace {

// A status whose events the command-line outputer writes to a log file.
struct TLoggedStatus {
    TTempDir Dir;
    // Declared before Outputer, so it is built before and destroyed after the outputer that holds
    // its address.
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
    // Each case gives the counts set before Finish and the whole log expected; a case with errors
    // adds the rejected count to the item line, and an empty source description leaves out both
    // description lines.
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
    // The error text's CR LF splits it into two log lines.
    status.SetErrorText("Set Value Error, at  Row 5, Col: 1 [Qty], Value: x\r\nnot a number");
    status.SetMessage("Maxinum error count (3) exceeded. ");
    EXPECT_EQ(logged.Lines(),
              (std::vector<std::string>{"Set Value Error, at  Row 5, Col: 1 [Qty], Value: x", "not a number",
                                        "Maxinum error count (3) exceeded. "}));

    // Without a log file nothing is written and nothing fails.
    TLogConvertOutputer silent;
    silent.SetStatus(&status);
    silent.Attach();
    // ErrorOf reports "(no error)", so a message sent with no log file set throws nothing.
    EXPECT_EQ(ErrorOf([&] { status.SetMessage("x"); }), "(no error)");
}

TEST(TerminalProgressOutputerTest, ProgressAndSummaryLines) {
    struct Case {
        const char* name;
        // Elapsed is in milliseconds: 250000 rows in 2000 ms give 125000 rows/s, 25% of 1000000,
        // and the 750000 rows left take 6 seconds more. A total of -1 drops the share and the
        // remaining time; an empty source description drops the arrow.
        int total, converted, errors;
        const char* sourceDesc;
        int64_t elapsed;
        const char* progress;
        const char* summary;
    } cases[] = {
        {"known total", 1000000, 250000, 3, "From Table: Orders", 2000,
         "25%  250000 / 1000000 rows  125000 rows/s  Elapsed: 00:00:02  Remaining: 00:00:06  Rejected: 3  "
         "From Table: Orders -> To Table: \"ORDERS\"",
         "From Table: Orders -> To Table: \"ORDERS\": 250000 rows in 00:00:02 (125000 rows/s), 3 rejected"},
        {"unknown total: no share, no remaining time", -1, 40, 0, "From Table: Orders", 0,
         "40 rows  40 rows/s  Elapsed: 00:00:00  Rejected: 0  From Table: Orders -> To Table: \"ORDERS\"",
         "From Table: Orders -> To Table: \"ORDERS\": 40 rows in 00:00:00 (40 rows/s), 0 rejected"},
        {"nothing done yet", 7, 0, 0, "", 0,
         "0%  0 / 7 rows  0 rows/s  Elapsed: 00:00:00  Remaining: 00:00:00  Rejected: 0  To Table: "
         "\"ORDERS\"",
         "To Table: \"ORDERS\": 0 rows in 00:00:00 (0 rows/s), 0 rejected"},
    };
    for (const Case& c : cases) {
        TConvertStatus status;
        status.Total = c.total;
        status.Converted = c.converted;
        status.Errors = c.errors;
        status.SourceDesc = c.sourceDesc;
        status.DestDesc = "To Table: \"ORDERS\"";
        EXPECT_EQ(TTerminalProgressOutputer::ProgressLine(status, c.elapsed), c.progress) << c.name;
        EXPECT_EQ(TTerminalProgressOutputer::SummaryLine(status, c.elapsed), c.summary) << c.name;
    }
}

TEST(TerminalProgressOutputerTest, RedrawsInPlaceWithinTheWidthAndKeepsTheLogClean) {
    struct Case {
        const char* name;
        int64_t interval;
        // A width of 0 leaves lines uncut; at 20 the progress line keeps its first 19 characters.
        int width;
        std::string drawn;
    } cases[] = {
        {"every row", 0, 0,
         "\r0%  0 / 2 rows  0 rows/s  Elapsed: 00:00:00  Remaining: 00:00:00  Rejected: 0  A -> B\x1b[K"
         "\r50%  1 / 2 rows  1 rows/s  Elapsed: 00:00:00  Remaining: 00:00:00  Rejected: 0  A -> B\x1b[K"
         "\r100%  2 / 2 rows  2 rows/s  Elapsed: 00:00:00  Remaining: 00:00:00  Rejected: 0  A -> B\x1b[K"
         "\rA -> B: 2 rows in 00:00:00 (2 rows/s), 0 rejected\x1b[K\n"},
        // Rows far quicker than the interval: the first line and the summary only, which is never cut.
        {"throttled, 20 columns", 3600000, 20,
         "\r0%  0 / 2 rows  0 r\x1b[K\rA -> B: 2 rows in 00:00:00 (2 rows/s), 0 rejected\x1b[K\n"},
    };
    for (const Case& c : cases) {
        TTempDir dir;
        std::ostringstream screen;
        TConvertStatus status;
        {
            // The outputer lives in this block so it is destroyed before screen and log are read.
            TTerminalProgressOutputer outputer(screen, c.width, c.interval);
            outputer.SetLogFile(dir.File("run.log"));
            outputer.SetStatus(&status);
            outputer.Attach();
            status.SourceDesc = "A";
            status.DestDesc = "B";
            status.Total = 2;
            status.Start();
            for (int row = 1; row <= 2; ++row) {
                status.Converted = row;
                status.Progress();
            }
            status.Finish();
        }
        EXPECT_EQ(screen.str(), c.drawn) << c.name;
        // The log gets the descriptions and the item line, none of the redrawn progress lines.
        EXPECT_EQ(LogTexts(dir.File("run.log")),
                  (std::vector<std::string>{"A", "B", "2 records    Elapsed: 00:00:00"}))
            << c.name;
    }
}

TEST(TerminalProgressOutputerTest, LineOfAFailedItemStaysOnScreen) {
    std::ostringstream screen;
    TConvertStatus status;
    {
        TTerminalProgressOutputer outputer(screen);
        outputer.SetStatus(&status);
        outputer.Attach();
        status.Total = -1;
        status.Start();  // the item fails here: no Finish
        // The second Start ends the first, unfinished line with a newline instead of overwriting
        // it, and the outputer's end closes the second the same way.
        status.Start();
    }
    // With a total of -1 and no descriptions, the line holds only the counts, rate, elapsed time
    // and rejections.
    const std::string line = "\r0 rows  0 rows/s  Elapsed: 00:00:00  Rejected: 0\x1b[K\n";
    EXPECT_EQ(screen.str(), line + line);
}
