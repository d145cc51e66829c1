// The source and destination pages driven from an empty wizard, as a user fills them: each of the
// four kinds is configured through its pages only, run, saved from the run page, and the saved
// session run again by the built program. Wrong input on a page stops "Next" with its message.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <regex>
#include <tuple>

#include <QAbstractItemView>
#include <QDialog>
#include <QStyledItemDelegate>
#include "AccessFixtureCopy.h"
#include "EngineTestSupport.h"
#include "MessageBoxRecorder.h"
#include "QtTestSupport.h"
#include "session/UConvertRowsOptions.h"
#include "session/UConvertSession.h"
#include "ui/wizard/UConvertDlg.h"
#include "ui/wizard/UConvertSessionViewConfiguration.h"
#include "ui/wizard/UConvertWizard.h"
#include "ui/wizard/USessionSaveDlg.h"
#include "ui/wizard/USummaryDlg.h"
#include "ui/wizard/UWizardDlg.h"
#include "ui/wizard/UWizardWindow.h"

namespace {

void Click(QWidget* page, const char* button) {
    auto* target = page->findChild<QAbstractButton*>(button);
    ASSERT_NE(target, nullptr) << button;
    QTest::mouseClick(target, Qt::LeftButton);
}

template <class T>
T* Control(QWidget* page, const char* name) {
    T* control = page->findChild<T*>(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// Picks an entry of a list as a click in its drop-down does.
void Choose(QWidget* page, const char* list, const QString& text) {
    auto* box = Control<QComboBox>(page, list);
    int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box->setCurrentIndex(index);
}

// Types a name into an editable list, key by key; Enter when `finish`.
void Type(QWidget* page, const char* list, const QString& text, bool finish = true) {
    QLineEdit* edit = Control<QComboBox>(page, list)->lineEdit();
    edit->clear();
    QTest::keyClicks(edit, text);
    if (finish) QTest::keyClick(edit, Qt::Key_Return);
}

QStringList Texts(QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
    return texts;
}

QStringList Column(QTableWidget* grid, int column) {
    QStringList texts;
    for (int row = 0; row < grid->rowCount(); ++row)
        texts << (grid->item(row, column) ? grid->item(row, column)->text() : "");
    return texts;
}

void CheckRows(QTableWidget* grid, const QStringList& names) {
    for (int row = 0; row < grid->rowCount(); ++row)
        grid->item(row, 0)->setCheckState(names.contains(grid->item(row, 1)->text()) ? Qt::Checked
                                                                                     : Qt::Unchecked);
}

}  // namespace

class PageWalkTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        TestApplication();
        CopyAccessFixture(AccessFile());
        Access({"create table [Orders] ([ID] long, [Name] text(30))",
                "create table [Orders2] ([ID] long, [Name] text(30))"});
        FillAccessTable("Orders", 25, "o");
        FillAccessTable("Orders2", 5, "p");
        DB2({"create table ORDERS (ID integer not null primary key, NAME varchar(30))",
             "create table ORDERS_ALL (ID integer, NAME varchar(30))",
             "create table KEYED (ID integer not null, CODE varchar(10) not null, NAME varchar(30))",
             "create unique index KEYED_CODE on KEYED (CODE)"});
        LogOn();
    }

    // Starts an empty wizard of the kind and runs `steps` inside its modal loop; whatever page
    // is still open afterwards is closed, so a failed step ends the wizard too.
    std::unique_ptr<TConvertWizard> Walk(const std::string& kind,
                                         const std::function<void(TConvertWizard&)>& steps) {
        std::unique_ptr<TConvertWizard> wizard = NewConvertWizard(kind);
        TConvertWizard* w = wizard.get();
        QTimer::singleShot(0, [w, &steps] {
            steps(*w);
            if (TWizardDlg* page = w->CurrentPage()) page->close();
        });
        wizard->Start();
        return wizard;
    }

    // With MG_WIZARD_SHOTS=<folder>, the page as a PNG there.
    static void Shot(QWidget* page, const std::string& name) {
        if (const char* folder = std::getenv("MG_WIZARD_SHOTS"))
            page->grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
    }

