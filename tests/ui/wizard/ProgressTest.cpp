// The progress displays of a run page: the redraw step, the texts of known and unknown totals,
// and the batch grid's item rows.
#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "QtTestSupport.h"
#include "ui/wizard/UGridBatchOutputer.h"
#include "ui/wizard/UProgressMonitor.h"

// Checks the run page's progress displays: the redraw step picked for a total, the monitor's bar
// and labels for known and unknown totals, and the batch grid's item rows. The monitor tests bind
// one bar and three labels through SetControls, then set a total and step, feed counts through
// Progress and end with Finish, checking which calls redraw. The grid test writes source names
// into column 1 and checks that BeginItem picks the row and that the status, row-count and
// destination calls fill that row's cells.
TEST(ProgressMonitorTest, RedrawStepFollowsTheTotal) {
    struct TCase {
        int Total, Step;
    } cases[] = {{-1, 1}, {0, 1}, {99, 1}, {100, 1}, {250, 3}, {10000, 100}, {10001, 100}, {50000, 100}};
    for (const TCase& c : cases) EXPECT_EQ(ProgressStepFor(c.Total), c.Step) << c.Total;
}

// Gives each monitor test a fresh bar, three labels and a monitor already wired to them.
class MonitorTest : public ::testing::Test {
  protected:
    // SetControls runs before any test body, so every Progress and Finish call below has widgets
    // to draw on.
    void SetUp() override { Monitor.SetControls(&Bar, &Status, &Percent, &Notify); }
    // Members are built in declaration order, so the application exists before the widgets below;
    // Qt widgets cannot be built without one.
    QApplication& App = TestApplication();  // before the widgets
    QProgressBar Bar;
    QLabel Status, Percent, Notify;
    TGUIProgressMonitor Monitor;
};

TEST_F(MonitorTest, KnownTotalShowsPercentAndOnlyRedrawsOnSteps) {
    Monitor.SetTotal(250);
    // For a total of 250 the step is 3, as the first test's table shows, so only counts divisible
    // by 3 redraw.
    Monitor.SetStep(ProgressStepFor(250));
    // 6 is a multiple of 3, so this call redraws: 6 of 250 is 2.4 percent, shown as "2 %".
    Monitor.Progress(6);
    EXPECT_EQ(Bar.value(), 6);
    EXPECT_EQ(Percent.text(), "2 %");
    // Only the first 27 characters are compared, because the elapsed and remaining times after
    // them depend on the clock.
    EXPECT_EQ(Status.text().left(27), "6 records / 250 records    ");
    Monitor.Progress(7);  // not a multiple of 3: nothing changes
    EXPECT_EQ(Bar.value(), 6);
    Monitor.Finish(250);
    EXPECT_EQ(Percent.text(), "100 %");
}

TEST_F(MonitorTest, UnknownTotalShowsTheCountWithoutPercentOrRemainingTime) {
    Monitor.SetTotal(-1);
    Monitor.Progress(40);
    EXPECT_EQ(Percent.text(), "");
    EXPECT_TRUE(Status.text().startsWith("40 records / > 40 records    Elapsed: ")) << Status.text().toStdString();
    EXPECT_TRUE(Status.text().endsWith("Remaining: 00:00:00"));
    // With no total the bar's maximum is the count plus one, 40 + 1 = 41, so the bar never looks
    // full mid-run.
    EXPECT_EQ(Bar.maximum(), 41);
    // Finish with 45 sets both maximum and value to 45, so the bar ends full.
    Monitor.Finish(45);
    EXPECT_EQ(Bar.maximum(), 45);
    EXPECT_EQ(Bar.value(), 45);
}

TEST(GridBatchOutputerTest, FindsTheItemRowAndColoursItsStatus) {
    TestApplication();
    QTableWidget grid(4, 5);
    const char* sources[] = {"Orders", "ORDERS2", "orders2", "People"};
    for (int row = 0; row < 4; ++row) grid.setItem(row, 1, new QTableWidgetItem(sources[row]));
    // The checks below show column 1 read for names, 3 written for status, 4 for the row count and
    // 2 for the destination.
    TGridBatchOutputer outputer(1, 3, 4, 2);
    outputer.SetGrid(&grid);

    struct TCase {
        const char* Name;
        int Row;
    } cases[] = {{"People", 3}, {"orders2", 2}, {"Orders2", 1}, {"Missing", 1}};
    for (const TCase& c : cases) {
        outputer.BeginItem(c.Name);
        EXPECT_EQ(outputer.CurrentRow(), c.Row) << c.Name;
    }

    outputer.BeginItem("Orders");
    outputer.SetItemStatus("Success");
    outputer.SetItemRows(12);
    outputer.SetItemDest("ORDERS");
    // A "Success" status is drawn in dark green.
    EXPECT_EQ(grid.item(0, 3)->foreground().color(), QColor(0, 128, 0));
    EXPECT_EQ(grid.item(0, 4)->text(), "12");
    EXPECT_EQ(grid.item(0, 2)->text(), "ORDERS");

    outputer.SetItemStatus("Failed");  // a failed item keeps its rows cell
    EXPECT_EQ(grid.item(0, 3)->text(), "Failed");
    // A failed status turns red; the row count written before stays.
    EXPECT_EQ(grid.item(0, 3)->foreground().color(), QColor(Qt::red));
    EXPECT_EQ(grid.item(0, 4)->text(), "12");

    // Reset empties the status and rows cells of the row used.
    outputer.Reset();
    EXPECT_EQ(grid.item(0, 3)->text(), "");
    EXPECT_EQ(grid.item(0, 4)->text(), "");
}
