// The four wizards driven as a user drives them, offscreen: a real Access file in, the embedded
// DB2 engine out; runs with progress and Stop, sessions saved from the run page, loaded back and
// run again by the built program.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "AccessFixtureCopy.h"
#include "EngineTestSupport.h"
#include "MessageBoxRecorder.h"
#include "QtTestSupport.h"
#include "session/UConvertSession.h"
#include "session/UConvertSessionObjectFactory.h"
#include "session/UDestOptions.h"
#include "ui/wizard/UConvertDlg.h"
#include "ui/wizard/UConvertUIObjectFactory.h"
#include "ui/wizard/UConvertWizard.h"
#include "ui/wizard/UDestControllers.h"
#include "ui/wizard/USessionSaveDlg.h"
#include "ui/wizard/USummaryDlg.h"

namespace {

// Clicks a named button on a page, failing first if the button is missing or disabled, so a test
// cannot click what a user could not.
void Click(QWidget* page, const char* button) {
    auto* target = page->findChild<QAbstractButton*>(button);
    // ASSERT_* returns only from this helper; the calling test carries on after a failure here.
    ASSERT_NE(target, nullptr) << button;
    ASSERT_TRUE(target->isEnabled()) << button;
    // A real mouse click through Qt, so the button's signal handlers run as for a user.
    QTest::mouseClick(target, Qt::LeftButton);
}

// The text the run page wrote to its output box during the run.
std::string Output(TConvertWizard& wizard) {
    return wizard.RunPage().OutputMemo()->toPlainText().toStdString();
}

}  // namespace

// Each test gets a copied source file with two filled tables, a destination with BIG and QUERIED,
// and a logged-on connection.
class WizardRunTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        TestApplication();
        // A fresh copy per test, so rows added here never reach the next test.
        CopyAccessFixture(AccessFile());
        Access({"create table [Big] ([ID] long, [Name] text(30))",
                "create table [Big2] ([ID] long, [Name] text(30))"});
        // Fills Big with 300 rows and Big2 with 20; the names carry the given prefix, so the tests
        // see "b1" and "c1" and, in text order, a maximum of "b99".
        FillAccessTable("Big", 300, "b");
        FillAccessTable("Big2", 20, "c");
        DB2({"create table BIG (ID integer, NAME varchar(30))",
             "create table QUERIED (A varchar(50), E integer)"});
        LogOn();
    }

    // Builds the wizard for the session file's kind and loads the file; the tests find it on the
    // summary page afterwards.
    std::unique_ptr<TConvertWizard> Open(const std::string& file) {
        std::unique_ptr<TConvertWizard> wizard = NewConvertWizardForFile(file);
        wizard->OpenFile(file);
        return wizard;
    }

    // With MG_WIZARD_SHOTS set, every page of the wizard as a PNG in that folder, for a look.
    void Screenshots(TConvertWizard& wizard, const std::string& prefix) {
        // Without the variable no screenshots are taken and nothing is written.
        const char* folder = std::getenv("MG_WIZARD_SHOTS");
        if (!folder) return;
        // One PNG per page, named by prefix and page index.
        for (size_t i = 0; i < wizard.Pages().size(); ++i)
            wizard.Pages()[i]->grab().save(QString::fromStdString(std::string(folder) + "/" + prefix + "-" +
                                                                  std::to_string(i) + ".png"));
    }

    // The run page's "Save Session" with the save dialog answered with `file`.
    void SaveFromRunPage(TConvertWizard& wizard, const std::string& file) {
        // The dialog opened by the click below is modal and blocks inside its own event loop; a
        // zero-delay timer queued first fires inside that loop, finds the dialog, types the name
        // and presses OK.
        QTimer::singleShot(0, [file] {
            auto* dialog = qobject_cast<TSessionSaveDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (const char* folder = std::getenv("MG_WIZARD_SHOTS"))
                dialog->grab().save(QString(folder) + "/save-dialog.png");
            dialog->findChild<QLineEdit*>("edtSessionFile")->setText(QString::fromStdString(file));
            Click(dialog, "btnOK");
        });
        // Returns only after the save dialog closes, so the file exists once this line is done.
        Click(&wizard.RunPage(), "btnSaveSession");
    }

    // Saved from the wizard, the file loads into a session equal to the wizard's and the program
    // runs it with the same outcome.
    void ExpectSavedSessionRunsTheSame(TConvertWizard& wizard, const std::string& file,
                                       const std::string& check, const std::vector<std::string>& rows) {
        // The extension without its dot names the screenshots: ".uld" gives "uld".
        Screenshots(wizard, std::filesystem::path(file).extension().string().substr(1));
        SaveFromRunPage(wizard, file);
        ASSERT_TRUE(std::filesystem::exists(file));
        std::unique_ptr<TConvertSession> loaded = UIFactory::SessionFactory().LoadSession(file);
        // Loading back must give a session equal to the wizard's, so nothing is lost or added by
        // saving.
        EXPECT_TRUE(loaded->Equals(wizard.Session()));
        // A save from the run page clears the session's changed state.
        EXPECT_FALSE(wizard.Session().IsModified());
        // Runs the built program on the saved file, outside this wizard.
        TProgramRun run = Marrowgate({"session=" + file});
        EXPECT_EQ(run.Status, 0) << run.Errors << run.Run.LogText();
        // The program must leave the destination as the wizard's run did.
        EXPECT_EQ(DB2Rows(check), rows);
    }

    // Answers No to every question unless a test sets Answer.
    TMessageBoxRecorder Prompts{false};
};

