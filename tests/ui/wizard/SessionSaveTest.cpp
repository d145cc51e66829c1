// The save dialog's file name rules and the run options' log file.
#include <gtest/gtest.h>
#include <QLineEdit>
#include <filesystem>

#include "MessageBoxRecorder.h"
#include "QtTestSupport.h"
#include "TestSupport.h"
#include "platform/os/UFolders.h"
#include "session/UConvertRowsOptions.h"
#include "ui/wizard/UConvertRunOptionControllers.h"
#include "ui/wizard/UMapUIPackages.h"
#include "ui/wizard/USessionManager.h"
#include "ui/wizard/USessionSaveDlg.h"
#include "ui/wizard/USummaryDlg.h"

// Runs each test against a temporary home folder with a fresh save dialog and a recorder that
// catches every message box shown.
class SessionSaveDlgTest : public TTempHomeTest {
  protected:
    void SetUp() override {
        TTempHomeTest::SetUp();
        TestApplication();
        Dialog = std::make_unique<TSessionSaveDlg>();
        // Gives the dialog a summary text, a file filter and "ulq" as the extension to add to bare
        // names.
        Dialog->SetSession("From : a\r\nTo : b", "", "Import From Query Session(*.ulq)|*.ulq", "ulq");
    }
    void TearDown() override {
        Dialog.reset();
        TTempHomeTest::TearDown();
    }
    // Types the name into the file field and runs the same check the dialog's OK runs; on success
    // the completed name is in FileName.
    bool Validate(const std::string& text) {
        Dialog->findChild<QLineEdit*>("edtSessionFile")->setText(QString::fromStdString(text));
        return Dialog->ValidateFileName();
    }

    std::unique_ptr<TSessionSaveDlg> Dialog;
    // Records each message box instead of showing it; the flag is the recorder's answer to
    // questions.
    TMessageBoxRecorder Messages{true};
};

TEST_F(SessionSaveDlgTest, CompletesABareNameIntoTheDocumentsFolder) {
    // A bare name is trimmed, its inner blanks become underscores and ".ulq" is added: " my daily
    // run " becomes "my_daily_run.ulq" in the application's folder under the documents folder.
    ASSERT_TRUE(Validate(" my daily run "));
    std::string expected = GetDocumentsFolder() + "/Marrowgate/my_daily_run.ulq";
    EXPECT_EQ(Dialog->FileName(), expected);
    EXPECT_TRUE(std::filesystem::exists(expected));  // created empty, for the save to fill
    EXPECT_TRUE(Messages.Shown.empty());

    std::string folderName = Home.File("kept name");  // a folder part keeps blanks and extension
    ASSERT_TRUE(Validate(folderName + ".txt"));
    EXPECT_EQ(Dialog->FileName(), folderName + ".txt");
}

TEST_F(SessionSaveDlgTest, RefusesAnEmptyNameAndAFileThatCannotBeCreated) {
    // A name of blanks only counts as empty and is refused with a message.
    EXPECT_FALSE(Validate("   "));
    EXPECT_EQ(Messages.Texts(), std::vector<std::string>{"Please choose/enter Sessoin file."});

    // The folders of this path do not exist, so the file cannot be created and the message carries
    // the system's error text.
    std::string blocked = Home.File("missing/folder/s.ulq");
    EXPECT_FALSE(Validate(blocked));
    ASSERT_EQ(Messages.Shown.size(), 2u);
    EXPECT_EQ(Messages.Texts()[1], "Can not create Session file \"" + blocked +
                                       "\": No such file or directory, please select another file.");
}

TEST(SessionFileNameTest, CompletesNamesAsTheDialogDoes) {
    // The default extension is added only when the name has none; ".ula" stays as given.
    EXPECT_EQ(CompleteSessionFileName("/data/x", "uld"), "/data/x.uld");
    EXPECT_EQ(CompleteSessionFileName("/data/x.ula", "uld"), "/data/x.ula");
}

TEST_F(SessionSaveDlgTest, TheRunOptionsProposeADatedLogFileAndRefuseAnUnwritableOne) {
    TSimpleSummaryDlg page;
    TConvertMiscUIPackage package;
    package.BindControls(&page);
    TConvertMiscOptions options;
    TConvertMiscController controller;
    controller.SetModel(&options);
    // InitUI fills the log field and the model's LogFile with the same proposed file.
    controller.InitUI(&package);
    EXPECT_EQ(package.edtLogFile->text().toStdString(), DefaultRunLogFile());
    EXPECT_EQ(options.LogFile, DefaultRunLogFile());
    // rfind with position 0 matches only at the start, so this checks the proposed log file lies
    // under the application data folder.
    EXPECT_EQ(DefaultRunLogFile().rfind(GetAppDataFolder("Marrowgate"), 0), 0u);
    // The field is read-only; its name changes only through the controller.
    EXPECT_TRUE(package.edtLogFile->isReadOnly());

    std::string blocked = Home.File("missing/run.log");
    package.edtLogFile->setText(QString::fromStdString(blocked));
    // LogFileChanged tries to create the file; on failure it shows the message and empties the
    // field.
    controller.LogFileChanged();
    EXPECT_EQ(Messages.Texts(), std::vector<std::string>{
                                    "Can not create log file \"" + blocked + "\": Cannot open file \"" +
                                    blocked + "\". No such file or directory, please select another file."});
    EXPECT_EQ(package.edtLogFile->text(), "");
}