    // "Next" on the summary runs; the run page saves the session into `file`.
    void RunAndSave(TConvertWizard& wizard, const std::string& file) {
        Click(&wizard.SummaryPage(), "btnNext");
        ASSERT_EQ(wizard.CurrentPage(), &wizard.RunPage());
        QTimer::singleShot(0, [file] {
            auto* dialog = qobject_cast<TSessionSaveDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QLineEdit*>("edtSessionFile")->setText(QString::fromStdString(file));
            Click(dialog, "btnOK");
        });
        Click(&wizard.RunPage(), "btnSaveSession");
    }

    // The saved session, run by the program after the tables were emptied, writes the same rows.
    void ExpectProgramWritesTheSame(const std::string& file, const std::vector<std::string>& tables,
                                    const std::string& check) {
        std::vector<std::string> written = DB2Rows(check);
        ASSERT_FALSE(written.empty());
        for (const std::string& table : tables) DB2({"delete from " + table});
        TProgramRun run = Marrowgate({"session=" + file});
        EXPECT_EQ(run.Status, 0) << run.Errors << run.Run.LogText();
        EXPECT_EQ(DB2Rows(check), written);
    }

    std::string CurrentDB2Schema() { return DB2Rows("select CURRENT schema from sysibm.sysdummy1").front(); }

    TMessageBoxRecorder Prompts{false};
};

TEST_F(PageWalkTest, TableToTableFromScratchUpsertsByTheChosenKey) {
    DB2({"insert into ORDERS values (1, 'old')"});
    std::string file = Home.File("walk.uld");
    std::unique_ptr<TConvertWizard> wizard = Walk("TableToTable", [&](TConvertWizard& w) {
        TWizardDlg* source = w.CurrentPage();
        EXPECT_FALSE(
            Control<QComboBox>(source, "cbbSourceSchema")->isVisibleTo(source));  // Access: no schemas
        EXPECT_TRUE(Control<QCheckBox>(source, "chkShowViews")->isVisibleTo(source));
        Choose(source, "cbbSourceTable", "Orders");
        QTableWidget* sample = Control<QTableWidget>(source, "grdData");
        EXPECT_EQ(sample->rowCount(), 10);
        EXPECT_EQ(sample->item(9, 0)->text(), "10");  // numbered rows
        EXPECT_EQ(sample->item(0, 2)->text(), "o1");
        Shot(source, "t2t-source");
        Click(source, "btnNext");
        ASSERT_EQ(w.CurrentPage(), &w.DestPage()) << ::testing::PrintToString(Prompts.Texts());

        TWizardDlg& dest = w.DestPage();
        QComboBox* schemas = Control<QComboBox>(&dest, "cbbDestSchema");
        EXPECT_GT(schemas->count(), 1);  // every schema, not only the current one
        EXPECT_EQ(schemas->currentText().toStdString(), CurrentDB2Schema());
        EXPECT_EQ(Control<QComboBox>(&dest, "cbbDestTable")->currentText(),
                  "ORDERS");  // named like the source
        QTableWidget* fields = Control<QTableWidget>(&dest, "grdFields");
        EXPECT_EQ(Column(fields, 2), (QStringList{"ID", "NAME"}));
        EXPECT_FALSE(Control<QComboBox>(&dest, "cbbUpdateKey")->isVisibleTo(&dest));
        Choose(&dest, "cbbLoadType", "Upsert");
        EXPECT_TRUE(Control<QComboBox>(&dest, "cbbUpdateKey")->isVisibleTo(&dest));
        Choose(&dest, "cbbUpdateKey", "ID");
        Shot(&dest, "t2t-dest");
        Click(&dest, "btnNext");
        ASSERT_EQ(w.CurrentPage(), &w.SummaryPage()) << ::testing::PrintToString(Prompts.Texts());

        QTableWidget* preview = Control<QTableWidget>(&w.SummaryPage(), "grdPreview");
        EXPECT_EQ(preview->horizontalHeaderItem(1)->text(), "ID");
        EXPECT_EQ(preview->horizontalHeaderItem(2)->text(), "NAME");
        EXPECT_EQ(Column(preview, 0).first(), "1");
        EXPECT_EQ(preview->item(0, 2)->text(), "o1");
        Shot(&w.SummaryPage(), "t2t-summary");
        RunAndSave(w, file);
    });
    EXPECT_EQ(DB2Rows("select count(*), min(NAME) from ORDERS where ID = 1"),
              std::vector<std::string>{"1|o1"});
    EXPECT_EQ(DB2Rows("select count(*) from ORDERS"), std::vector<std::string>{"25"});
    ExpectProgramWritesTheSame(file, {"ORDERS"}, "select ID, NAME from ORDERS order by ID");
}