TEST_F(WizardRunTest, TableToTableOpensOnTheSummaryRunsAndSavesARunnableSession) {
    std::string file = Session("big.uld", {"ConvertType=TableToTable", "SourceType=Table", "DestType=Table",
                                           "SourceTable=Big", "DestTable=BIG", "LoadType=1"});
    std::unique_ptr<TConvertWizard> wizard = Open(file);
    // A session file opens straight on the summary page.
    ASSERT_EQ(wizard->CurrentPage(), &wizard->SummaryPage());
    EXPECT_NE(wizard->SummaryPage().SummaryMemo()->toPlainText().toStdString().find("From : "),
              std::string::npos);

    // Going back to the destination page shows the table and the two field rows read from the
    // session.
    Click(&wizard->SummaryPage(), "btnBack");
    ASSERT_EQ(wizard->CurrentPage(), &wizard->DestPage());
    EXPECT_EQ(wizard->DestPage().findChild<QComboBox*>("cbbDestTable")->currentText(), "BIG");
    EXPECT_EQ(wizard->DestPage().findChild<QTableWidget*>("grdFields")->rowCount(), 2);
    Click(&wizard->DestPage(), "btnNext");
    ASSERT_EQ(wizard->CurrentPage(), &wizard->SummaryPage());

    // Next on the summary starts the run; the click returns only after the run is done.
    Click(&wizard->SummaryPage(), "btnNext");
    EXPECT_EQ(wizard->CurrentPage(), &wizard->RunPage());
    // All 300 rows arrived; "b99" is the largest name in text order.
    EXPECT_EQ(DB2Rows("select count(*), max(NAME) from BIG"), (std::vector<std::string>{"300|b99"}));
    std::string output = Output(*wizard);
    // rfind at position 0 is a starts-with check: the output begins with "Converting...".
    EXPECT_EQ(output.rfind("Converting...", 0), 0u) << output;
    EXPECT_NE(output.find("300 records,    Elapsed: "), std::string::npos) << output;
    EXPECT_EQ(wizard->RunPage().findChild<QProgressBar*>("pbConvert")->value(), 300);
    EXPECT_EQ(wizard->RunPage().findChild<QLabel*>("lblPercent")->text(), "100 %");
    // After the end Close is available and Stop is not.
    EXPECT_TRUE(wizard->RunPage().CloseButton()->isEnabled());
    EXPECT_FALSE(wizard->RunPage().StopButton()->isEnabled());

    // Emptying BIG first means the program's run must write 300 rows itself rather than add to the
    // wizard's.
    DB2({"delete from BIG"});
    ExpectSavedSessionRunsTheSame(*wizard, Home.File("saved.uld"), "select count(*) from BIG", {"300"});
}

