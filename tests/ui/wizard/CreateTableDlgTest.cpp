// The create-table dialog on the embedded DB2 engine: filled from an Access table as the
// destination page's "New" fills it, checked row by row, and created as its preview shows.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <filesystem>

#include "AccessFixtureCopy.h"
#include "EngineTestSupport.h"
#include "MessageBoxRecorder.h"
#include "QtTestSupport.h"
#include "base/UAppObjects.h"
#include "db/UDBObjectFactory.h"
#include "schema/UTableCreator.h"
#include "session/USourceOptions.h"
#include "ui/wizard/UCreateTableDlg.h"
#include "ui/wizard/UDestTableCreator.h"

namespace {

// Grids are found by object name on every call; findChild returns null if no child has that name.
QTableWidget* Columns(TCreateTableDlg& dialog) {
    return dialog.findChild<QTableWidget*>("grdColumns");
}

QTableWidget* Indexes(TCreateTableDlg& dialog) {
    return dialog.findChild<QTableWidget*>("grdIndexes");
}

// Reads the name cell of each row, top to bottom.
std::vector<std::string> Names(TCreateTableDlg& dialog) {
    std::vector<std::string> names;
    for (int row = 0; row < Columns(dialog)->rowCount(); ++row)
        names.push_back(Columns(dialog)->item(row, TCreateTableDlg::colName)->text().toStdString());
    return names;
}

void SetCheck(QTableWidget* grid, int row, int column, bool checked) {
    grid->item(row, column)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

bool IsChecked(QTableWidget* grid, int row, int column) {
    return grid->item(row, column)->checkState() == Qt::Checked;
}

// The type cell is a QComboBox cell widget, so setting its text chooses the type the way a user
// would.
void SetType(QTableWidget* grid, int row, const char* type) {
    qobject_cast<QComboBox*>(grid->cellWidget(row, TCreateTableDlg::colType))->setCurrentText(type);
}

}  // namespace

// Each test copies the Access fixture and adds an Orders table with "A B" and "a_b", whose cleaned
// names clash, then logs on to the engine.
class CreateTableDlgTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        TestApplication();
        CopyAccessFixture(AccessFile());
        Access(
            {"create table [Orders] ([ID] counter primary key, [Order Date] datetime, [A B] text(20), "
             "[a_b] text(20), [Note] memo)"});
        LogOn();
    }

    // The dialog as "New" fills it for an Access table.
    TCreateTableDlg& FromAccessTable(const std::string& destName = "NEW_ORDERS",
                                     const std::string& table = "Orders") {
        // Kept as members so they outlive the returned dialog reference; each call replaces both,
        // which lets ValidationMessages start every case from a freshly filled dialog.
        Source = std::make_unique<TTableSourceOptions>();
        Source->SetTable(table);
        Creator = std::make_unique<TDestTableCreator>(*AppObjects().SourceFactory, DestFactory());
        Creator->SetSourceOptions(Source.get());
        Creator->SetTableName(destName);
        return Creator->Prepare();
    }

    // Answers every message box with true and records it, so no real box blocks a test.
    TMessageBoxRecorder Prompts{true};
    std::unique_ptr<TTableSourceOptions> Source;
    std::unique_ptr<TDestTableCreator> Creator;
};

TEST_F(CreateTableDlgTest, FilledFromAnAccessTableWithCleanUniqueNames) {
    TCreateTableDlg& dialog = FromAccessTable();
    // "Order Date" becomes ORDER_DATE. "A B" and "a_b" both clean to A_B, so the later one gets
    // the suffix _1. Only the counter ID column starts as the primary key.
    EXPECT_EQ(Names(dialog), (std::vector<std::string>{"ID", "ORDER_DATE", "A_B", "A_B_1", "NOTE"}));
    EXPECT_EQ(dialog.GetTableName(), "NEW_ORDERS");
    EXPECT_EQ(dialog.GetSchema(), DestFactory().GetDictionary().GetCurrentSchema());
    EXPECT_TRUE(IsChecked(Columns(dialog), 0, TCreateTableDlg::colPrimaryKey));
    EXPECT_FALSE(IsChecked(Columns(dialog), 1, TCreateTableDlg::colPrimaryKey));
}

