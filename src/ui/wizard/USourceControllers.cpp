#include "ui/wizard/USourceControllers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <algorithm>

#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "platform/os/UTextUtil.h"
#include "session/UConvertFactories.h"
#include "session/USourceOptions.h"
#include "ui/common/UMessageBox.h"
#include "ui/wizard/UConvertUIObjectFactory.h"
#include "ui/wizard/USourceUIPackages.h"
#include "ui/wizard/UWizardControls.h"

namespace {

TDBDictionary& SourceDictionary() {
    return ConvertFactories().SourceFactory->GetDictionary();
}

// An empty name stands for the dictionary's chosen or current schema.
void SelectSchema(QComboBox* box, std::string name) {
    TDBDictionary& dictionary = SourceDictionary();
    if (name.empty())
        name = dictionary.SelectedSchema.empty() ? dictionary.GetCurrentSchema() : dictionary.SelectedSchema;
    SetComboText(box, name);
    if (!name.empty() && box->currentIndex() < 0 && box->count() > 0)
        ShowInformation("Source DB Schema: \"" + Q(name) + "\" not exists.");
}

bool ValidateSchema(TSourceSchemaUIPackage& schema) {
    return schema.cbbSourceSchema->count() == 0 ||
           RequireText(schema.cbbSourceSchema, "choice or input schema name");
}

}  // namespace

// Table source -----------------------------------------------------------------------------------

void TTableSourceController::CreateView() {
    auto& package = PackageAs<TTableSourceUIPackage>();
    auto view = std::make_unique<TDataConvertView>();
    ShowSchemas(SourceDictionary(), package.Schema.lblSourceSchema, package.Schema.cbbSourceSchema);
    QComboBox* schema = package.Schema.cbbSourceSchema;
    QObject::connect(schema, &QComboBox::currentTextChanged, view->Context(), [this] { OnSchemaChanged(); });
    view->RegisterEvent(schema, "OnChange");
    QComboBox* table = package.Table.cbbSourceTable;
    QObject::connect(table, &QComboBox::currentTextChanged, view->Context(),
                     [this, table] { OnTableChanged(table); });
    view->RegisterEvent(table, "OnChange");
    QObject::connect(package.Schema.chkShowViews, &QCheckBox::toggled, view->Context(),
                     [this] { OnSchemaChanged(); });
    view->RegisterEvent(package.Schema.chkShowViews, "OnClick");
    SetView(std::move(view));
}

// The tables (and views) of the chosen schema; the chosen table stays when the new list has it.
void TTableSourceController::FillTables() {
    auto& options = ModelAs<TTableSourceOptions>();
    auto& package = PackageAs<TTableSourceUIPackage>();
    try {
        options.SchemaOptions().RefreshTables();
    } catch (const std::exception&) {
        options.SchemaOptions().Tables.clear();  // no database: the list stays empty
    }
    QComboBox* table = package.Table.cbbSourceTable;
    std::string current = table->currentText().toStdString();
    FillCombo(table, options.SchemaOptions().Tables);
    SetComboText(table, current);
}

// Another schema or "Show Views": the list is refilled, and a table that left it is a change.
void TTableSourceController::OnSchemaChanged() {
    auto& package = PackageAs<TTableSourceUIPackage>();
    SaveOptions();
    QComboBox* table = package.Table.cbbSourceTable;
    QString before = table->currentText();
    View()->SuspendEvents();
    FillTables();
    View()->ResumeEvents();
    if (table->currentText() != before) OnTableChanged(table);
}

void TTableSourceController::LoadOptions() {
    auto& options = ModelAs<TTableSourceOptions>();
    auto& package = PackageAs<TTableSourceUIPackage>();
    View()->SuspendEvents();
    SelectSchema(package.Schema.cbbSourceSchema, options.GetSchema());
    package.Schema.chkShowViews->setChecked(options.SchemaOptions().ShowViews);
    FillTables();
    SelectSourceName(options.GetTable());
    View()->ResumeEvents();
}

void TTableSourceController::SaveOptions() {
    auto& options = ModelAs<TTableSourceOptions>();
    auto& package = PackageAs<TTableSourceUIPackage>();
    options.SetSchema(package.Schema.cbbSourceSchema->currentText().toStdString());
    options.SchemaOptions().ShowViews = package.Schema.chkShowViews->isChecked();
    std::string table = package.Table.cbbSourceTable->currentText().toStdString();
    if (table != options.GetTable()) options.SetTable(table);
}

bool TTableSourceController::Validate() {
    auto& package = PackageAs<TTableSourceUIPackage>();
    return ValidateSchema(package.Schema) &&
           RequireText(package.Table.cbbSourceTable, "choice or input table name");
}

void TTableSourceController::SelectSourceName(const std::string& name) {
    auto& package = PackageAs<TTableSourceUIPackage>();
    QComboBox* table = package.Table.cbbSourceTable;
    SetComboText(table, name);
    if (!name.empty() && table->currentIndex() < 0)
        ShowInformation("Source DB Table: \"" + Q(name) + "\" not exists.");
}