TEST_F(WizardRunTest, StopDuringARunEndsItAfterTheCurrentRow) {
    std::string file = Session("stop.uld", {"ConvertType=TableToTable", "SourceType=Table", "DestType=Table",
                                            "SourceTable=Big", "DestTable=BIG", "LoadType=0"});
    std::unique_ptr<TConvertWizard> wizard = Open(file);
    QProgressBar* bar = wizard->RunPage().findChild<QProgressBar*>("pbConvert");
    std::vector<int> seen;
    bool closeEnabledAtOnce = false;
    // A zero-interval timer fires on each pass of the event loop, and the run keeps that loop
    // turning, so this samples the bar while the rows are written.
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        // Samples are taken only while the run page reports a run in progress.
        if (!wizard->RunPage().Running()) return;
        seen.push_back(bar->value());
        // Stop is pressed once 150 rows are shown; once Stop is disabled the guard keeps it from
        // being pressed again.
        if (bar->value() < 150 || !wizard->RunPage().StopButton()->isEnabled()) return;
        Click(&wizard->RunPage(), "btnStop");
        // Read straight after the Stop click, so it shows whether Close is enabled without waiting
        // for the run to end.
        closeEnabledAtOnce = wizard->RunPage().CloseButton()->isEnabled();
    });
    watcher.start(0);
    Click(&wizard->SummaryPage(), "btnNext");
    // The click above returns once the run ends, so the watcher is stopped before its captured
    // locals go out of scope.
    watcher.stop();

    ASSERT_FALSE(seen.empty());
    // The first and last samples differ, so the bar was redrawn during the run, not only at its
    // end.
    EXPECT_GT(seen.back(), seen.front());  // the bar moved during the run
    EXPECT_TRUE(closeEnabledAtOnce);
    // Between 150 and 300 rows: at least those shown before Stop, but not the whole table.
    int written = std::stoi(DB2Rows("select count(*) from BIG").front());
    EXPECT_GE(written, 150);
    EXPECT_LT(written, 300);
    EXPECT_NE(Output(*wizard).find("\nStopped\n"), std::string::npos) << Output(*wizard);
}

// A stopped item is not done: the overall bar stays short of the end, and no window title keeps a
// trace of the stop.
TEST_F(WizardRunTest, StopInASetRunLeavesTheOverallBarShortAndTheTitlesAlone) {
    std::string file =
        Session("two.uls", {"ConvertType=TableSetToTable", "SourceType=TableSet", "DestType=Table",
                            "SelectedItems=Big,Big2", "DestTable=BIG", "LoadType=0"});
    std::unique_ptr<TConvertWizard> wizard = Open(file);
    // A known display name, so the last check can show the stop left it unchanged.
    QApplication::setApplicationDisplayName("Marrowgate");
    QProgressBar* rows = wizard->RunPage().findChild<QProgressBar*>("pbConvert");
    bool stopped = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        // Pressed once, in the first item, as soon as 150 of Big's 300 rows are shown.
        if (stopped || !wizard->RunPage().Running() || rows->value() < 150) return;
        Click(&wizard->RunPage(), "btnStop");
        stopped = true;
    });
    watcher.start(0);
    Click(&wizard->SummaryPage(), "btnNext");
    watcher.stop();

    ASSERT_TRUE(stopped);
    // The stopped item is not counted, so the batch bar shows none of the two items done.
    EXPECT_EQ(wizard->RunPage().findChild<QProgressBar*>("pbBatch")->value(), 0);
    EXPECT_NE(wizard->RunPage().findChild<QLabel*>("lblBatchPercent")->text(), "100 %");
    EXPECT_EQ(QApplication::applicationDisplayName(), "Marrowgate");
}

