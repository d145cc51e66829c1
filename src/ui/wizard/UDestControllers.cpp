#include "ui/wizard/UDestControllers.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>

#include "app/UAppObjects.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "session/UConvertFactories.h"
#include "session/UDestOptions.h"
#include "session/USourceOptions.h"
#include "ui/common/UMessageBox.h"
#include "ui/wizard/UConvertUIObjectFactory.h"
#include "ui/wizard/UDestTableCreator.h"
#include "ui/wizard/UDestUIPackages.h"
#include "ui/wizard/UWizardControls.h"

namespace {

TQueryWindowHandler& QueryWindow() {
    static TQueryWindowHandler handler;
    return handler;
}

TDBDictionary& DestDictionary() {
    return ConvertFactories().DestFactory->GetDictionary();
}

std::vector<std::string> DestTables(const std::string& schema) {
    try {
        return DestDictionary().GetTables(schema);
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

void SetQueryWindowHandler(TQueryWindowHandler handler) {
    QueryWindow() = std::move(handler);
}

// Table destination ------------------------------------------------------------------------------

TTableDestController::TTableDestController() = default;
TTableDestController::~TTableDestController() = default;

void TTableDestController::CreateView() {
    auto* package = dynamic_cast<TTableDestUIPackage*>(UIPackage());
    if (!package) return;
    auto view = std::make_unique<TDataConvertView>();
    view->Listen(package->Table.cbbDestTable, &QComboBox::currentTextChanged, "OnChange");
    if (package->Table.btnNewTable)
        QObject::connect(package->Table.btnNewTable, &QAbstractButton::clicked, view->Context(),
                         [this] { CreateNewTable(); });
    QObject::connect(package->Table.cbbLoadType, &QComboBox::currentTextChanged, view->Context(),
                     [this] { ShowUpdateKey(); });
    view->RegisterEvent(package->Table.cbbLoadType, "OnChange");
    QObject::connect(package->Table.btnRefreshTables, &QAbstractButton::clicked, view->Context(),
                     [this, package] {
                         std::string table = package->Table.cbbDestTable->currentText().toStdString();
                         View()->SuspendEvents();
                         FillTables();
                         SetComboText(package->Table.cbbDestTable, table);
                         View()->ResumeEvents();
                     });
    SetView(std::move(view));
}

void TTableDestController::FillTables() {
    auto* package = dynamic_cast<TTableDestUIPackage*>(UIPackage());
    FillCombo(package->Table.cbbDestTable,
              DestTables(package->Schema.cbbDestSchema->currentText().toStdString()));
}

void TTableDestController::CreateNewTable() {
    auto* package = dynamic_cast<TTableDestUIPackage*>(UIPackage());
    const TAppObjects& factories = ConvertFactories();
    if (!package || !factories.SourceFactory || !factories.DestFactory) return;
    if (!FTableCreator)
        FTableCreator = std::make_unique<TDestTableCreator>(*factories.SourceFactory, *factories.DestFactory);
    FTableCreator->SetSourceOptions(FSourceOptions);
    FTableCreator->SetDestSchema(package->Schema.cbbDestSchema->currentText().toStdString());
    FTableCreator->SetTableName(package->Table.cbbDestTable->currentText().toStdString());
    if (!FTableCreator->Execute()) return;
    View()->SuspendEvents();
    FillTables();
    View()->ResumeEvents();
    SetComboText(package->Table.cbbDestTable, FTableCreator->GetCreatedTableName());
}

void TTableDestController::FillUpdateKeys() {
    auto* options = dynamic_cast<TTableDestOptions*>(Model());
    auto* package = dynamic_cast<TTableDestUIPackage*>(UIPackage());
    FillCombo(package->Table.cbbUpdateKey, options->AllFieldNames());
}

// The key matters for Update and Upsert only.
void TTableDestController::ShowUpdateKey() {
    auto* package = dynamic_cast<TTableDestUIPackage*>(UIPackage());
    QString loadType = package->Table.cbbLoadType->currentText();
    bool keyed = loadType == "Update" || loadType == "Upsert";
    package->Table.lblUpdateKey->setVisible(keyed);
    package->Table.cbbUpdateKey->setVisible(keyed);
}

void TTableDestController::LoadOptions() {
    auto* options = dynamic_cast<TTableDestOptions*>(Model());
    auto* package = dynamic_cast<TTableDestUIPackage*>(UIPackage());
    if (!options || !package) return;
    View()->SuspendEvents();
    FillCombo(package->Schema.cbbDestSchema, {options->GetSchema()});
    FillTables();
    SetComboText(package->Table.cbbDestTable, options->GetTable());
    SetComboText(package->Table.cbbLoadType,
                 options->GetLoadType().empty() ? "Append" : options->GetLoadType());
    FillUpdateKeys();
    SetComboText(package->Table.cbbUpdateKey, options->GetUpdateKey());
    ShowUpdateKey();
    View()->ResumeEvents();
}

void TTableDestController::SaveOptions() {
    auto* options = dynamic_cast<TTableDestOptions*>(Model());
    auto* package = dynamic_cast<TTableDestUIPackage*>(UIPackage());
    if (!options || !package) return;
    options->SetSchema(package->Schema.cbbDestSchema->currentText().toStdString());
    options->SetTable(package->Table.cbbDestTable->currentText().toStdString());
    options->SetLoadType(package->Table.cbbLoadType->currentText().toStdString());
    options->SetUpdateKey(package->Table.cbbUpdateKey->currentText().toStdString());
}

bool TTableDestController::Validate() {
    auto* package = dynamic_cast<TTableDestUIPackage*>(UIPackage());
    if (!package || !package->Table.cbbDestTable->currentText().trimmed().isEmpty()) return true;
    ShowInformation("Please select destination table.");
    return false;
}

// A new source suggests its name as the destination table when none is chosen yet.
void TTableDestController::OnSourceChanged() {
    auto* package = dynamic_cast<TTableDestUIPackage*>(UIPackage());
    if (!package || !FSourceOptions || !package->Table.cbbDestTable->currentText().isEmpty()) return;
    View()->SuspendEvents();
    SetComboText(package->Table.cbbDestTable, FSourceOptions->SuggestedDestName);
    View()->ResumeEvents();
}

void TTableDestController::ViewResult() {
    auto* options = dynamic_cast<TTableDestOptions*>(Model());
    if (!options || !QueryWindow()) return;
    QueryWindow()(*ConvertFactories().DestFactory,
                  DestDictionary().GetSelectAllSql(options->GetSchema(), options->GetTable()));
}

// Schema container -------------------------------------------------------------------------------

void TSchemaContainController::CreateView() {
    SetView(std::make_unique<TDataConvertView>());
}

void TSchemaContainController::LoadOptions() {
    auto* options = dynamic_cast<TSchemaContainOptions*>(Model());
    auto* package = dynamic_cast<TSchemaContainUIPackage*>(UIPackage());
    if (!options || !package) return;
    View()->SuspendEvents();
    FillCombo(package->Schema.cbbDestSchema, {options->SchemaOptions().Schema});
    if (QTableWidget* grid = package->Schema.grdTableList) {
        std::vector<std::string> tables = DestTables(options->SchemaOptions().Schema);
        grid->setColumnCount(1);
        grid->setHorizontalHeaderLabels({"Table"});
        grid->setRowCount(static_cast<int>(tables.size()));
        for (int row = 0; row < static_cast<int>(tables.size()); ++row)
            grid->setItem(row, 0, new QTableWidgetItem(Q(tables[row])));
    }
    QString loadType =
        Q(options->BatchOptions().LoadType.empty() ? "Replace" : options->BatchOptions().LoadType);
    for (QRadioButton* button : package->Batch.rgConvertType->findChildren<QRadioButton*>())
        button->setChecked(button->text() == loadType);
    View()->ResumeEvents();
}

void TSchemaContainController::SaveOptions() {
    auto* options = dynamic_cast<TSchemaContainOptions*>(Model());
    auto* package = dynamic_cast<TSchemaContainUIPackage*>(UIPackage());
    if (!options || !package) return;
    options->SchemaOptions().Schema = package->Schema.cbbDestSchema->currentText().toStdString();
    for (QRadioButton* button : package->Batch.rgConvertType->findChildren<QRadioButton*>())
        if (button->isChecked()) options->BatchOptions().LoadType = button->text().toStdString();
}

// Destination sets -------------------------------------------------------------------------------

T1ItemDestSetController::T1ItemDestSetController(const std::string& destType) {
    auto dest = UIFactory::NewDestController(destType);
    FDest = dest.get();
    AddSubController(std::move(dest));
    FDest->OnChange = [this](QObject* sender) { NotifyChange(sender); };
}

void T1ItemDestSetController::SetModel(TDataConvertModel* model) {
    TDestSetController::SetModel(model);
    if (auto* set = dynamic_cast<TDestSetOptions*>(model)) FDest->SetModel(&set->DestOptions());
}

void T1ItemDestSetController::SetSourceSet(TSourceSetOptions* sourceSet) {
    TDestSetController::SetSourceSet(sourceSet);
    FDest->SetSourceOptions(sourceSet ? &sourceSet->SourceOptions() : nullptr);
}

void T1ItemDestSetController::InitUIForSubControllers() {
    FDest->InitUI(UIPackage());
}

TNItemDestSetController::TNItemDestSetController(const std::string& itemType) {
    auto container = UIFactory::NewDestSetContainController(itemType);
    FContainer = container.get();
    AddSubController(std::move(container));
    FContainer->OnChange = [this](QObject* sender) { NotifyChange(sender); };
}

void TNItemDestSetController::SetModel(TDataConvertModel* model) {
    TDestSetController::SetModel(model);
    if (auto* set = dynamic_cast<TNItemDestSetOptions*>(model)) FContainer->SetModel(&set->Container());
}

void TNItemDestSetController::InitUIForSubControllers() {
    if (auto* package = dynamic_cast<TNItemDestSetUIPackage*>(UIPackage()))
        FContainer->InitUI(&package->Container());
}
