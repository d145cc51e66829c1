// The field map of the destination page: a destination field chosen in the grid brings the date
// format its samples show, and the map saved from the wizard runs from the command line.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "EngineTestSupport.h"
#include "MessageBoxRecorder.h"
#include "QtTestSupport.h"
#include "session/UConvertSession.h"
#include "session/UDestOptions.h"
#include "ui/wizard/UConvertWizard.h"
#include "ui/wizard/UCreateTableDlg.h"
#include "ui/wizard/USummaryDlg.h"
#include "ui/wizard/UWizardDlg.h"

// The Access table keeps its dates as text, and the DB2 table's columns have different names, so
// the map must pair them by position and convert the dates.
class FieldMapPageTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        TestApplication();
        Access({"create table [Dated] ([ID] long, [Seen] text(20))",
                "insert into [Dated] values (1, '2024-03-05')",
                "insert into [Dated] values (2, '2023-12-31')"});
        DB2({"create table DATED (ID integer, SEEN_ON date, NOTE varchar(20))"});
        LogOn();
    }

    // Answers every message box with false and records it, so prompts can be printed when a page
    // does not advance.
    TMessageBoxRecorder Prompts{false};
};

TEST_F(FieldMapPageTest, AChosenDateFieldGetsItsFormatAndTheSavedMapRuns) {
    std::string file = Session("dated.uld", {"ConvertType=TableToTable", "SourceType=Table", "DestType=Table",
                                             "SourceTable=Dated", "DestTable=DATED", "LoadType=1"});
    std::unique_ptr<TConvertWizard> wizard = NewConvertWizardForFile(file);
    wizard->OpenFile(file);
    // The test expects the opened session to land on the summary; Back must lead to the
    // destination page.
    QTest::mouseClick(wizard->SummaryPage().findChild<QPushButton*>("btnBack"), Qt::LeftButton);
    ASSERT_EQ(wizard->CurrentPage(), &wizard->DestPage());
    QTableWidget* fields = wizard->DestPage().findChild<QTableWidget*>("grdFields");
    ASSERT_EQ(fields->rowCount(), 2);
    EXPECT_EQ(fields->item(0, 2)->text(), "ID");
    // The second source column, Seen, pairs with the second destination column by position and not
    // by name.
    EXPECT_EQ(fields->item(1, 2)->text(), "SEEN_ON");  // by position, as the run maps it
    EXPECT_FALSE(fields->isColumnHidden(3));
    EXPECT_TRUE(fields->isColumnHidden(4));

    // NOTE is varchar, so its format cell is cleared; choosing SEEN_ON again fills a format taken
    // from the samples.
    fields->item(1, 2)->setText("NOTE");  // not a date: no format
    EXPECT_EQ(fields->item(1, 3)->text(), "");
    fields->item(1, 2)->setText("SEEN_ON");
    std::string format = fields->item(1, 3)->text().toStdString();
    EXPECT_FALSE(format.empty());

    // Next checks the page and moves to the summary; when it does not move, the recorded prompts
    // are printed with the failure.
    QTest::mouseClick(wizard->DestPage().findChild<QPushButton*>("btnNext"), Qt::LeftButton);
    ASSERT_EQ(wizard->CurrentPage(), &wizard->SummaryPage()) << ::testing::PrintToString(Prompts.Texts());
    auto& dest = dynamic_cast<TTableDestOptions&>(wizard->Session().DestSetOptions().DestOptions());
    ASSERT_EQ(dest.FieldCount(), 2);
    // Field indexes count from 0, so 1 is the second field, the date.
    EXPECT_EQ(dest.FieldName(1), "SEEN_ON");
    EXPECT_EQ(dest.FieldFormat(1), format);
    EXPECT_EQ(dest.FieldNullIf(1), "NULL");

    std::string saved = Home.File("saved.uld");
    wizard->Session().SaveToFile(saved);
    // The saved session is run as the command-line program would run it; its log is printed if the
    // run fails.
    TProgramRun run = Marrowgate({"session=" + saved});
    EXPECT_EQ(run.Status, 0) << run.Errors << run.Run.LogText();
    // The text dates must load into the date column unchanged in value.
    EXPECT_EQ(DB2Rows("select ID, SEEN_ON from DATED order by ID"),
              (std::vector<std::string>{"1|2024-03-05", "2|2023-12-31"}));
}

// A wide table with long names: every page holds all 60 columns; MG_WIZARD_SHOTS=<folder> saves
// the pages as PNGs for a look.
TEST_F(FieldMapPageTest, SixtyColumnsWithLongNames) {
    std::string columns, values;
    for (int i = 1; i <= 60; ++i) {
        std::string name = "Column number " + std::to_string(i) + " with a rather long descriptive name";
        columns += (i > 1 ? ", [" : "[") + name + "] text(30)";
        values += (i > 1 ? ", '" : "'") + std::to_string(i) + " is a long value'";
    }
    Access({"create table [A table whose name is long enough to be cut somewhere] (" + columns + ")",
            "insert into [A table whose name is long enough to be cut somewhere] values (" + values + ")"});
    std::string file =
        Session("wide.uld", {"ConvertType=TableToTable", "SourceType=Table", "DestType=Table",
                             "SourceTable=A table whose name is long enough to be cut somewhere",
                             "DestTable=DATED", "LoadType=1"});
    std::unique_ptr<TConvertWizard> wizard = NewConvertWizardForFile(file);
    wizard->OpenFile(file);
    EXPECT_EQ(wizard->DestPage().findChild<QTableWidget*>("grdFields")->rowCount(), 60);
    // Both grids have 61 columns for 60 fields; in the preview, column i holds source column i, as
    // "3 is a long value" in column 3 shows.
    EXPECT_EQ(wizard->Pages().front()->findChild<QTableWidget*>("grdData")->columnCount(), 61);
    QTableWidget* preview = wizard->SummaryPage().findChild<QTableWidget*>("grdPreview");
    ASSERT_EQ(preview->columnCount(), 61);
    EXPECT_EQ(preview->item(0, 3)->text(), "3 is a long value");
    // DATED has only three columns, so source columns from the fourth on have no destination and
    // are hidden.
    EXPECT_TRUE(preview->isColumnHidden(4));  // no destination field for the 4th column
    if (const char* folder = std::getenv("MG_WIZARD_SHOTS"))
        for (size_t i = 0; i < wizard->Pages().size(); ++i)
            wizard->Pages()[i]->grab().save(QString(folder) + "/wide-" + QString::number(i) + ".png");
}