TEST_F(PageWalkTest, QueryToTableFromScratchRunsThePartOfTheRowsShown) {
    std::string file = Home.File("walk.ulq");
    Walk("QueryToTable", [&](TConvertWizard& w) {
        TWizardDlg* source = w.CurrentPage();
        QTest::keyClicks(Control<QPlainTextEdit>(source, "edtSql"), "select [ID], [Name] from [Orders]");
        QTableWidget* sample = Control<QTableWidget>(source, "grdData");
        EXPECT_EQ(sample->rowCount(), 0);  // typing reads nothing
        Click(source, "btnRun");
        EXPECT_EQ(sample->columnCount(), 3);
        EXPECT_EQ(sample->rowCount(), 10);
        EXPECT_EQ(sample->horizontalHeaderItem(2)->text(), "Name");
        Shot(source, "q2t-source");
        Click(source, "btnNext");
        ASSERT_EQ(w.CurrentPage(), &w.DestPage());

        TWizardDlg& dest = w.DestPage();
        EXPECT_EQ(Control<QComboBox>(&dest, "cbbDestTable")->currentText(), "");  // no table "Data"
        Type(&dest, "cbbDestTable", "orders_all");
        EXPECT_EQ(Column(Control<QTableWidget>(&dest, "grdFields"), 2), (QStringList{"ID", "NAME"}));
        Choose(&dest, "cbbLoadType", "Replace");
        Click(&dest, "btnNext");
        ASSERT_EQ(w.CurrentPage(), &w.SummaryPage()) << ::testing::PrintToString(Prompts.Texts());

        TSummaryDlg& summary = w.SummaryPage();
        Choose(&summary, "cbbConvertRows", "Part");
        EXPECT_TRUE(Control<QSpinBox>(&summary, "edtSkipRows")->isVisibleTo(&summary));
        Control<QSpinBox>(&summary, "edtConvertRows")->setValue(5);
        Control<QSpinBox>(&summary, "edtSkipRows")->setValue(2);
        RunAndSave(w, file);
    });
    EXPECT_EQ(DB2Rows("select count(*) from ORDERS_ALL"), std::vector<std::string>{"5"});
    ExpectProgramWritesTheSame(file, {"ORDERS_ALL"}, "select ID, NAME from ORDERS_ALL order by ID");
}

TEST_F(PageWalkTest, SimilarTablesFromScratchGoIntoTheChosenTable) {
    std::string file = Home.File("walk.uls");
    Walk("TableSetToTable", [&](TConvertWizard& w) {
        TWizardDlg* source = w.CurrentPage();
        QTableWidget* tables = Control<QTableWidget>(source, "grdTableList");
        EXPECT_TRUE(Column(tables, 1).contains("Orders2"));
        CheckRows(tables, {"Orders", "Orders2"});
        Shot(source, "n21-source");
        Click(source, "btnNext");
        ASSERT_EQ(w.CurrentPage(), &w.DestPage()) << ::testing::PrintToString(Prompts.Texts());

        TWizardDlg& dest = w.DestPage();
        EXPECT_EQ(Control<QComboBox>(&dest, "cbbDestTable")->currentText(),
                  "ORDERS");  // the first table's namesake
        Choose(&dest, "cbbDestTable", "ORDERS_ALL");
        Choose(&dest, "cbbLoadType", "Append");
        Click(&dest, "btnNext");
        ASSERT_EQ(w.CurrentPage(), &w.SummaryPage()) << ::testing::PrintToString(Prompts.Texts());
        RunAndSave(w, file);
    });
    EXPECT_EQ(DB2Rows("select count(*) from ORDERS_ALL"), std::vector<std::string>{"30"});
    ExpectProgramWritesTheSame(file, {"ORDERS_ALL"}, "select ID, NAME from ORDERS_ALL order by ID, NAME");
}

