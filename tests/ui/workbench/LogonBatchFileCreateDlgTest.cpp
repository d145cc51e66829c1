#include <gtest/gtest.h>

#include "QtTestSupport.h"
#include "cmdline/ULogonBatchFileCreator.h"
#include "ui/workbench/ULogonBatchFileCreateDlg.h"

TEST(LogonBatchFileCreateDlgTest, CaptionIsCreateBatchFile) {
    TestApplication();
    TLogonBatchFileCreator creator;
    TLogonBatchFileCreateDlg dialog(creator);
    EXPECT_EQ(dialog.windowTitle(), "Create Batch File");
}