// Storing the table sets both suggested destination names; with no table chosen there is nothing
// to read.
void TTableSourceController::OnTableChanged(QObject* sender) {
    auto& package = PackageAs<TTableSourceUIPackage>();
    if (package.Table.cbbSourceTable->currentText().isEmpty())
        SaveOptions();
    else
        OnViewChanged(sender);
}

// Query source -----------------------------------------------------------------------------------

void TQuerySourceController::CreateView() {
    auto& package = PackageAs<TQuerySourceUIPackage>();
    auto view = std::make_unique<TDataConvertView>();
    // "Show Data" and "Run" read the query's columns and first rows; typing reads nothing.
    for (QAbstractButton* button : {package.Query.btnGetFields, package.Query.btnRun})
        if (button) view->Listen(button, &QAbstractButton::clicked, "OnClick");
    SetView(std::move(view));
}

void TQuerySourceController::LoadOptions() {
    auto& options = ModelAs<TQuerySourceOptions>();
    auto& package = PackageAs<TQuerySourceUIPackage>();
    View()->SuspendEvents();
    package.Query.edtSql->setPlainText(Q(options.GetSql()));
    View()->ResumeEvents();
}

void TQuerySourceController::SaveOptions() {
    if (SqlEdited())
        ModelAs<TQuerySourceOptions>().SetSql(
            PackageAs<TQuerySourceUIPackage>().Query.edtSql->toPlainText().toStdString());
}

// The text differs from the stored query (which may have Windows line ends).
bool TQuerySourceController::SqlEdited() const {
    auto& options = ModelAs<TQuerySourceOptions>();
    auto& package = PackageAs<TQuerySourceUIPackage>();
    std::string sql = package.Query.edtSql->toPlainText().toStdString();
    return options.GetSql() != ReplaceAll(sql, "\n", "\r\n") && options.GetSql() != sql;
}

void TQuerySourceController::ApplyTypedInput() {
    if (SqlEdited()) OnViewChanged(PackageAs<TQuerySourceUIPackage>().Query.edtSql);
}

bool TQuerySourceController::Validate() {
    auto& package = PackageAs<TQuerySourceUIPackage>();
    if (!package.Query.edtSql->toPlainText().trimmed().isEmpty()) return true;
    ShowInformation("Please input query.");
    package.Query.edtSql->setFocus();
    return false;
}

// Sample data wrapper ----------------------------------------------------------------------------

TShowDataSourceController::TShowDataSourceController(const std::string& originType) {
    auto origin = UIFactory::NewSourceController(originType);
    FOrigin = origin.get();
    AddSubController(std::move(origin));
    FOrigin->OnChange = [this](QObject* sender) {
        ShowData();
        NotifyChange(sender);
    };
}

void TShowDataSourceController::SetModel(TDataConvertModel* model) {
    TSourceController::SetModel(model);
    FOrigin->SetModel(model);
}

void TShowDataSourceController::SetSetType(const std::string& setType) {
    TSourceController::SetSetType(setType);
    FOrigin->SetSetType(setType);
}

void TShowDataSourceController::InitUIForSubControllers() {
    FOrigin->InitUI(&PackageAs<TShowDataSourceUIPackage>().Origin());
}

void TShowDataSourceController::LoadOptions() {
    ShowData();
}

void TShowDataSourceController::ShowData() {
    auto& package = PackageAs<TShowDataSourceUIPackage>();
    auto& options = ModelAs<TSourceOptions>();
    if (package.grdData) ShowNumberedRows(package.grdData, Texts(options.ColumnNames), options.SampleRows);
}

// Source sets ------------------------------------------------------------------------------------

T1ItemSourceSetController::T1ItemSourceSetController(const std::string& sourceType)
    : TSourceSetController(sourceType) {
    auto source = UIFactory::NewSourceController(sourceType);
    FSource = source.get();
    AddSubController(std::move(source));
    FSource->OnChange = [this](QObject* sender) { NotifyChange(sender); };
}

void T1ItemSourceSetController::SetModel(TDataConvertModel* model) {
    TSourceSetController::SetModel(model);
    FSource->SetModel(&ModelAs<TSourceSetOptions>().SourceOptions());
}

void T1ItemSourceSetController::InitUIForSubControllers() {
    FSource->InitUI(UIPackage());
}

TNItemSourceSetController::TNItemSourceSetController(const std::string& itemType, const std::string&)
    : TSourceSetController(itemType) {
    auto choice = UIFactory::NewSourceSetChoiceController(itemType);
    FChoice = choice.get();
    AddSubController(std::move(choice));
    FChoice->OnChange = [this](QObject* sender) { NotifyChange(sender); };
}

void TNItemSourceSetController::SetModel(TDataConvertModel* model) {
    TSourceSetController::SetModel(model);
    FChoice->SetModel(&ModelAs<TNItemSourceSetOptions>().Choice());
}

void TNItemSourceSetController::InitUIForSubControllers() {
    FChoice->InitUI(&PackageAs<TNItemSourceSetUIPackage>().Choice());
}