TEST_F(PageWalkTest, TablesToTablesFromScratchMapsByNameAndCreatesTheRest) {
    std::string file = Home.File("walk.ula");
    Walk("TableSetToTableSet", [&](TConvertWizard& w) {
        TWizardDlg* source = w.CurrentPage();
        CheckRows(Control<QTableWidget>(source, "grdTableList"), {"Orders", "Orders2"});
        Click(source, "btnNext");
        ASSERT_EQ(w.CurrentPage(), &w.DestPage()) << ::testing::PrintToString(Prompts.Texts());

        TWizardDlg& dest = w.DestPage();
        QComboBox* schemas = Control<QComboBox>(&dest, "cbbDestSchema");
        EXPECT_GT(schemas->count(), 1);
        EXPECT_EQ(schemas->currentText().toStdString(), CurrentDB2Schema());
        EXPECT_TRUE(Column(Control<QTableWidget>(&dest, "grdTableList"), 0).contains("ORDERS_ALL"));
        for (QRadioButton* type : dest.findChildren<QRadioButton*>())
            if (type->text() == "Replace") type->setChecked(true);
        Shot(&dest, "n2n-dest");
        Click(&dest, "btnNext");
        TWizardDlg* map = w.CurrentPage();
        ASSERT_EQ(map, w.Pages()[2].get()) << ::testing::PrintToString(Prompts.Texts());
        QTableWidget* items = Control<QTableWidget>(map, "grdTables");
        EXPECT_EQ(Column(items, 2), (QStringList{"ORDERS", "To Be Created"}));
        Shot(map, "n2n-map");
        Click(map, "btnNext");
        ASSERT_EQ(w.CurrentPage(), &w.SummaryPage()) << ::testing::PrintToString(Prompts.Texts());
        RunAndSave(w, file);
    });
    EXPECT_EQ(DB2Rows("select count(*) from ORDERS"), std::vector<std::string>{"25"});
    EXPECT_EQ(DB2Rows("select count(*) from \"Orders2\""), std::vector<std::string>{"5"});
    ExpectProgramWritesTheSame(
        file, {"ORDERS", "\"Orders2\""},
        "select 'a', ID, NAME from ORDERS union all select 'b', ID, NAME from \"Orders2\" "
        "order by 1, 2");
}

