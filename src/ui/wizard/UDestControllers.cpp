#include "ui/wizard/UDestControllers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <algorithm>
#include <cassert>

#include "base/UAppObjects.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "platform/os/UErrors.h"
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

// Opens the statement on the destination in the query window the window mode set; without one
// the buttons that call this would do nothing, so that is a wiring mistake.
void ShowInQueryWindow(const std::string& sql) {
    assert(QueryWindow() && "SetQueryWindowHandler was not called");
    if (!QueryWindow()) throw EError("No query window to show the statement in");
    QueryWindow()(*ConvertFactories().DestFactory, sql);
}

// The rows of the options' destination table.
void ViewDestTable(TDestOptions& dest) {
    auto* table = dynamic_cast<TTableDestOptions*>(&dest);
    if (table && !table->GetTable().empty())
        ShowInQueryWindow(DestDictionary().GetSelectAllSql(table->GetSchema(), table->GetTable()));
}

// The named schema, else the current one; a schema the database no longer has gives the first.
void SelectDestSchema(QComboBox* box, const std::string& name) {
    SetComboText(box, name.empty() ? DestDictionary().GetCurrentSchema() : name);
    if (box->currentIndex() < 0 && box->count() > 0) box->setCurrentIndex(0);
}

}  // namespace

void SetQueryWindowHandler(TQueryWindowHandler handler) {
    QueryWindow() = std::move(handler);
}

// Table destination ------------------------------------------------------------------------------

TTableDestController::TTableDestController() = default;
TTableDestController::~TTableDestController() = default;

void TTableDestController::CreateView() {
    auto& package = PackageAs<TTableDestUIPackage>();
    auto view = std::make_unique<TDataConvertView>();
    ShowSchemas(DestDictionary(), package.Schema.lblDestSchema, package.Schema.cbbDestSchema);
    QObject::connect(package.Schema.cbbDestSchema, &QComboBox::currentTextChanged, view->Context(),
                     [this] { OnSchemaChanged(); });
    view->RegisterEvent(package.Schema.cbbDestSchema, "OnChange");
    // A typed name counts once the typing is done (Enter or leaving the box), not per keystroke.
    QComboBox* table = package.Table.cbbDestTable;
    table->setInsertPolicy(QComboBox::NoInsert);
    QObject::connect(table, &QComboBox::currentIndexChanged, view->Context(), [this] { OnTableEdited(); });
    if (QLineEdit* edit = table->lineEdit())
        QObject::connect(edit, &QLineEdit::editingFinished, view->Context(), [this] { OnTableEdited(); });
    view->RegisterEvent(table, "OnChange");
    if (package.Table.btnNewTable)
        QObject::connect(package.Table.btnNewTable, &QAbstractButton::clicked, view->Context(),
                         [this] { CreateNewTable(); });
    QObject::connect(package.Table.btnRefreshTables, &QAbstractButton::clicked, view->Context(),
                     [this] { RefreshTables(); });
    if (package.Table.btnShowTableData)
        QObject::connect(package.Table.btnShowTableData, &QAbstractButton::clicked, view->Context(),
                         [this] { ShowTable(&TDBDictionary::GetSelectAllSql); });
    if (package.Table.btnShowTableCount)
        QObject::connect(package.Table.btnShowTableCount, &QAbstractButton::clicked, view->Context(),
                         [this] { ShowTable(&TDBDictionary::GetCountSql); });
    // The load type and the key are stored at once (the field map checks the key) without
    // rebuilding the field map.
    QObject::connect(package.Table.cbbLoadType, &QComboBox::currentTextChanged, view->Context(), [this] {
        ShowUpdateKey();
        SaveOptions();
    });
    view->RegisterEvent(package.Table.cbbLoadType, "OnChange");
    QObject::connect(package.Table.cbbUpdateKey, &QComboBox::currentTextChanged, view->Context(),
                     [this] { SaveOptions(); });
    view->RegisterEvent(package.Table.cbbUpdateKey, "OnChange");
    SetView(std::move(view));
}

TTableDestUIPackage& TTableDestController::Package() const {
    return PackageAs<TTableDestUIPackage>();
}

std::string TTableDestController::Schema() const {
    return Package().Schema.cbbDestSchema->currentText().toStdString();
}

// The schema's tables; the text in the box stays and is chosen again when the list has it.
void TTableDestController::FillTables() {
    QComboBox* table = Package().Table.cbbDestTable;
    std::string current = table->currentText().toStdString();
    bool suspended = View()->EventsSuspended();
    View()->SuspendEvents();
    FillCombo(table, DestTables(Schema()));
    SetComboText(table, current);
    if (!suspended) View()->ResumeEvents();
}