TEST_F(CreateTableDlgTest, CreatesTheTableItsPreviewShows) {
    TCreateTableDlg& dialog = FromAccessTable();
    const char* shots = std::getenv("MG_WIZARD_SHOTS");
    // Screenshots are taken only when MG_WIZARD_SHOTS names a folder to save them in.
    if (shots) dialog.grab().save(QString(shots) + "/create-table-form.png");
    dialog.ViewSql();
    if (shots) dialog.grab().save(QString(shots) + "/create-table-sql.png");
    // The preview is read while the SQL view shows; OK is pressed only after switching back to the
    // form.
    std::string preview = dialog.findChild<QPlainTextEdit*>("edtSql")->toPlainText().toStdString();
    EXPECT_NE(preview.find("NEW_ORDERS"), std::string::npos) << preview;
    dialog.ViewForm();
    QTest::mouseClick(dialog.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    // Creating must show exactly one prompt, and its details must hold the statement, checked here
    // by the preview's first line.
    ASSERT_EQ(Prompts.Shown.size(), 1u);
    EXPECT_EQ(Prompts.Texts()[0], "Table created.");
    std::string details = Prompts.Shown[0].Details.toStdString();
    EXPECT_NE(details.find(preview.substr(0, preview.find('\n'))), std::string::npos) << details;
    EXPECT_TRUE(dialog.Created());
    EXPECT_EQ(Creator->GetCreatedTableName(), "NEW_ORDERS");
    // An insert that names the cleaned columns proves the table was created with those names.
    DB2({"insert into NEW_ORDERS (ID, A_B, A_B_1) values (1, 'x', 'y')"});
    EXPECT_EQ(DB2Rows("select ID, A_B, A_B_1 from NEW_ORDERS"), std::vector<std::string>{"1|x|y"});
}

// A wide table's statement would make the box taller than the screen: the box stays small and its
// details hold the whole statement, wrapped.
TEST_F(CreateTableDlgTest, ConfirmationOfAWideTableFitsTheScreen) {
    std::string columns = "[ID] counter primary key";
    // Sixty extra columns make the CREATE statement far longer than a screen is tall.
    for (int n = 1; n <= 60; ++n) columns += ", [Measurement Column " + std::to_string(n) + "] double";
    Access({"create table [Wide] (" + columns + ")"});
    TCreateTableDlg& dialog = FromAccessTable("WIDE", "Wide");
    // Clearing the handler lets the real Qt box appear, so its size can be measured; the
    // recorder's handler is put back after CreateAndClose.
    TMessageBoxHandler recorder = SetMessageBoxHandler({});
    QSize box, screen;
    QString details;
    QTextEdit::LineWrapMode wrap = QTextEdit::NoWrap;
    QTimer::singleShot(0, [&] {
        auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // With no modal box the lambda leaves box invalid, and the ASSERT below then reports the
        // missing box.
        if (!shown) return;
        box = shown->frameGeometry().size();
        screen = shown->screen()->availableGeometry().size();
        details = shown->detailedText();
        if (auto* edit = shown->findChild<QTextEdit*>()) wrap = edit->lineWrapMode();
        Screenshot(*shown, "create-table-confirm");
        // Accepting closes the box, so that CreateAndClose can return.
        shown->accept();
    });
    dialog.CreateAndClose();
    SetMessageBoxHandler(recorder);
    EXPECT_TRUE(dialog.Created());
    ASSERT_TRUE(box.isValid()) << "no message box";
    EXPECT_LE(box.height(), screen.height());
    EXPECT_LE(box.width(), screen.width());
    // The last column's name must be in the details, which shows they hold the whole statement.
    EXPECT_TRUE(details.contains("MEASUREMENT_COLUMN_60")) << details.toStdString();
    EXPECT_NE(wrap, QTextEdit::NoWrap);
}

// Each wrong input shows its message, keeps the dialog open and creates nothing.
TEST_F(CreateTableDlgTest, ValidationMessages) {
    struct TCase {
        const char* Name;
        std::function<void(TCreateTableDlg&)> Spoil;
        std::string Message;
    };
    // Row numbers in the messages count from 1, so grid row 1 is reported as "Row: 2".
    std::vector<TCase> cases = {
        {"no table name", [](TCreateTableDlg& d) { d.findChild<QLineEdit*>("edtTableName")->setText("  "); },
         "Please input Table Name"},
        {"no columns", [](TCreateTableDlg& d) { Columns(d)->setRowCount(0); }, "No Field, Please add"},
        {"empty field name",
         [](TCreateTableDlg& d) { Columns(d)->item(1, TCreateTableDlg::colName)->setText(" "); },
         "Please input Field Name, Row: 2"},
        {"empty type", [](TCreateTableDlg& d) { SetType(Columns(d), 2, ""); },
         "Please select Data Type, Row: 3"},
        {"key on a long type",
         [](TCreateTableDlg& d) {
             SetType(Columns(d), 4, "clob");
             SetCheck(Columns(d), 4, TCreateTableDlg::colNotNull, true);
             SetCheck(Columns(d), 4, TCreateTableDlg::colPrimaryKey, true);
         },
         "can not set primary key to data type clob"},
        {"default the type cannot take",
         [](TCreateTableDlg& d) { Columns(d)->item(1, TCreateTableDlg::colDefault)->setText("GenGUID()"); },
         "Default GenGUID() can not be used for data type timestamp. Quote text ('abc'); numbers, CURRENT "
         "DATE, CURRENT TIME and CURRENT TIMESTAMP are taken. Row: 2"},
        {"duplicate column",
         [](TCreateTableDlg& d) { Columns(d)->item(3, TCreateTableDlg::colName)->setText("A_B "); },
         "Duplicate column name \"A_B\" at row 3 and row 4"},
        {"empty index name",
         [](TCreateTableDlg& d) {
             d.InsertRow(Indexes(d));
             Indexes(d)->item(0, TCreateTableDlg::colIndexColumns)->setText("A_B");
         },
         "Please input Index Name, Row: 1"},
        {"index without columns",
         [](TCreateTableDlg& d) {
             d.InsertRow(Indexes(d));
             Indexes(d)->item(0, TCreateTableDlg::colIndexName)->setText("IX1");
         },
         "Please input Columns, Row: 1"},
        {"duplicate index",
         [](TCreateTableDlg& d) {
             for (int row = 0; row < 2; ++row) {
                 d.InsertRow(Indexes(d));
                 Indexes(d)->item(row, TCreateTableDlg::colIndexName)->setText("IX1");
                 Indexes(d)->item(row, TCreateTableDlg::colIndexColumns)->setText("A_B");
             }
         },
         "Duplicate index name \"IX1\" at row 1 and row 2"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Cleared for each case, so only that case's prompt is compared.
        Prompts.Shown.clear();
        TCreateTableDlg& dialog = FromAccessTable();
        c.Spoil(dialog);
        dialog.CreateAndClose();
        EXPECT_EQ(Prompts.Texts(), std::vector<std::string>{c.Message});
        EXPECT_FALSE(dialog.Created());
    }
    // No case may have created the table, so selecting from it must still fail.
    EXPECT_THROW(DB2Rows("select * from NEW_ORDERS"), std::exception);
}

// Besides showing its message, validation unchecks the key on the clob column and selects the
// offending row.
TEST_F(CreateTableDlgTest, KeyOnALongTypeIsUnchecked) {
    TCreateTableDlg& dialog = FromAccessTable();
    SetType(Columns(dialog), 4, "clob");
    SetCheck(Columns(dialog), 4, TCreateTableDlg::colNotNull, true);
    SetCheck(Columns(dialog), 4, TCreateTableDlg::colPrimaryKey, true);
    dialog.CreateAndClose();
    EXPECT_FALSE(IsChecked(Columns(dialog), 4, TCreateTableDlg::colPrimaryKey));
    EXPECT_EQ(Columns(dialog)->currentRow(), 4);
}

TEST_F(CreateTableDlgTest, ClearingNotNullClearsKeyAndIdentity) {
    TCreateTableDlg& dialog = FromAccessTable();
    QTableWidget* grid = Columns(dialog);
    SetCheck(grid, 0, TCreateTableDlg::colNotNull, true);
    SetCheck(grid, 0, TCreateTableDlg::colPrimaryKey, true);
    SetCheck(grid, 0, TCreateTableDlg::colAutoIncrement, true);
    // Clearing not-null must also clear the primary key and the identity checks, which need a
    // not-null column.
    SetCheck(grid, 0, TCreateTableDlg::colNotNull, false);
    EXPECT_FALSE(IsChecked(grid, 0, TCreateTableDlg::colPrimaryKey));
    EXPECT_FALSE(IsChecked(grid, 0, TCreateTableDlg::colAutoIncrement));
}

TEST_F(CreateTableDlgTest, InsertAndDeleteRows) {
    TCreateTableDlg& dialog = FromAccessTable();
    QTableWidget* grid = Columns(dialog);
    grid->setCurrentCell(1, 0);
    // With row 1 current, the blank row goes in below it, at index 2, and A_B moves down to index
    // 3.
    dialog.InsertRow(grid);
    EXPECT_EQ(grid->rowCount(), 6);
    EXPECT_EQ(grid->item(2, TCreateTableDlg::colName)->text(), "");
    EXPECT_EQ(grid->item(3, TCreateTableDlg::colName)->text(), "A_B");
    // The names return to the originals, so the row deleted here is the blank one inserted above.
    dialog.DeleteRow(grid);
    EXPECT_EQ(Names(dialog), (std::vector<std::string>{"ID", "ORDER_DATE", "A_B", "A_B_1", "NOTE"}));
    Indexes(dialog)->setRowCount(0);
    dialog.DeleteRow(Indexes(dialog));  // empty grid: nothing happens
    Indexes(dialog)->insertRow(0);
    // With one row but nothing selected, DeleteRow must prompt and not delete.
    Indexes(dialog)->setCurrentCell(-1, -1);
    dialog.DeleteRow(Indexes(dialog));
    EXPECT_EQ(Prompts.Texts(), std::vector<std::string>{"Please select the INDEX you want to delete."});
}

TEST_F(CreateTableDlgTest, ViewOnlyOkClosesWithoutCreating) {
    TCreateTableDlg& dialog = FromAccessTable();
    // View-only: OK accepts the dialog, with no prompt and no table created.
    dialog.SetViewOnly(true);
    dialog.CreateAndClose();
    EXPECT_FALSE(dialog.Created());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(Prompts.Shown.empty());
    EXPECT_THROW(DB2Rows("select * from NEW_ORDERS"), std::exception);
}

// Names cut to the kind's length stay unique: the cut name, then a counted suffix in the reserve.
TEST_F(CreateTableDlgTest, LongClashingNamesStayUniqueWithinTheLimit) {
    std::unique_ptr<TTableCreator> creator = CreateTableCreator(DestFactory().GetDBType());
    // The limit belongs to the engine's table creator, so the expected names are built from it and
    // not from a fixed number.
    size_t limit = static_cast<size_t>(creator->GetMaxFieldNameLength());
    std::string longName(limit + 10, 'A');
    std::string head(limit - 4, 'A');
    TCreateTableDlg dialog;
    dialog.SetTableCreator(creator.get());
    TNameValueList columns;
    // "X" stays X. "x " cleans to X, which is taken, so it becomes X_1. "X_1" is then taken, so it
    // becomes X_1_1. An empty type value falls back to the creator's default type.
    for (const char* name : {"X", "x ", "X_1"}) columns.SetValue(name, "");
    dialog.SetColumnList(columns);
    dialog.FillFromColumnList();
    EXPECT_EQ(Names(dialog), (std::vector<std::string>{"X", "X_1", "X_1_1"}));
    EXPECT_EQ(Columns(dialog)->cellWidget(0, TCreateTableDlg::colType)->property("currentText").toString(),
              QString::fromStdString(creator->GetDefaultFieldType()));

    TNameValueList longColumns;
    // With limit L, the first name is cut to L A's. The other two would be cut to the same L A's,
    // so they become L-4 A's plus "_1" and "_2", keeping within the limit. Their "b" and "c"
    // endings are lost in the cut.
    for (const char* suffix : {"", "b", "c"}) longColumns.SetValue(longName + suffix, "integer");
    dialog.SetColumnList(longColumns);
    dialog.FillFromColumnList();
    EXPECT_EQ(Names(dialog), (std::vector<std::string>{std::string(limit, 'A'), head + "_1", head + "_2"}));
}

// A query's columns: unnamed ones get their position, repeats a counted suffix, all the default type.
TEST_F(CreateTableDlgTest, FilledFromQueryColumns) {
    TQuerySourceOptions query;
    // The unnamed column and the repeats get suffixes equal to their zero-based positions
    // (FIELD_1, TOTAL_2, TOTAL_3), and the table name is upper-cased.
    query.ColumnNames = {"Total", "", "Total", "Total"};
    TDestTableCreator creator(*AppObjects().SourceFactory, DestFactory());
    creator.SetSourceOptions(&query);
    creator.SetTableName("sums");
    TCreateTableDlg& dialog = creator.Prepare();
    EXPECT_EQ(Names(dialog), (std::vector<std::string>{"TOTAL", "FIELD_1", "TOTAL_2", "TOTAL_3"}));
    EXPECT_EQ(dialog.GetTableName(), "SUMS");
    TTableInfo info = dialog.BuildTableInfo();
    // Query columns have no source type, so the built table info gives them the DB2 creator's
    // default type.
    EXPECT_EQ(info.FieldTypes.Value("FIELD_1"),
              std::unique_ptr<TTableCreator>(CreateTableCreator("DB2"))->GetDefaultFieldType());
}