// Wrong input on the pages of a loaded session: "Next" keeps the page and shows the page's message.
TEST_F(PageWalkTest, EachWrongInputStopsNextWithItsMessage) {
    struct TCase {
        const char* Name;
        std::vector<std::string> Session;
        int Page;  // the page "Next" is pressed on
        std::function<void(QWidget*)> Spoil;
        std::string Message;
    };
    const std::vector<std::string> table = {"ConvertType=TableToTable", "SourceType=Table", "DestType=Table",
                                            "SourceTable=Orders",       "DestTable=ORDERS", "LoadType=1"};
    const std::vector<std::string> query = {"ConvertType=QueryToTable", "SourceType=Query",
                                            "DestType=Table",           "Sql=select [ID] from [Orders]",
                                            "DestTable=ORDERS",         "LoadType=1"};
    const std::vector<std::string> set = {
        "ConvertType=TableSetToTable", "SourceType=TableSet", "DestType=Table",
        "SelectedItems=Orders",        "DestTable=ORDERS",    "LoadType=1"};
    auto field = [](int row, const char* name) {
        return [row, name](QWidget* page) {
            Control<QTableWidget>(page, "grdFields")->item(row, 2)->setText(name);
        };
    };
    const std::vector<TCase> cases = {
        {"no source table", table, 0,
         [](QWidget* page) { Control<QComboBox>(page, "cbbSourceTable")->setCurrentIndex(-1); },
         "choice or input table name"},
        {"no query", query, 0,
         [](QWidget* page) { Control<QPlainTextEdit>(page, "edtSql")->setPlainText("  \n"); },
         "Please input query."},
        {"no tables chosen", set, 0, [](QWidget* page) { Click(page, "btnSelectNone"); },
         "Please select items."},
        {"no destination table", table, 1, [](QWidget* page) { Type(page, "cbbDestTable", "", false); },
         "select table name"},
        {"no load type", table, 1,
         [](QWidget* page) { Control<QComboBox>(page, "cbbLoadType")->setCurrentIndex(-1); },
         "select load type"},
        {"upsert without a key", table, 1, [](QWidget* page) { Choose(page, "cbbLoadType", "Upsert"); },
         "select update key"},
        {"no field chosen", table, 1, [](QWidget* page) { Click(page, "btnSelectNone"); },
         "please select table fields."},
        {"a column without field", table, 1, field(1, ""), "please config field #2"},
        {"one field twice", table, 1, field(1, "ID"),
         "field #2 should not same as field #1 please change it."},
        {"a key no column goes into", table, 1,
         [](QWidget* page) {
             Choose(page, "cbbLoadType", "Update");
             Choose(page, "cbbUpdateKey", "NAME");
             Control<QTableWidget>(page, "grdFields")->item(1, 0)->setCheckState(Qt::Unchecked);
         },
         "Please check Update Key: NAME"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string file = Session(std::string("case") + (c.Session == query ? ".ulq"
                                                          : c.Session == set ? ".uls"
                                                                             : ".uld"),
                                   c.Session);
        std::unique_ptr<TConvertWizard> wizard = NewConvertWizardForFile(file);
        wizard->OpenFile(file);
        TWizardDlg* page = wizard->Pages()[c.Page].get();
        for (TWizardDlg* shown = wizard->CurrentPage(); shown != page; shown = wizard->CurrentPage())
            Click(shown, "btnBack");
        Prompts.Shown.clear();
        c.Spoil(page);
        Click(page, "btnNext");
        EXPECT_EQ(wizard->CurrentPage(), page);
        EXPECT_EQ(Prompts.Texts(), std::vector<std::string>{c.Message});
    }
}

// A new name is typed into the destination list: nothing is looked up before Enter; a table of
// the list chosen afterwards rebuilds the field map; the update keys put unique columns first.
TEST_F(PageWalkTest, TypingADestinationNameWaitsForEnter) {
    std::string file = Session("t.uld", {"ConvertType=TableToTable", "SourceType=Table", "DestType=Table",
                                         "SourceTable=Orders", "DestTable=ORDERS", "LoadType=1"});
    std::unique_ptr<TConvertWizard> wizard = NewConvertWizardForFile(file);
    wizard->OpenFile(file);
    Click(&wizard->SummaryPage(), "btnBack");
    TWizardDlg& dest = wizard->DestPage();
    Type(&dest, "cbbDestTable", "A new table", false);
    EXPECT_TRUE(Prompts.Shown.empty()) << ::testing::PrintToString(Prompts.Texts());
    QTest::keyClick(Control<QComboBox>(&dest, "cbbDestTable")->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(Prompts.Shown.size(), 1u);  // the database does not know the table: said once
    EXPECT_EQ(Control<QComboBox>(&dest, "cbbDestTable")->findText("A new table"),
              -1);  // the list stays the database's

    Choose(&dest, "cbbDestTable", "KEYED");
    EXPECT_EQ(Texts(Control<QComboBox>(&dest, "cbbUpdateKey")), (QStringList{"CODE", "ID", "NAME"}));
    QTableWidget* fields = Control<QTableWidget>(&dest, "grdFields");
    EXPECT_EQ(Column(fields, 2), (QStringList{"ID", "NAME"}));  // matched by name in the new table
}

// Another destination schema lists its own tables: the table page writes into the table of that
// schema, the schema page re-matches every item against it.
TEST_F(PageWalkTest, AnotherDestinationSchemaBringsItsTables) {
    DB2({"create table OTHER.ORDERS (ID integer, NAME varchar(30))",
         "create table OTHER.STOCK (ID integer)"});
    std::string file = Session("t.uld", {"ConvertType=TableToTable", "SourceType=Table", "DestType=Table",
                                         "SourceTable=Orders", "DestTable=ORDERS", "LoadType=1"});
    std::unique_ptr<TConvertWizard> single = NewConvertWizardForFile(file);
    single->OpenFile(file);
    Click(&single->SummaryPage(), "btnBack");
    TWizardDlg& dest = single->DestPage();
    Choose(&dest, "cbbDestSchema", "OTHER");
    EXPECT_EQ(Texts(Control<QComboBox>(&dest, "cbbDestTable")), (QStringList{"ORDERS", "STOCK"}));
    EXPECT_EQ(Control<QComboBox>(&dest, "cbbDestTable")->currentText(), "ORDERS");
    Click(&dest, "btnNext");
    ASSERT_EQ(single->CurrentPage(), &single->SummaryPage()) << ::testing::PrintToString(Prompts.Texts());
    Click(&single->SummaryPage(), "btnNext");
    EXPECT_EQ(DB2Rows("select count(*) from OTHER.ORDERS"), std::vector<std::string>{"25"});
    EXPECT_EQ(DB2Rows("select count(*) from ORDERS"), std::vector<std::string>{"0"});

    std::string all =
        Session("all.ula", {"ConvertType=TableSetToTableSet", "SourceType=TableSet", "DestType=TableSet",
                            "SelectedItems=Orders", "LoadType=Replace", "TableMaps=-1;Orders;ORDERS"});
    std::unique_ptr<TConvertWizard> batch = NewConvertWizardForFile(all);
    batch->OpenFile(all);
    Click(&batch->SummaryPage(), "btnBack");
    Click(batch->CurrentPage(), "btnBack");
    ASSERT_EQ(batch->CurrentPage(), &batch->DestPage());
    Choose(&batch->DestPage(), "cbbDestSchema", "SYSIBM");
    QTableWidget* items = Control<QTableWidget>(batch->Pages()[2].get(), "grdTables");
    EXPECT_EQ(Column(items, 2), QStringList{"To Be Created"});
    Choose(&batch->DestPage(), "cbbDestSchema", "OTHER");
    EXPECT_EQ(Column(Control<QTableWidget>(&batch->DestPage(), "grdTableList"), 0),
              (QStringList{"ORDERS", "STOCK"}));
    EXPECT_EQ(Column(items, 2), QStringList{"ORDERS"});
}

// "Part" stores its numbers; back on "All" no row count is kept, the skip value stays (unused).
TEST_F(PageWalkTest, RowSelectionStoresPartAndAll) {
    std::string file = Session("t.uld", {"ConvertType=TableToTable", "SourceType=Table", "DestType=Table",
                                         "SourceTable=Orders", "DestTable=ORDERS", "LoadType=1"});
    std::unique_ptr<TConvertWizard> wizard = NewConvertWizardForFile(file);
    wizard->OpenFile(file);
    TSummaryDlg& summary = wizard->SummaryPage();
    EXPECT_FALSE(Control<QSpinBox>(&summary, "edtConvertRows")->isVisibleTo(&summary));
    Choose(&summary, "cbbConvertRows", "Part");
    Control<QSpinBox>(&summary, "edtConvertRows")->setValue(100);
    Control<QSpinBox>(&summary, "edtSkipRows")->setValue(20);
    wizard->ViewConfiguration().SaveAll();
    TConvertRowsSelectOptions& rows = wizard->Session().RowsSelectOptions();
    EXPECT_EQ((std::tuple{rows.LoadRowsType, rows.LoadRows, rows.SkipRows}), (std::tuple{"Part", 100, 20}));
    Choose(&summary, "cbbConvertRows", "All");
    EXPECT_FALSE(Control<QLabel>(&summary, "lblSkipRows")->isVisibleTo(&summary));
    wizard->ViewConfiguration().SaveAll();
    EXPECT_EQ((std::tuple{rows.LoadRowsType, rows.LoadRows, rows.SkipRows}), (std::tuple{"All", 0, 20}));
}

// "Array size" on the summary page of every kind and "Parallel tables" on the schema page of Tables To
// Tables show the session's values and store the ones chosen, which the saved file keeps.
TEST_F(PageWalkTest, LoadOptionsShowAndStoreArraySizeAndParallelTables) {
    std::string file =
        Session("n.ula", {"ConvertType=TableSetToTableSet", "SourceType=TableSet", "DestType=TableSet",
                          "SelectedItems=Orders", "TableMaps=-1;Orders;ORDERS", "LoadType=Append",
                          "ArraySize=250", "Parallel=3"});
    std::unique_ptr<TConvertWizard> wizard = NewConvertWizardForFile(file);
    wizard->OpenFile(file);
    auto* arraySize = Control<QSpinBox>(&wizard->SummaryPage(), "edtArraySize");
    auto* parallel = Control<QSpinBox>(&wizard->DestPage(), "edtParallel");
    ASSERT_TRUE(arraySize && parallel);
    EXPECT_EQ(arraySize->value(), 250);
    EXPECT_EQ(parallel->value(), 3);
    arraySize->setValue(1);
    parallel->setValue(4);
    wizard->ViewConfiguration().SaveAll();
    const std::string saved = Home.File("saved.ula");
    wizard->Session().SaveToFile(saved);
    const std::string text = ReadFileText(saved);
    EXPECT_TRUE(std::regex_search(text, std::regex("\\nArraySize=1\\s"))) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("\\nParallel=4\\s"))) << text;

    std::string single = Session("t.uld", {"ConvertType=TableToTable", "SourceType=Table", "DestType=Table",
                                           "SourceTable=Orders", "DestTable=ORDERS", "LoadType=1"});
    std::unique_ptr<TConvertWizard> table = NewConvertWizardForFile(single);
    table->OpenFile(single);
    EXPECT_EQ(Control<QSpinBox>(&table->SummaryPage(), "edtArraySize")->value(),
              TConvertMiscOptions::DefaultArraySize);
    for (const auto& page : table->Pages()) EXPECT_EQ(page->findChild<QSpinBox*>("edtParallel"), nullptr);
}