// Schemas made since the page opened (a first table, another program) come into the list too.
void TTableDestController::RefreshTables() {
    ShowDestSchemas(Schema());
    FillTables();
    FillUpdateKeys();
}

// The schema list read again, `selected` chosen, without the change events.
void TTableDestController::ShowDestSchemas(const std::string& selected) {
    TTableDestUIPackage& package = Package();
    bool suspended = View()->EventsSuspended();
    View()->SuspendEvents();
    ShowSchemas(DestDictionary(), package.Schema.lblDestSchema, package.Schema.cbbDestSchema);
    SelectDestSchema(package.Schema.cbbDestSchema, selected);
    if (!suspended) View()->ResumeEvents();
}

void TTableDestController::OnSchemaChanged() {
    FillTables();
    TableChosen(Package().Schema.cbbDestSchema);
}

void TTableDestController::OnTableEdited() {
    if (View()->EventsSuspended() || Package().Table.cbbDestTable->currentText().toStdString() == FShownTable)
        return;
    TableChosen(Package().Table.cbbDestTable);
}

// The update keys follow the table, then the destination options re-read it.
void TTableDestController::TableChosen(QObject* sender) {
    FShownTable = Package().Table.cbbDestTable->currentText().toStdString();
    FillUpdateKeys();
    OnViewChanged(sender);
}

void TTableDestController::CreateNewTable() {
    const TAppObjects& factories = ConvertFactories();
    if (!factories.SourceFactory || !factories.DestFactory) return;
    if (!FTableCreator)
        FTableCreator = std::make_unique<TDestTableCreator>(*factories.SourceFactory, *factories.DestFactory);
    FTableCreator->SetSourceOptions(FSourceOptions);
    FTableCreator->SetDestSchema(Schema());
    FTableCreator->SetTableName(Package().Table.cbbDestTable->currentText().toStdString());
    if (!FTableCreator->Execute()) return;
    // The dialog may have put the table into another schema: the page follows it there.
    View()->SuspendEvents();
    ShowDestSchemas(FTableCreator->GetCreatedSchema());
    FillCombo(Package().Table.cbbDestTable, DestTables(Schema()));
    SetComboText(Package().Table.cbbDestTable, FTableCreator->GetCreatedTableName());
    View()->ResumeEvents();
    TableChosen(Package().Table.btnNewTable);
}

// The single-column unique keys first, then the table's other fields; a typed key stays possible.
void TTableDestController::FillUpdateKeys() {
    QComboBox* keys = Package().Table.cbbUpdateKey;
    std::string table = Package().Table.cbbDestTable->currentText().toStdString();
    std::vector<std::string> names;
    if (!table.empty()) {
        try {
            names = DestDictionary().GetUniqueColumns(Schema(), table);
            for (const std::string& field : DestDictionary().GetFieldNames(Schema(), table))
                if (std::find(names.begin(), names.end(), field) == names.end()) names.push_back(field);
        } catch (const std::exception&) {
            // a table still to be created has no fields yet
        }
    }
    bool suspended = View()->EventsSuspended();
    View()->SuspendEvents();
    FillCombo(keys, names);
    keys->setCurrentIndex(-1);
    keys->setEditText("");
    if (!suspended) View()->ResumeEvents();
}

// The key matters for Update and Upsert only.
void TTableDestController::ShowUpdateKey() {
    QString loadType = Package().Table.cbbLoadType->currentText();
    bool keyed = loadType == "Update" || loadType == "Upsert";
    Package().Table.lblUpdateKey->setVisible(keyed);
    Package().Table.cbbUpdateKey->setVisible(keyed);
}

void TTableDestController::LoadOptions() {
    auto& options = ModelAs<TTableDestOptions>();
    TTableDestUIPackage& package = Package();
    View()->SuspendEvents();
    SelectDestSchema(package.Schema.cbbDestSchema, options.GetSchema());
    SetComboText(package.Table.cbbDestTable, options.GetTable());
    FillTables();
    FShownTable = package.Table.cbbDestTable->currentText().toStdString();
    SetComboText(package.Table.cbbLoadType, options.GetLoadType().empty() ? "Append" : options.GetLoadType());
    FillUpdateKeys();
    SetComboText(package.Table.cbbUpdateKey, options.GetUpdateKey());
    ShowUpdateKey();
    View()->ResumeEvents();
}

void TTableDestController::SaveOptions() {
    auto& options = ModelAs<TTableDestOptions>();
    TTableDestUIPackage& package = Package();
    options.SetSchema(Schema());
    options.SetTable(package.Table.cbbDestTable->currentText().trimmed().toStdString());
    options.SetLoadType(package.Table.cbbLoadType->currentText().toStdString());
    options.SetUpdateKey(package.Table.cbbUpdateKey->currentText().trimmed().toStdString());
}