// The query in the session file writes its line break as "{<br>}"; the query box shows it as a
// real newline.
TEST_F(WizardRunTest, QueryToTableRunsTheQueryOfTheFixture) {
    std::string file =
        Session("q.ulq", {"ConvertType=QueryToTable", "SourceType=Query", "DestType=Table",
                          "Sql=select [A], [E]{<br>}from [Table1]", "DestTable=QUERIED", "LoadType=1"});
    std::unique_ptr<TConvertWizard> wizard = Open(file);
    // Two steps back reach the first page, the query page.
    Click(&wizard->SummaryPage(), "btnBack");
    Click(&wizard->DestPage(), "btnBack");
    ASSERT_EQ(wizard->CurrentPage(), wizard->Pages().front().get());
    EXPECT_EQ(wizard->CurrentPage()->findChild<QPlainTextEdit*>("edtSql")->toPlainText(),
              "select [A], [E]\nfrom [Table1]");
    // The query's preview grid shows its two rows.
    EXPECT_EQ(wizard->CurrentPage()->findChild<QTableWidget*>("grdData")->rowCount(), 2);
    // Forward through destination and summary starts the run, after which QUERIED holds the
    // query's rows.
    Click(wizard->CurrentPage(), "btnNext");
    Click(&wizard->DestPage(), "btnNext");
    Click(&wizard->SummaryPage(), "btnNext");
    // The rows the wizard wrote become what the program's run must reproduce.
    std::vector<std::string> expected = DB2Rows("select A, E from QUERIED order by A");
    ASSERT_EQ(expected.size(), 2u) << Output(*wizard);

    DB2({"delete from QUERIED"});
    ExpectSavedSessionRunsTheSame(*wizard, Home.File("saved.ulq"), "select A, E from QUERIED order by A",
                                  expected);
}

TEST_F(WizardRunTest, SimilarTablesGoIntoOneTableWithTheBatchProgress) {
    std::string file =
        Session("two.uls", {"ConvertType=TableSetToTable", "SourceType=TableSet", "DestType=Table",
                            "SelectedItems=Big,Big2", "DestTable=BIG", "LoadType=1"});
    std::unique_ptr<TConvertWizard> wizard = Open(file);
    // Both source tables go into one destination table, so the session shares one writer.
    EXPECT_TRUE(wizard->Session().DestSetOptions().DestOptions().ShareWriter);
    Click(&wizard->SummaryPage(), "btnNext");
    // 300 rows from Big plus 20 from Big2 make 320.
    EXPECT_EQ(DB2Rows("select count(*) from BIG"), std::vector<std::string>{"320"}) << Output(*wizard);
    // Both items finished, so the batch bar stands at 2.
    EXPECT_EQ(wizard->RunPage().findChild<QProgressBar*>("pbBatch")->value(), 2);
    EXPECT_NE(wizard->RunPage().findChild<QLabel*>("lblBatchMessage")->text().indexOf("Total Records: 320"),
              -1);

    ExpectSavedSessionRunsTheSame(*wizard, Home.File("saved.uls"), "select count(*) from BIG", {"320"});
}

TEST_F(WizardRunTest, TablesToTablesCreatesTablesAndShowsTheirNames) {
    std::string file =
        Session("all.ula", {"ConvertType=TableSetToTableSet", "SourceType=TableSet", "DestType=TableSet",
                            "SelectedItems=Big,Table1", "LoadType=Replace",
                            "TableMaps=-1;Big;BIG|-1;Table1;To Be Created"});
    std::unique_ptr<TConvertWizard> wizard = Open(file);
    // A set-to-set wizard has a map page, five pages in all.
    ASSERT_EQ(wizard->Pages().size(), 5u);
    QListWidget* steps = wizard->RunPage().StepList();
    QStringList names;
    for (int i = 0; i < steps->count(); ++i) names << steps->item(i)->text();
    EXPECT_EQ(names, (QStringList{"Open Source", "Target", "Map", "Summary", "Convert"}));
    // With several tables the view button opens the last one, so its text reads "View Last".
    EXPECT_EQ(wizard->RunPage().ViewButton()->text(), "View Last");

    Click(&wizard->SummaryPage(), "btnNext");
    EXPECT_EQ(DB2Rows("select count(*) from BIG"), std::vector<std::string>{"300"}) << Output(*wizard);
    // The created table keeps its source name and case, so it must be quoted in the query.
    EXPECT_EQ(DB2Rows("select count(*) from \"Table1\""), std::vector<std::string>{"2"}) << Output(*wizard);
    QTableWidget* items = wizard->Pages()[2]->findChild<QTableWidget*>("grdTables");
    // After the run the map page's destination cell shows the created table's name in place of "To
    // Be Created".
    EXPECT_EQ(items->item(1, 2)->text(), "Table1");

    ExpectSavedSessionRunsTheSame(*wizard, Home.File("saved.ula"), "select count(*) from \"Table1\"", {"2"});
}

