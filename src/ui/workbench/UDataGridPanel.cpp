/*
 * Runs one statement at a time for the grid on the panel's own worker. ShowData posts a job that
 * opens the panel's query, reads the first block and, where the provider's helper allows, the
 * record count. Opened then gets the result back on the window's thread and hands the query and
 * the first block to the grid model, which reads later blocks through the same worker. CloseData
 * clears the grid and the label at once, but closes the query only as a job queued behind any
 * running one, so the query is touched on the worker thread alone. ShowData posts to FWorker, so
 * SetFactory must have run first.
 */
#include "ui/workbench/UDataGridPanel.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include "db/UDBObjectFactory.h"
#include "platform/dal/UUniQuery.h"
#include "ui/workbench/UDbWorker.h"
#include "ui/workbench/UQueryGridModel.h"

// Filled by the job on the worker thread and read by Opened; it is held in a shared_ptr so that it
// outlives ShowData's return and reaches the done callback.
struct TDataGridPanel::TOpened {
    TQueryGridModel::TFirstBlock First;
    int64_t Count = -1;  // -1: the server cannot count this statement
};

namespace {

// Counts only when the job turned QueryRecCount on; a count that throws is shown as unknown (-1),
// so the rows still appear.
int64_t CountOf(TUniQuery& query) {
    if (!query.QueryRecCount) return -1;
    try {
        return query.RecordCount();
    } catch (const std::exception&) {
        return -1;
    }
}

}  // namespace

TDataGridPanel::TDataGridPanel(QWidget* parent)
    : QWidget(parent),
      FQuery(std::make_unique<TUniQuery>()),
      FCount(new QLabel(this)),
      FGrid(new QTableView(this)),
      FModel(new TQueryGridModel(this)) {
    FCount->setObjectName("lblRecordCount");
    FGrid->setObjectName("grdData");
    FGrid->setModel(FModel);
    FGrid->setAlternatingRowColors(true);
    // Rows are one text line plus 6 pixels, e.g. a 16-pixel line height gives 22-pixel rows.
    FGrid->verticalHeader()->setDefaultSectionSize(FGrid->fontMetrics().height() + 6);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FCount);
    layout->addWidget(FGrid, 1);
    // With 50 rows per fetch and FetchAll off, the open reads only a first batch instead of the
    // whole result.
    FQuery->FetchRows = 50;
    FQuery->TrimFixedChar = false;
    FQuery->SpecificOptions["FetchAll"] = "False";
}

TDataGridPanel::~TDataGridPanel() = default;

void TDataGridPanel::SetFactory(TDBObjectFactory& factory) {
    CloseData();
    FWorker = std::make_unique<TDbWorker>(factory.GetConnection());
}

void TDataGridPanel::ShowData(const std::string& sql) {
    CloseData();
    FCount->setText("Reading...");
    auto opened = std::make_shared<TOpened>();
    TUniQuery* query = FQuery.get();
    // Passing this as the context means the done callback is skipped when the panel is destroyed
    // before the job ends.
    FWorker->Post(
        [query, sql, opened](TUniConnection& connection) {
            // Rebinding happens only when the query sits on another connection, e.g. after
            // SetFactory made a new worker.
            if (query->Connection() != &connection) query->SetConnection(&connection);
            query->SetSQL(sql);
            // The provider's helper decides for each statement whether a count can be asked;
            // CountOf reads this flag.
            query->QueryRecCount =
                TDBObjectFactory::CreateDBHelper(connection.ProviderName)->CanUseRecordCount(connection, sql);
            query->Open();
            opened->First = TQueryGridModel::ReadFirstBlock(*query);
            opened->Count = CountOf(*query);
        },
        [this, opened](const QString& error) { Opened(*opened, error); }, this);
}

void TDataGridPanel::Opened(TOpened& opened, const QString& error) {
    // On error the label shows the message in place of a count; the grid stays as CloseData left
    // it, empty.
    if (!error.isEmpty()) {
        FCount->setText(error);
    } else {
        // A count of -1 leaves the label empty; 1234 shows "1234 Records".
        FCount->setText(opened.Count < 0 ? QString() : QString::number(opened.Count) + " Records");
        FModel->SetResult(*FWorker, *FQuery, std::move(opened.First));
        NarrowColumns();
    }
    // DataShown is sent after an error and after success alike.
    emit DataShown();
}

void TDataGridPanel::CloseData() {
    FModel->Clear();
    FCount->clear();
    // Before SetFactory there is no worker and so no query to close.
    if (!FWorker) return;
    TUniQuery* query = FQuery.get();
    FWorker->Post([query](TUniConnection&) { query->Close(); }, [](const QString&) {}, this);
}

QString TDataGridPanel::CountText() const {
    return FCount->text();
}

// Fits each column to the rows the model holds, then caps it: content needing 350 pixels ends at
// 200, content needing 80 stays at 80.
void TDataGridPanel::NarrowColumns() {
    FGrid->resizeColumnsToContents();
    for (int i = 0; i < FModel->columnCount(); ++i)
        if (FGrid->columnWidth(i) > MaxColumnWidth) FGrid->setColumnWidth(i, MaxColumnWidth);
}