// Schema choice ----------------------------------------------------------------------------------

void TSchemaChoiceController::CreateView() {
    auto& package = PackageAs<TSchemaChoiceUIPackage>();
    auto view = std::make_unique<TDataConvertView>();
    ShowSchemas(SourceDictionary(), package.Schema.lblSourceSchema, package.Schema.cbbSourceSchema);
    ConnectSelectButtons(view->Context(), package.Items.btnSelectAll, package.Items.btnSelectNone,
                         package.Items.grdTableList);
    QObject::connect(package.Schema.cbbSourceSchema, &QComboBox::currentTextChanged, view->Context(),
                     [this] { OnSchemaChanged(); });
    view->RegisterEvent(package.Schema.cbbSourceSchema, "OnChange");
    QObject::connect(package.Schema.chkShowViews, &QCheckBox::toggled, view->Context(),
                     [this] { OnSchemaChanged(); });
    view->RegisterEvent(package.Schema.chkShowViews, "OnClick");
    SetView(std::move(view));
}

// One row per table (and view) of the schema, checked when chosen.
void TSchemaChoiceController::FillTables(const std::vector<std::string>& chosen) {
    auto& options = ModelAs<TSchemaChoiceOptions>();
    auto& package = PackageAs<TSchemaChoiceUIPackage>();
    QTableWidget* grid = package.Items.grdTableList;
    if (!grid) return;
    try {
        options.SchemaOptions().RefreshTables();
    } catch (const std::exception&) {
        options.SchemaOptions().Tables.clear();
    }
    const std::vector<std::string>& tables = options.SchemaOptions().Tables;
    grid->setColumnCount(2);
    grid->setHorizontalHeaderLabels({"Include", "Table"});
    grid->setRowCount(static_cast<int>(tables.size()));
    for (int row = 0; row < static_cast<int>(tables.size()); ++row) {
        grid->setItem(row, 0,
                      CheckItem(std::find(chosen.begin(), chosen.end(), tables[row]) != chosen.end()));
        grid->setItem(row, 1, ReadOnlyItem(tables[row]));
    }
    grid->horizontalHeader()->setStretchLastSection(true);
}

// Another schema or "Show Views": every table of the new list is chosen.
void TSchemaChoiceController::OnSchemaChanged() {
    auto& options = ModelAs<TSchemaChoiceOptions>();
    auto& package = PackageAs<TSchemaChoiceUIPackage>();
    options.SchemaOptions().Schema = package.Schema.cbbSourceSchema->currentText().toStdString();
    options.SchemaOptions().ShowViews = package.Schema.chkShowViews->isChecked();
    FillTables({});
    QTableWidget* grid = package.Items.grdTableList;
    for (int row = 0; grid && row < grid->rowCount(); ++row) grid->item(row, 0)->setCheckState(Qt::Checked);
    OnViewChanged(package.Schema.cbbSourceSchema);
}

void TSchemaChoiceController::LoadOptions() {
    auto& options = ModelAs<TSchemaChoiceOptions>();
    auto& package = PackageAs<TSchemaChoiceUIPackage>();
    View()->SuspendEvents();
    SelectSchema(package.Schema.cbbSourceSchema, options.SchemaOptions().Schema);
    package.Schema.chkShowViews->setChecked(options.SchemaOptions().ShowViews);
    FillTables(options.ItemsOptions().SelectedItems);
    View()->ResumeEvents();
}

// The chosen tables in the order of the file, then newly checked ones in grid order.
void TSchemaChoiceController::SaveOptions() {
    auto& options = ModelAs<TSchemaChoiceOptions>();
    auto& package = PackageAs<TSchemaChoiceUIPackage>();
    QTableWidget* grid = package.Items.grdTableList;
    if (!grid) return;
    options.SchemaOptions().Schema = package.Schema.cbbSourceSchema->currentText().toStdString();
    options.SchemaOptions().ShowViews = package.Schema.chkShowViews->isChecked();
    std::vector<std::string> checked;
    for (int row = 0; row < grid->rowCount(); ++row)
        if (grid->item(row, 0)->checkState() == Qt::Checked)
            checked.push_back(grid->item(row, 1)->text().toStdString());
    std::vector<std::string> chosen;
    for (const std::string& item : options.ItemsOptions().SelectedItems)
        if (std::find(checked.begin(), checked.end(), item) != checked.end()) chosen.push_back(item);
    for (const std::string& item : checked)
        if (std::find(chosen.begin(), chosen.end(), item) == chosen.end()) chosen.push_back(item);
    options.ItemsOptions().SelectedItems = chosen;
}

bool TSchemaChoiceController::Validate() {
    auto& package = PackageAs<TSchemaChoiceUIPackage>();
    QTableWidget* grid = package.Items.grdTableList;
    if (!ValidateSchema(package.Schema)) return false;
    for (int row = 0; grid && row < grid->rowCount(); ++row)
        if (grid->item(row, 0)->checkState() == Qt::Checked) return true;
    ShowInformation("Please select items.");
    if (grid) grid->setFocus();
    return false;
}