// "View" after a run, "View Last" after a run of several tables, and the destination page's "Data"
// and "Count" open their statement on the destination in the query window the window mode sets.
TEST_F(WizardRunTest, ViewAndTheDestinationTableButtonsOpenTheQueryWindow) {
    std::vector<std::string> opened;
    // The handler takes the place of the query window and records each statement it would open.
    SetQueryWindowHandler([&](TDBObjectFactory& factory, const std::string& sql) {
        // Each statement must be opened on the destination's connection.
        EXPECT_EQ(&factory, &DestFactory());
        opened.push_back(sql);
    });
    std::unique_ptr<TConvertWizard> single =
        Open(Session("big.uld", {"ConvertType=TableToTable", "SourceType=Table", "DestType=Table",
                                 "SourceTable=Big", "DestTable=BIG", "DestSchema=ALICE", "LoadType=1"}));
    Click(&single->SummaryPage(), "btnBack");
    // "Data" opens a select of all rows and "Count" a count of the destination table.
    Click(&single->DestPage(), "btnShowTableData");
    Click(&single->DestPage(), "btnShowTableCount");
    Click(&single->DestPage(), "btnNext");
    Click(&single->SummaryPage(), "btnNext");
    Click(&single->RunPage(), "btnView");
    std::unique_ptr<TConvertWizard> several =
        Open(Session("all.ula", {"ConvertType=TableSetToTableSet", "SourceType=TableSet", "DestType=TableSet",
                                 "SelectedItems=Big,Big2", "LoadType=Replace",
                                 "TableMaps=-1;Big;BIG|-1;Big2;To Be Created"}));
    Click(&several->SummaryPage(), "btnNext");
    // "View Last" opens the second item, Big2, created under its source name.
    Click(&several->RunPage(), "btnView");
    // Removes the handler before `opened` goes out of scope, so no later call reaches it.
    SetQueryWindowHandler(nullptr);
    // Four statements in click order: Data, Count, the single run's View, then the set run's View
    // Last.
    EXPECT_EQ(opened, (std::vector<std::string>{
                          "select * from \"ALICE\".\"BIG\"", "select count(1) from \"ALICE\".\"BIG\"",
                          "select * from \"ALICE\".\"BIG\"", "select * from \"ALICE\".\"Big2\""}));
}

TEST_F(WizardRunTest, AnInvalidFieldMapKeepsTheDestinationPage) {
    std::unique_ptr<TConvertWizard> wizard =
        Open(Session("big.uld", {"ConvertType=TableToTable", "SourceType=Table", "DestType=Table",
                                 "SourceTable=Big", "DestTable=BIG", "LoadType=1"}));
    Click(&wizard->SummaryPage(), "btnBack");
    // A marker text: if the summary were rebuilt, it would be gone.
    wizard->SummaryPage().SummaryMemo()->setPlainText("before");
    // With no field selected the map is invalid, so Next must keep the page and say why.
    Click(&wizard->DestPage(), "btnSelectNone");
    Click(&wizard->DestPage(), "btnNext");
    EXPECT_EQ(wizard->CurrentPage(), &wizard->DestPage());
    EXPECT_EQ(Prompts.Texts(), std::vector<std::string>{"please select table fields."});
    EXPECT_EQ(wizard->SummaryPage().SummaryMemo()->toPlainText(), "before");
}

TEST_F(WizardRunTest, ClosingAChangedSessionAsksAndNoClosesWithoutSaving) {
    std::string file = Session("big.uld", {"ConvertType=TableToTable", "SourceType=Table", "DestType=Table",
                                           "SourceTable=Big", "DestTable=BIG", "LoadType=1"});
    // Kept to prove the file is unchanged after the No answer.
    std::string before = ReadFileText(file);
    std::unique_ptr<TConvertWizard> wizard = Open(file);
    Click(&wizard->SummaryPage(), "btnBack");
    // Changing the load type marks the session changed, so Close will ask to save it.
    wizard->DestPage().findChild<QComboBox*>("cbbLoadType")->setCurrentText("Append");
    Click(&wizard->DestPage(), "btnNext");
    Click(&wizard->SummaryPage(), "btnNext");

    // No: close without saving.
    Prompts.Answer = false;
    Click(&wizard->RunPage(), "btnClose");
    // The question names the session file after a line break.
    EXPECT_EQ(Prompts.Texts(), std::vector<std::string>{"Save changed session now?\r\n" + file});
    EXPECT_EQ(Prompts.Shown[0].Buttons, TMessageButtons::YesNo);
    EXPECT_EQ(wizard->CurrentPage(), nullptr);  // every page closed
    EXPECT_EQ(ReadFileText(file), before);
}

