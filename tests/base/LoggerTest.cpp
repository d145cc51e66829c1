#include <regex>
#include <thread>

#include "TestSupport.h"
#include "base/UFileLogAppender.h"
#include "base/ULogger.h"
#include "base/UMemoryLogAppender.h"
#include "base/USettings.h"
#include "platform/os/UTextUtil.h"

namespace {
const std::string Stamp = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3})";

// Tests that write config.ini, which stays read until the next LoadConfigValues.
class LoggerFilesTest : public TTempHomeTest {
  protected:
    void TearDown() override {
        std::remove(ConfigIniFileName().c_str());
        LoadConfigValues();
        TTempHomeTest::TearDown();
    }
};
}  // namespace

TEST(LoggerTest, EachAppenderGetsWhatReachesItsThreshold) {
    TTempDir dir;
    TFileLogAppender errors(dir.File("exception.log"));
    errors.Threshold = TLogLevel::Error;
    TFileLogAppender cmdline(dir.File("run.log"));
    cmdline.Threshold = TLogLevel::Info;
    TMemoryLogAppender memory;
    TLogger logger;
    for (TLogAppender* a : std::initializer_list<TLogAppender*>{&errors, &cmdline, &memory})
        logger.AddAppender(a);

    logger.Debug("d");
    logger.Info("i");
    logger.Error("e");
    logger.RemoveAppender(&memory);
    logger.Error("after removal");

    EXPECT_TRUE(std::regex_match(ReadFileText(dir.File("exception.log")),
                                 std::regex("\\[" + Stamp + "\\] \\[error\\]\te\n" + "\\[" + Stamp +
                                            "\\] \\[error\\]\tafter removal\n")));
    EXPECT_TRUE(std::regex_match(ReadFileText(dir.File("run.log")),
                                 std::regex("(\\[" + Stamp + "\\] \\[(info|error)\\]\t[a-z ]+\n){3}")));
    EXPECT_TRUE(std::regex_match(memory.GetText(),
                                 std::regex("(" + Stamp + "\t\\[(debug|info|error)\\]\t[die]\r\n){3}")))
        << memory.GetText();
}

// A redirect takes the lines of its thread on its logger only, its thresholds still apply, scopes
// nest, and a thread started under it logs where it does once it takes the redirects on.
TEST(LoggerTest, ThreadRedirectsTakeTheirThreadsLinesOfTheirLogger) {
    TLogger logger, other;
    TMemoryLogAppender own, otherOwn, redirected, inner, inherited;
    logger.AddAppender(&own);
    other.AddAppender(&otherOwn);
    redirected.Threshold = TLogLevel::Info;
    {
        TThreadLogRedirect redirect(logger, {&redirected});
        logger.Debug("below the threshold");
        logger.Info("redirected");
        other.Info("not redirected");
        std::thread([&] { logger.Info("another thread"); }).join();
        std::thread([&, redirects = TThreadLogRedirect::Current()] {
            TInheritedLogRedirects taken(redirects);
            logger.Info("taken on");
        }).join();
        {
            TThreadLogRedirect nested(logger, {&inner, &inherited});
            logger.Info("inner");
        }
        logger.Info("outer again");
    }
    logger.Info("after");
    auto lines = [](const TMemoryLogAppender& log) {
        return std::regex_replace(log.GetText(), std::regex(Stamp + "\t\\[\\w+\\]\t"), "");
    };
    EXPECT_EQ(lines(own), "another thread\r\nafter\r\n");
    EXPECT_EQ(lines(otherOwn), "not redirected\r\n");
    EXPECT_EQ(lines(redirected), "redirected\r\ntaken on\r\nouter again\r\n");
    EXPECT_EQ(lines(inner), "inner\r\n");
    EXPECT_EQ(lines(inherited), "inner\r\n");
}

TEST(LoggerTest, RegistryNamesIgnoreCase) {
    EXPECT_EQ(&TLog::GetLogger("global"), &TLog::GetLogger());
    EXPECT_EQ(&TLog::GetLogger("CMDLINE"), &TLog::GetLogger("cmdline"));
    EXPECT_NE(&TLog::GetLogger("cmdline"), &TLog::GetLogger());
}