// A first table into a database without tables of the user: the page starts in the user's schema,
// "Refresh Tables" brings schemas made meanwhile, and a table "Create New Table" puts into another
// schema is chosen there, with its field map, and loaded.
TEST_F(PageWalkTest, ANewTableIsFoundInTheSchemaItWasCreatedIn) {
    DB2({"drop table ORDERS", "drop table ORDERS_ALL", "drop table KEYED"});
    Walk("TableToTable", [&](TConvertWizard& w) {
        TWizardDlg* source = w.CurrentPage();
        Choose(source, "cbbSourceTable", "Orders");
        Click(source, "btnNext");
        TWizardDlg& dest = w.DestPage();
        ASSERT_EQ(w.CurrentPage(), &dest);
        QComboBox* schemas = Control<QComboBox>(&dest, "cbbDestSchema");
        EXPECT_EQ(schemas->currentText().toStdString(), CurrentDB2Schema());
        EXPECT_EQ(Control<QComboBox>(&dest, "cbbDestTable")->currentText(), "");

        DB2({"create table STOCK.ITEMS (ID integer)"});
        Click(&dest, "btnRefreshTables");
        EXPECT_TRUE(Texts(schemas).contains("STOCK"));
        EXPECT_EQ(schemas->currentText().toStdString(), CurrentDB2Schema());

        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            Choose(dialog, "cbbSchema", "STOCK");
            Click(dialog, "btnOK");
        });
        Click(&dest, "btnNewTable");
        EXPECT_EQ(schemas->currentText(), "STOCK");
        EXPECT_EQ(Control<QComboBox>(&dest, "cbbDestTable")->currentText(), "ORDERS");
        EXPECT_EQ(Column(Control<QTableWidget>(&dest, "grdFields"), 2), (QStringList{"ID", "NAME"}));
        ASSERT_EQ(Prompts.Shown.size(), 1u);  // "Table created." and nothing else
        EXPECT_TRUE(Prompts.Texts()[0].starts_with("Table created.")) << Prompts.Texts()[0];
        Click(&dest, "btnNext");
        ASSERT_EQ(w.CurrentPage(), &w.SummaryPage()) << ::testing::PrintToString(Prompts.Texts());
        Click(&w.SummaryPage(), "btnNext");
    });
    EXPECT_EQ(DB2Rows("select count(*) from STOCK.ORDERS"), std::vector<std::string>{"25"});
}