// The item map's destination is picked from the destination schema's tables or "To Be Created";
// an edited row saves as the command line reads it.
TEST_F(FieldMapPageTest, ItemMapDestinationsAreChosenFromTheSchema) {
    // Created before the wizard opens, so the item map's choices can include it.
    DB2({"create table DATED_COPY (ID integer, SEEN varchar(20))"});
    std::string file =
        Session("all.ula", {"ConvertType=TableSetToTableSet", "SourceType=TableSet", "DestType=TableSet",
                            "SelectedItems=Dated", "LoadType=Replace", "TableMaps=-1;Dated;To Be Created"});
    std::unique_ptr<TConvertWizard> wizard = NewConvertWizardForFile(file);
    wizard->OpenFile(file);
    QTest::mouseClick(wizard->SummaryPage().findChild<QPushButton*>("btnBack"), Qt::LeftButton);
    ASSERT_EQ(wizard->CurrentPage(), wizard->Pages()[2].get());
    QTableWidget* items = wizard->Pages()[2]->findChild<QTableWidget*>("grdTables");
    ASSERT_EQ(items->rowCount(), 1);
    // Builds the column's editor directly, as the grid would when a cell is edited; setModelData
    // below writes the choice back as a commit would.
    QWidget* editor = items->itemDelegateForColumn(2)->createEditor(items, {}, items->model()->index(0, 2));
    auto* box = qobject_cast<QComboBox*>(editor);
    ASSERT_NE(box, nullptr);
    EXPECT_GE(box->findText("To Be Created"), 0);
    EXPECT_GE(box->findText("DATED"), 0);
    box->setCurrentText("DATED_COPY");
    items->itemDelegateForColumn(2)->setModelData(box, items->model(), items->model()->index(0, 2));
    // Created here rather than by the grid, so the test deletes it itself.
    delete editor;
    EXPECT_EQ(items->item(0, 2)->text(), "DATED_COPY");

    QTest::mouseClick(wizard->Pages()[2]->findChild<QPushButton*>("btnNext"), Qt::LeftButton);
    ASSERT_EQ(wizard->CurrentPage(), &wizard->SummaryPage()) << ::testing::PrintToString(Prompts.Texts());
    std::string saved = Home.File("saved.ula");
    wizard->Session().SaveToFile(saved);
    TProgramRun run = Marrowgate({"session=" + saved});
    EXPECT_EQ(run.Status, 0) << run.Errors << run.Run.LogText();
    // Running the saved session must copy both rows of Dated into the chosen existing table.
    EXPECT_EQ(DB2Rows("select count(*) from DATED_COPY"), std::vector<std::string>{"2"});
}

// "New" on the destination page designs the table from the source; the created table is chosen
// and the field map follows it.
TEST_F(FieldMapPageTest, NewTableFromTheDestinationPage) {
    std::string file = Session("new.uld", {"ConvertType=TableToTable", "SourceType=Table", "DestType=Table",
                                           "SourceTable=Dated", "DestTable=DATED", "LoadType=1"});
    std::unique_ptr<TConvertWizard> wizard = NewConvertWizardForFile(file);
    wizard->OpenFile(file);
    QTest::mouseClick(wizard->SummaryPage().findChild<QPushButton*>("btnBack"), Qt::LeftButton);
    TWizardDlg& page = wizard->DestPage();
    QLineEdit* typed = page.findChild<QComboBox*>("cbbDestTable")->lineEdit();
    typed->clear();
    // Typing a table name that does not exist and pressing Return must show one prompt.
    QTest::keyClicks(typed, "Dated copy");  // no such table yet
    QTest::keyClick(typed, Qt::Key_Return);
    EXPECT_EQ(Prompts.Shown.size(), 1u);
    std::vector<std::string> designed;
    // The create-table dialog is modal, so the timer fills it and presses OK from inside its event
    // loop; the click below returns only after the dialog closes.
    QTimer::singleShot(0, [&designed] {
        auto* dialog = qobject_cast<TCreateTableDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->SetTableName("Dated copy");
        designed = dialog->BuildTableInfo().FieldNames;
        designed.push_back(dialog->GetTableName());
        QTest::mouseClick(dialog->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    });
    QTest::mouseClick(page.findChild<QAbstractButton*>("btnNewTable"), Qt::LeftButton);
    // The fields come from the source's ID and Seen columns, and "Dated copy" is cleaned to
    // DATED_COPY.
    EXPECT_EQ(designed, (std::vector<std::string>{"ID", "SEEN", "DATED_COPY"}));
    EXPECT_EQ(page.findChild<QComboBox*>("cbbDestTable")->currentText(), "DATED_COPY");
    QTableWidget* fields = page.findChild<QTableWidget*>("grdFields");
    EXPECT_EQ(fields->item(1, 2)->text(), "SEEN");
    // The new table exists and is empty: designing it from the page creates it without copying any
    // rows.
    EXPECT_EQ(DB2Rows("select count(*) from DATED_COPY"), std::vector<std::string>{"0"});
}