TEST_F(WizardRunTest, ClosingWithASaveThatFailsSaysSoAndCloses) {
    std::string file = Session("big.uld", {"ConvertType=TableToTable", "SourceType=Table", "DestType=Table",
                                           "SourceTable=Big", "DestTable=BIG", "LoadType=1"});
    std::unique_ptr<TConvertWizard> wizard = Open(file);
    Click(&wizard->SummaryPage(), "btnBack");
    wizard->DestPage().findChild<QComboBox*>("cbbLoadType")->setCurrentText("Append");
    Click(&wizard->DestPage(), "btnNext");
    Click(&wizard->SummaryPage(), "btnNext");

    Prompts.Answer = true;
    std::string unwritable = Home.File("folder.uld");  // the dialog takes it, saving cannot
    // A folder with the file's name passes the dialog's check because the name exists, but writing
    // to it fails.
    std::filesystem::create_directory(unwritable);
    // Answers the save dialog that opens after Yes, inside that dialog's own event loop.
    QTimer::singleShot(0, [unwritable] {
        auto* dialog = qobject_cast<TSessionSaveDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>("edtSessionFile")->setText(QString::fromStdString(unwritable));
        Click(dialog, "btnOK");
    });
    Click(&wizard->RunPage(), "btnClose");
    // First the save question, then the error from the failed save.
    ASSERT_EQ(Prompts.Shown.size(), 2u) << Prompts.Last();
    EXPECT_EQ(Prompts.Shown[1].Kind, TMessageKind::Error);
    EXPECT_EQ(Prompts.Texts()[1],
              "The session was not saved: Cannot read file \"" + unwritable + "\": Is a directory");
    // The failed save still closes every page.
    EXPECT_EQ(wizard->CurrentPage(), nullptr);
}

TEST_F(WizardRunTest, ANewWizardStartsOnItsSourcePageAndCancelClosesIt) {
    std::unique_ptr<TConvertWizard> wizard = NewConvertWizard("QueryToTable");
    // Start blocks until the pages close, so the steps are queued first and run inside its event
    // loop.
    QTimer::singleShot(0, [&] {
        TWizardDlg* first = wizard->CurrentPage();
        ASSERT_EQ(first, wizard->Pages().front().get());
        // The first page has no Back button to show.
        EXPECT_FALSE(first->BackButton()->isVisible());
        EXPECT_EQ(first->windowTitle(), "Source");
        Click(first, "btnNext");  // no query yet
        EXPECT_EQ(wizard->CurrentPage(), first);
        Click(first, "btnCancel");
    });
    wizard->Start();  // returns once the pages are closed
    // Next with an empty query was refused with this message.
    EXPECT_EQ(Prompts.Texts(), std::vector<std::string>{"Please input query."});
    EXPECT_EQ(wizard->CurrentPage(), nullptr);
}

