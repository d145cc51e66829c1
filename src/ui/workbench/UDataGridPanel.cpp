#include "ui/workbench/UDataGridPanel.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include "db/UDBObjectFactory.h"
#include "platform/dal/UUniQuery.h"
#include "ui/workbench/UQueryGridModel.h"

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
    FGrid->verticalHeader()->setDefaultSectionSize(FGrid->fontMetrics().height() + 6);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FCount);
    layout->addWidget(FGrid, 1);
    FQuery->FetchRows = 50;
    FQuery->TrimFixedChar = false;
    FQuery->SpecificOptions["FetchAll"] = "False";
}

TDataGridPanel::~TDataGridPanel() {
    CloseData();
}

void TDataGridPanel::SetFactory(TDBObjectFactory& factory) {
    CloseData();
    FFactory = &factory;
    FQuery->SetConnection(&factory.GetConnection());
}

void TDataGridPanel::ShowData(const std::string& sql) {
    CloseData();
    FQuery->SetSQL(sql);
    FQuery->QueryRecCount = FFactory && FFactory->GetDictionary().CanUseRecordCount(sql);
    FQuery->Open();
    FCount->setText(CountText());
    FModel->SetQuery(FQuery.get());
    NarrowColumns();
}

void TDataGridPanel::CloseData() {
    FModel->SetQuery(nullptr);
    FQuery->Close();
    FCount->clear();
}

QString TDataGridPanel::CountText() {
    if (!FQuery->QueryRecCount) return {};
    try {
        return QString::number(FQuery->RecordCount()) + " Records";
    } catch (const std::exception&) {
        FQuery->QueryRecCount = false;  // the server cannot count this statement
        return {};
    }
}

void TDataGridPanel::NarrowColumns() {
    FGrid->resizeColumnsToContents();
    for (int i = 0; i < FModel->columnCount(); ++i)
        if (FGrid->columnWidth(i) > MaxColumnWidth) FGrid->setColumnWidth(i, MaxColumnWidth);
}