TEST(LoggerTest, FileLinesAppendAndNeverTruncate) {
    TTempDir dir;
    std::string name = dir.File("log.txt");
    WriteFileText(name, "kept\r\n");
    AppendLogLine(name, "Start Convert");
    AppendLogLine("", "nowhere");
    TFileLogAppender silent;
    EXPECT_NO_THROW(silent.Append("no file"));
    EXPECT_TRUE(
        std::regex_match(ReadFileText(name), std::regex("kept\r\n\\[" + Stamp + "\\] Start Convert\n")));
    EXPECT_THROW(AppendLogLine(dir.File("missing/log.txt"), "x"), std::exception);
}

// Log files have this platform's line ends, also inside a message of several lines, and no empty
// first line, unless config.ini asks for a Windows reader's form.
TEST_F(LoggerFilesTest, LineEndsFollowTheReader) {
    struct Case {
        const char* config;
        const char* created;  // a new file as CheckFileWritable leaves it
        const char* end;
    } cases[] = {{"", "", "\n"}, {"[Files]\nLogLineEnds=CRLF\n", "\r\n", "\r\n"}};
    for (const Case& c : cases) {
        WriteFileText(ConfigIniFileName(), c.config);
        LoadConfigValues();
        const std::string name = Home.File(std::string("run") + (*c.config ? "-windows" : "") + ".log");
        EXPECT_EQ(CheckFileWritable(name), "");
        EXPECT_EQ(ReadFileText(name), c.created);
        AppendLogLine(name, "From : a\r\nTo : b");
        EXPECT_TRUE(std::regex_match(
            ReadFileText(name),
            std::regex(std::string(c.created) + "\\[" + Stamp + "\\] From : a" + c.end + "To : b" + c.end)))
            << c.config << ReadFileText(name);
    }
}

TEST(LoggerTest, CheckFileWritableKeepsContent) {
    TTempDir dir;
    std::string existing = dir.File("bad.csv");
    WriteFileText(existing, "row 1\r\n");
    EXPECT_EQ(CheckFileWritable(existing), "");
    EXPECT_EQ(ReadFileText(existing), "row 1\r\n");
    EXPECT_NE(CheckFileWritable(dir.File("missing/x.log")), "");
}

TEST(LoggerTest, MemoryLogIsTrimmedOnEvery1001stAppend) {
    const int limit = 2000;
    TMemoryLogAppender memory(limit);
    for (int i = 0; i < 1000; ++i) memory.Append("line " + std::to_string(i));
    EXPECT_GT(memory.GetText().size(), size_t(limit));  // no check yet: may grow past its limit
    memory.Append("line 1000");
    std::string text = memory.GetText();
    EXPECT_EQ(text.size(), size_t(limit));
    EXPECT_EQ(text.substr(0, 6), "......");
    EXPECT_NE(text.find("line 1000\r\n"), std::string::npos);
}

TEST(LoggerTest, MemoryLogLimitCountsCharacters) {
    const int limit = 2000;
    TMemoryLogAppender memory(limit);
    for (int i = 0; i < 1001; ++i) memory.Append("\xC3\xA9t\xC3\xA9 " + std::to_string(i));  // "été"
    std::string text = memory.GetText();
    EXPECT_EQ(Utf8Length(text), size_t(limit));
    EXPECT_TRUE(IsValidUtf8(text));
    EXPECT_EQ(text.substr(0, 6), "......");
}

TEST(LoggerTest, MemoryLogWithoutLimitKeepsEverything) {
    TMemoryLogAppender memory(0);
    for (int i = 0; i < 2002; ++i) memory.Append("x");
    EXPECT_EQ(memory.GetText().size(), 2002 * (23 + 1 + 1 + 2));
}

TEST(LoggerTest, PendingErrorsAreReportedOnce) {
    TMemoryLogAppender pending(1024);
    pending.Threshold = TLogLevel::Error;
    TLog::GetLogger().AddAppender(&pending);
    SetPendingErrorLog(&pending);
    std::vector<std::string> reports;
    SetErrorReportHandler(
        [&](const std::string& message, const std::string&) { reports.push_back(message); });

    TLog::GetLogger().Info("not an error");
    ReportPendingErrors("Convert Has Exception.");
    EXPECT_TRUE(reports.empty());
    TLog::GetLogger().Error("boom");
    EXPECT_TRUE(HasPendingErrors());
    ReportPendingErrors("Convert Has Exception.");
    ReportPendingErrors("Convert Has Exception.");
    EXPECT_EQ(reports, std::vector<std::string>{"Convert Has Exception."});
    EXPECT_FALSE(HasPendingErrors());

    TLog::GetLogger().RemoveAppender(&pending);
    SetPendingErrorLog(nullptr);
    SetErrorReportHandler(nullptr);
}