// The pages show in one window that keeps its size and place; a query edited after going back is
// read again and the field map follows it; the date formats read in full, none like another; the
// summary's button says what it does.
TEST_F(PageWalkTest, OneWindowThroughThePagesAndAnEditedQueryRemapsTheFields) {
    DB2({"create table STAMPED (ID integer, NAME varchar(30), AT timestamp)"});
    Walk("QueryToTable", [&](TConvertWizard& w) {
        TWizardWindow& window = w.Window();
        window.setGeometry(40, 30, 900, 620);
        const QRect placed = window.geometry();
        TWizardDlg* source = w.CurrentPage();
        auto* sql = Control<QPlainTextEdit>(source, "edtSql");
        QTest::keyClicks(sql, "select [ID], [Name] from [Orders]");
        Click(source, "btnRun");
        Click(source, "btnNext");
        TWizardDlg& dest = w.DestPage();
        ASSERT_EQ(w.CurrentPage(), &dest);
        EXPECT_EQ(dest.window(), &window);
        EXPECT_EQ(window.geometry(), placed);
        Type(&dest, "cbbDestTable", "STAMPED");
        QTableWidget* fields = Control<QTableWidget>(&dest, "grdFields");
        EXPECT_EQ(Column(fields, 1), (QStringList{"ID", "Name"}));

        Click(&dest, "btnBack");
        ASSERT_EQ(w.CurrentPage(), source);
        sql->setPlainText("select [Name] from [Orders]");  // typed, not run
        Click(source, "btnNext");
        ASSERT_EQ(w.CurrentPage(), &dest);
        EXPECT_EQ(Column(fields, 1), QStringList{"Name"});
        EXPECT_EQ(Column(fields, 2), QStringList{"NAME"});
        Type(&dest, "cbbDestTable", "STAMPED");  // a query has no namesake to keep the table by

        const int format = 3;
        ASSERT_FALSE(fields->isColumnHidden(format));
        std::unique_ptr<QWidget> editor(fields->itemDelegateForColumn(format)->createEditor(
            fields->viewport(), QStyleOptionViewItem(), fields->model()->index(0, format)));
        auto* formats = qobject_cast<QComboBox*>(editor.get());
        ASSERT_NE(formats, nullptr);
        QStringList texts = Texts(formats);
        EXPECT_EQ(texts.removeDuplicates(), 0);
        int widest = 0;
        for (const QString& text : texts)
            widest = std::max(widest, formats->view()->fontMetrics().horizontalAdvance(text));
        EXPECT_GE(formats->view()->minimumWidth(), widest) << "the list shows each format in full";
        EXPECT_GE(fields->columnWidth(format), widest) << "the cells too";

        Click(&dest, "btnNext");
        ASSERT_EQ(w.CurrentPage(), &w.SummaryPage()) << ::testing::PrintToString(Prompts.Texts());
        EXPECT_EQ(w.SummaryPage().NextButton()->text(), "Run");
        EXPECT_EQ(window.geometry(), placed);
    });
}