bool TTableDestController::Validate() {
    TDestTableUIPackage& table = Package().Table;
    QString loadType = table.cbbLoadType->currentText().trimmed();
    return RequireText(table.cbbDestTable, "select table name") &&
           RequireText(table.cbbLoadType, "select load type") &&
           ((loadType != "Update" && loadType != "Upsert") ||
            RequireText(table.cbbUpdateKey, "select update key"));
}

// The destination table named like the source is chosen, and the field map follows it; without
// such a table nothing is chosen.
void TTableDestController::OnSourceChanged() {
    if (!FSourceOptions) return;
    QComboBox* table = Package().Table.cbbDestTable;
    View()->SuspendEvents();
    int index = table->findText(Q(FSourceOptions->SuggestedSharedDestName), Qt::MatchFixedString);
    table->setCurrentIndex(index);
    if (index < 0) table->setEditText("");
    View()->ResumeEvents();
    if (index >= 0) TableChosen(table);
}

void TTableDestController::ViewResult() {
    ViewDestTable(ModelAs<TDestOptions>());
}

void TTableDestController::ShowTable(TTableStatement statement) {
    std::string table = Package().Table.cbbDestTable->currentText().trimmed().toStdString();
    if (table.empty()) return ShowInformation("Please select table name.");
    ShowInQueryWindow((DestDictionary().*statement)(Schema(), table));
}

// Schema container -------------------------------------------------------------------------------

void TSchemaContainController::CreateView() {
    auto& package = PackageAs<TSchemaContainUIPackage>();
    auto view = std::make_unique<TDataConvertView>();
    ShowSchemas(DestDictionary(), package.Schema.lblDestSchema, package.Schema.cbbDestSchema);
    QComboBox* schema = package.Schema.cbbDestSchema;
    QObject::connect(schema, &QComboBox::currentTextChanged, view->Context(), [this, schema] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        FillTableGrid();
        QApplication::restoreOverrideCursor();
        OnViewChanged(schema);
    });
    view->RegisterEvent(schema, "OnChange");
    SetView(std::move(view));
}

// The tables of the chosen schema, for a look.
void TSchemaContainController::FillTableGrid() {
    auto& package = PackageAs<TSchemaContainUIPackage>();
    QTableWidget* grid = package.Schema.grdTableList;
    if (!grid) return;
    std::vector<std::string> tables = DestTables(package.Schema.cbbDestSchema->currentText().toStdString());
    grid->setColumnCount(1);
    grid->setHorizontalHeaderLabels({"Table"});
    grid->setRowCount(static_cast<int>(tables.size()));
    for (int row = 0; row < static_cast<int>(tables.size()); ++row)
        grid->setItem(row, 0, ReadOnlyItem(tables[row]));
}

void TSchemaContainController::LoadOptions() {
    auto& options = ModelAs<TSchemaContainOptions>();
    auto& package = PackageAs<TSchemaContainUIPackage>();
    View()->SuspendEvents();
    SelectDestSchema(package.Schema.cbbDestSchema, options.SchemaOptions().Schema);
    FillTableGrid();
    QString loadType =
        Q(options.BatchOptions().LoadType.empty() ? "Replace" : options.BatchOptions().LoadType);
    for (QRadioButton* button : package.Batch.rgConvertType->findChildren<QRadioButton*>())
        button->setChecked(button->text() == loadType);
    package.Batch.edtParallel->setValue(options.BatchOptions().Parallel);
    View()->ResumeEvents();
}

void TSchemaContainController::SaveOptions() {
    auto& options = ModelAs<TSchemaContainOptions>();
    auto& package = PackageAs<TSchemaContainUIPackage>();
    options.SchemaOptions().Schema = package.Schema.cbbDestSchema->currentText().toStdString();
    for (QRadioButton* button : package.Batch.rgConvertType->findChildren<QRadioButton*>())
        if (button->isChecked()) options.BatchOptions().LoadType = button->text().toStdString();
    options.BatchOptions().Parallel = package.Batch.edtParallel->value();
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
    FDest->SetModel(&ModelAs<TDestSetOptions>().DestOptions());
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
    FContainer->SetModel(&ModelAs<TNItemDestSetOptions>().Container());
}

// The destination options hold the item prepared last: the table loaded last.
void TNItemDestSetController::ViewResult() {
    ViewDestTable(ModelAs<TDestSetOptions>().DestOptions());
}

void TNItemDestSetController::InitUIForSubControllers() {
    FContainer->InitUI(&PackageAs<TNItemDestSetUIPackage>().Container());
}
