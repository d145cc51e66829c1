#include <gtest/gtest.h>

#include <cstdlib>

#include "FakeCrontab.h"
#include "TestSupport.h"
#include "cmdline/UCrontabCommand.h"

TEST(CrontabCommandTest, ReadsAndInstallsTheTextUnchanged) {
    TFakeCrontab fake;
    TCrontabCommand crontab;
    EXPECT_EQ(crontab.Read(), "");  // "no crontab for ..." is an empty crontab

    // Bytes a line-based rewrite would lose: CR, tabs, no final line end, non-ASCII.
    const std::string text = "MAILTO=\"\"\r\n*/5 *\t* * * /bin/true  # Grüße %\n\n0 0 * * * /bin/false";
    crontab.Write(text);
    EXPECT_EQ(fake.Text(), text);
    EXPECT_EQ(crontab.Read(), text);
}

TEST(CrontabCommandTest, ReportsCrontabsComplaints) {
    TFakeCrontab fake;
    fake.SetText("0 0 * * * /bin/true\n");
    TCrontabCommand crontab;
    std::string error = ErrorOf([&] { crontab.Write("bad line\n"); });
    EXPECT_NE(error.find("Cannot install the crontab: \""), std::string::npos) << error;
    EXPECT_NE(error.find("bad minute"), std::string::npos) << error;
    EXPECT_EQ(fake.Text(), "0 0 * * * /bin/true\n");

    // A crontab that fails on reading, for another reason than having none.
    WriteFileText(fake.Script(), "#!/bin/sh\necho 'crontab: your UID is not allowed' >&2\nexit 1\n");
    EXPECT_EQ(ErrorOf([&] { crontab.Read(); }), "Cannot read the crontab: crontab: your UID is not allowed");
}

TEST(CrontabCommandTest, SaysSoWhenCrontabIsMissing) {
    ::setenv("MARROWGATE_CRONTAB", "marrowgate-no-such-crontab", 1);
    TCrontabCommand crontab;
    ::unsetenv("MARROWGATE_CRONTAB");
    const std::string expected =
        "The crontab command \"marrowgate-no-such-crontab\" was not found. Install cron to schedule tasks.";
    EXPECT_EQ(ErrorOf([&] { crontab.Read(); }), expected);
    EXPECT_EQ(ErrorOf([&] { crontab.Write(""); }), expected);
}