TEST_F(WizardRunTest, ChoosingAnotherSourceTableRefreshesTheLaterPages) {
    std::unique_ptr<TConvertWizard> wizard =
        Open(Session("big.uld", {"ConvertType=TableToTable", "SourceType=Table", "DestType=Table",
                                 "SourceTable=Big2", "DestTable=BIG", "LoadType=1"}));
    // The first page is the source page.
    TWizardDlg* source = wizard->Pages().front().get();
    QTableWidget* fields = wizard->DestPage().findChild<QTableWidget*>("grdFields");
    QTableWidget* preview = wizard->SummaryPage().findChild<QTableWidget*>("grdPreview");
    // The preview shows 10 of Big2's 20 rows.
    ASSERT_EQ(preview->rowCount(), 10);
    EXPECT_EQ(preview->item(0, 2)->text(), "c1");

    // Changing the source table updates the data grid, field map and preview without pressing
    // Next.
    source->findChild<QComboBox*>("cbbSourceTable")->setCurrentText("Big");
    EXPECT_EQ(source->findChild<QTableWidget*>("grdData")->item(0, 2)->text(), "b1");
    EXPECT_EQ(fields->rowCount(), 2);
    EXPECT_EQ(fields->item(1, 2)->text(), "NAME");  // matched by name again
    EXPECT_EQ(preview->item(0, 2)->text(), "b1");

    source->findChild<QComboBox*>("cbbSourceTable")->setCurrentText("Table1");
    // Table1 has 9 fields, so the field grid shows 9 rows.
    EXPECT_EQ(fields->rowCount(), 9);
    EXPECT_EQ(wizard->DestPage().findChild<QComboBox*>("cbbDestTable")->currentText(), "");  // no namesake
}

TEST_F(WizardRunTest, StartWithFileShowsTheSummaryUntilTheWizardCloses) {
    std::string file = Session("q.ulq", {"ConvertType=QueryToTable", "SourceType=Query", "DestType=Table",
                                         "Sql=select [A] from [Table1]", "DestTable=QUERIED", "LoadType=1"});
    std::unique_ptr<TConvertWizard> wizard = NewConvertWizardForFile(file);
    bool summaryShown = false;
    QTimer::singleShot(0, [&] {
        // Read inside the modal loop StartWithFile runs, while the summary is still open.
        summaryShown = wizard->CurrentPage() == &wizard->SummaryPage();
        Click(&wizard->SummaryPage(), "btnCancel");
    });
    wizard->StartWithFile(file);
    EXPECT_TRUE(summaryShown);
    EXPECT_EQ(wizard->CurrentPage(), nullptr);
    // The wizard's session keeps the file it was started with.
    EXPECT_EQ(wizard->Session().FileName(), file);
}

TEST_F(WizardRunTest, ANewTablesToTablesSessionIsChosenMappedAndRun) {
    std::unique_ptr<TConvertWizard> wizard = NewConvertWizard("TableSetToTableSet");
    std::string output;
    QTimer::singleShot(0, [&] {
        TWizardDlg* source = wizard->CurrentPage();
        // Column 1 holds the table names and column 0 their check boxes; Big2 and Table1 are
        // ticked.
        QTableWidget* tables = source->findChild<QTableWidget*>("grdTableList");
        for (int row = 0; row < tables->rowCount(); ++row)
            if (tables->item(row, 1)->text() == "Big2" || tables->item(row, 1)->text() == "Table1")
                tables->item(row, 0)->setCheckState(Qt::Checked);
        Click(source, "btnNext");
        // On failure the first recorded message says why Next was refused.
        ASSERT_EQ(wizard->CurrentPage(), &wizard->DestPage())
            << (Prompts.Shown.empty() ? "" : Prompts.Texts().front());
        Click(&wizard->DestPage(), "btnNext");
        TWizardDlg* map = wizard->CurrentPage();
        // The map page comes third, after source and destination.
        ASSERT_EQ(map, wizard->Pages()[2].get());
        QTableWidget* items = map->findChild<QTableWidget*>("grdTables");
        ASSERT_EQ(items->rowCount(), 2);
        // A new mapping proposes creating a table for each source.
        EXPECT_EQ(items->item(0, 2)->text(), "To Be Created");
        Click(map, "btnNext");
        Click(&wizard->SummaryPage(), "btnNext");
        output = Output(*wizard);
        Click(&wizard->RunPage(), "btnClose");  // a new session: asks, No closes
    });
    wizard->Start();
    // Both tables were converted.
    EXPECT_NE(output.find("Succeeded 2 tables"), std::string::npos) << output;
    // Big2 was created under its own name with its 20 rows.
    EXPECT_EQ(DB2Rows("select count(*) from \"Big2\""), std::vector<std::string>{"20"}) << output;
    // Only the save question at Close was shown; the run raised no message.
    EXPECT_EQ(Prompts.Shown.size(), 1u);
    EXPECT_EQ(wizard->CurrentPage(), nullptr);
}
