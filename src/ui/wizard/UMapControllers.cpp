#include "ui/wizard/UMapControllers.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <algorithm>
#include <functional>

#include "platform/os/UTextUtil.h"
#include "read/UDateFormatMatcher.h"
#include "session/UDestOptions.h"
#include "session/UItemMapOptions.h"
#include "session/USessionValues.h"
#include "session/USourceOptions.h"
#include "ui/common/UMessageBox.h"
#include "ui/wizard/UMapUIPackages.h"
#include "ui/wizard/UWizardControls.h"

namespace {

enum { colInclude, colSource, colDest, colFormat, colNullIf };

struct TColumnMapping {
    int Position;
    std::string Field;
    std::string Format;
    std::string NullIf = "NULL";
};

// A grid column edited through a list of choices; the cell keeps the chosen text.
class TChoiceDelegate : public QStyledItemDelegate {
  public:
    TChoiceDelegate(QObject* parent, std::function<QStringList()> choices, bool editable)
        : QStyledItemDelegate(parent), FChoices(std::move(choices)), FEditable(editable) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* box = new QComboBox(parent);
        box->setEditable(FEditable);
        box->addItem("");
        box->addItems(FChoices());
        // Entries that differ only at their end (".FF2", ".FF3") must not be cut to look alike.
        box->view()->setMinimumWidth(box->view()->sizeHintForColumn(0) + box->view()->frameWidth() * 2 + 24);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<QComboBox*>(editor)->setCurrentText(index.data().toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText());
    }

  private:
    std::function<QStringList()> FChoices;
    bool FEditable;
};

// The source columns that take part with their destination fields. No selection and no field
// list mean every column into the destination's columns in order, as the run does it.
std::vector<TColumnMapping> ColumnMappings(TSourceOptions& source, TDestOptions& dest) {
    std::vector<TColumnMapping> mappings;
    bool byPosition = source.SelectedColumnCount() == 0;
    std::vector<std::string> destFields;
    if (auto* table = dynamic_cast<TTableDestOptions*>(&dest); table && dest.FieldCount() == 0)
        destFields = table->AllFieldNames();
    int count = byPosition ? source.OriginColumnCount() : source.SelectedColumnCount();
    for (int i = 0; i < count; ++i) {
        TColumnMapping mapping{byPosition ? i : std::stoi(source.SelectedColumns[i]), "", ""};
        if (i < dest.FieldCount()) {
            mapping.Field = dest.FieldName(i);
            mapping.Format = dest.FieldFormat(i);
            mapping.NullIf = dest.FieldNullIf(i);
        } else if (i < static_cast<int>(destFields.size())) {
            mapping.Field = destFields[i];
        }
        mappings.push_back(mapping);
    }
    return mappings;
}

}  // namespace

// Field map --------------------------------------------------------------------------------------

void TTableFieldMapController::CreateView() {
    auto& package = PackageAs<TFieldMapUIPackage>();
    auto view = std::make_unique<TDataConvertView>();
    QTableWidget* grid = package.grdFields;
    grid->setColumnCount(5);
    grid->setHorizontalHeaderLabels({"Include", "Source Field", "Dest Field", "Date Format", "NULLIF"});
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setWordWrap(false);  // long column names are cut, the rows stay one line high
    grid->setColumnWidth(colInclude, 60);
    grid->setColumnWidth(colSource, 260);
    grid->setColumnWidth(colDest, 200);
    grid->setColumnHidden(colNullIf, true);  // the NULLIF texts keep their defaults on this page
    grid->setItemDelegateForColumn(colDest, new TChoiceDelegate(
                                                grid, [this] { return DestFieldChoices(); }, false));
    grid->setItemDelegateForColumn(colFormat, new TChoiceDelegate(
                                                  grid, [this] { return FormatChoices(); }, true));
    view->Listen(grid, &QTableWidget::itemChanged, "OnEditChange");
    QObject::connect(grid, &QTableWidget::itemChanged, view->Context(), [this](QTableWidgetItem* item) {
        FEdited = true;
        if (item->column() == colDest) OnDestFieldChosen(item->text().toStdString(), item->row());
    });
    view->RegisterEvent(grid, "OnCellChange");
    ConnectSelectButtons(view->Context(), package.btnSelectAll, package.btnSelectNone, grid);
    SetView(std::move(view));
}

void TTableFieldMapController::ShowMap() {
    auto& package = PackageAs<TFieldMapUIPackage>();
    if (!FSourceOptions || !FDestOptions) return;
    QTableWidget* grid = package.grdFields;
    View()->SuspendEvents();
    const std::vector<std::string>& columns = FSourceOptions->ColumnNames;
    std::vector<TColumnMapping> mappings = ColumnMappings(*FSourceOptions, *FDestOptions);
    grid->setRowCount(static_cast<int>(columns.size()));
    for (int row = 0; row < static_cast<int>(columns.size()); ++row) {
        auto mapping = std::find_if(mappings.begin(), mappings.end(),
                                    [row](const TColumnMapping& m) { return m.Position == row; });
        bool mapped = mapping != mappings.end();
        grid->setItem(row, 0, CheckItem(mapped));
        grid->setItem(row, 1, ReadOnlyItem(columns[row]));
        grid->setItem(row, 2, new QTableWidgetItem(Q(mapped ? mapping->Field : "")));
        grid->setItem(row, 3, new QTableWidgetItem(Q(mapped ? mapping->Format : "")));
        grid->setItem(row, colNullIf, new QTableWidgetItem(Q(mapped ? mapping->NullIf : "NULL")));
    }
    ShowFormatColumn(grid);
    if (package.cbMapColumns) package.cbMapColumns->setChecked(FSourceOptions->MapColumns);
    View()->ResumeEvents();
    FEdited = false;
}

void TTableFieldMapController::LoadOptions() {
    ShowMap();
}

void TTableFieldMapController::SaveOptions() {
    auto& package = PackageAs<TFieldMapUIPackage>();
    if (!FSourceOptions || !FDestOptions || !FEdited) return;
    QTableWidget* grid = package.grdFields;
    FSourceOptions->MapColumns = true;
    FSourceOptions->ClearSelection();
    FDestOptions->ClearFields();
    for (int row = 0; row < grid->rowCount(); ++row) {
        if (grid->item(row, 0)->checkState() != Qt::Checked) continue;
        FSourceOptions->SelectColumn(row);
        TDestItemInfo info;
        info.Name = CellText(grid, row, 2);
        info.Format = CellText(grid, row, 3);
        info.NullIf = CellText(grid, row, colNullIf);
        FDestOptions->AddField(info);
    }
    FEdited = false;
}

bool TTableFieldMapController::Validate() {
    auto& package = PackageAs<TFieldMapUIPackage>();
    QTableWidget* grid = package.grdFields;
    auto checked = [grid](int row) { return grid->item(row, colInclude)->checkState() == Qt::Checked; };
    auto refuse = [grid](const QString& message, int row) {
        ShowInformation(message);
        if (row >= 0) grid->setCurrentCell(row, colDest);
        grid->setFocus();
        return false;
    };
    int first = -1;
    for (int row = grid->rowCount() - 1; row >= 0; --row)
        if (checked(row)) first = row;
    if (first < 0) return refuse("please select table fields.", -1);
    for (int row = 0; row < grid->rowCount(); ++row)
        if (checked(row) && Trim(CellText(grid, row, colDest)).empty())
            return refuse("please config field #" + QString::number(row + 1), row);
    for (int i = 0; i < grid->rowCount(); ++i)
        for (int j = 0; j < grid->rowCount(); ++j)
            if (i != j && checked(i) && checked(j) &&
                CellText(grid, i, colDest) == CellText(grid, j, colDest))
                return refuse("field #" + QString::number(j + 1) + " should not same as field #" +
                                  QString::number(i + 1) + " please change it.",
                              j);
    return CheckUpdateKey(grid);
}

// An update key must be the field of a converted column.
bool TTableFieldMapController::CheckUpdateKey(QTableWidget* grid) const {
    std::string key = FTableDest->GetUpdateKey();
    if (key.empty()) return true;
    for (int row = 0; row < grid->rowCount(); ++row)
        if (grid->item(row, colInclude)->checkState() == Qt::Checked && CellText(grid, row, colDest) == key)
            return true;
    ShowInformation("Please check Update Key: " + Q(key));
    return false;
}

// Wide enough for the longest format, so that each reads in full in the cells.
void TTableFieldMapController::ShowFormatColumn(QTableWidget* grid) const {
    QStringList formats = FormatChoices();
    grid->setColumnHidden(colFormat, formats.isEmpty());
    int width = 0;
    for (const QString& format : formats)
        width = std::max(width, grid->fontMetrics().horizontalAdvance(format));
    grid->setColumnWidth(colFormat, std::max(grid->columnWidth(colFormat), width + 40));
}

QStringList TTableFieldMapController::DestFieldChoices() const {
    return Texts(FTableDest->AllFieldNames());
}

QStringList TTableFieldMapController::FormatChoices() const {
    if (!FTableDest->DateFormatMatcher().IsEnabled()) return {};
    return Texts(FTableDest->DateFormatMatcher().FormatChoices());
}

// A date or time field gets the format its sample values show.
void TTableFieldMapController::OnDestFieldChosen(const std::string& name, int row) {
    auto& package = PackageAs<TFieldMapUIPackage>();
    if (!FSourceOptions || !package.grdFields->item(row, colFormat)) return;
    std::string format = FTableDest->DateFormatMatcher().SuggestFormat(name, row, FSourceOptions->SampleRows);
    package.grdFields->item(row, colFormat)->setText(Q(format));
}

void TTableFieldMapController::DefaultMap() {
    if (!FSourceOptions || FTableDest->FieldCount() > 0) return;
    std::vector<std::string> fields = FTableDest->AllFieldNames();
    FSourceOptions->ClearSelection();
    for (int i = 0; i < static_cast<int>(FSourceOptions->ColumnNames.size()); ++i) {
        std::string name = Trim(FSourceOptions->ColumnNames[i]);
        auto match = std::find_if(fields.begin(), fields.end(),
                                  [&](const std::string& f) { return SameText(f, name); });
        if (match == fields.end()) continue;
        FSourceOptions->SelectColumn(i);
        TDestItemInfo info;
        info.Name = *match;
        info.Format = "auto detect";
        FTableDest->AddField(info);
    }
}

void TTableFieldMapController::SetDestOptions(TDestOptions* options) {
    TFieldMapController::SetDestOptions(options);
    FTableDest = &Wired<TTableDestOptions>(options, "destination");
}

void TTableFieldMapController::OnSourceChanged() {
    if (FDestOptions) FDestOptions->ClearFields();
    DefaultMap();
    ShowMap();
}

void TTableFieldMapController::OnDestChanged() {
    if (FDestOptions) FDestOptions->ClearFields();
    DefaultMap();
    ShowMap();
}

// Item map ---------------------------------------------------------------------------------------

void TNToNItemMapController::CreateView() {
    auto& package = PackageAs<TItemMapUIPackage>();
    auto view = std::make_unique<TDataConvertView>();
    QTableWidget* grid = package.grdTables;
    grid->setColumnCount(5);
    grid->setHorizontalHeaderLabels({"Include", "Source Item", "Destination Item", "Status", "Rows"});
    grid->setColumnWidth(1, 200);
    grid->setColumnWidth(2, 200);
    grid->setItemDelegateForColumn(2, new TChoiceDelegate(
                                          grid, [this] { return DestItemChoices(); }, true));
    grid->horizontalHeader()->setStretchLastSection(true);
    ConnectSelectButtons(view->Context(), package.btnSelectAll, package.btnSelectNone, grid);
    SetView(std::move(view));
}

void TNToNItemMapController::ShowItems() {
    auto& options = ModelAs<TItemMapOptions>();
    auto& package = PackageAs<TItemMapUIPackage>();
    const TItemMapColumnConfig& columns = *package.Columns();
    QTableWidget* grid = package.grdTables;
    std::vector<TItemMapItem>& items = options.Items();
    grid->setRowCount(static_cast<int>(items.size()));
    for (int row = 0; row < static_cast<int>(items.size()); ++row) {
        grid->setItem(row, 0, CheckItem(items[row].Include));
        grid->setItem(row, columns.SourceColumn, ReadOnlyItem(items[row].Source));
        grid->setItem(row, columns.DestColumn, new QTableWidgetItem(Q(items[row].Dest)));
        grid->setItem(row, columns.StatusColumn, ReadOnlyItem(""));
        grid->setItem(row, columns.RowsColumn, ReadOnlyItem(""));
    }
}

// "To Be Created" and the tables of the destination schema.
QStringList TNToNItemMapController::DestItemChoices() const {
    QStringList choices{"To Be Created"};
    auto& options = ModelAs<TItemMapOptions>();
    auto& destSet = Wired<TNItemDestSetOptions>(options.DestSet(), "destination set");
    choices << Texts(Wired<TSchemaContainOptions>(&destSet.Container(), "destination container").Tables);
    return choices;
}

void TNToNItemMapController::LoadOptions() {
    ShowItems();
}

void TNToNItemMapController::SaveOptions() {
    auto& options = ModelAs<TItemMapOptions>();
    auto& package = PackageAs<TItemMapUIPackage>();
    QTableWidget* grid = package.grdTables;
    std::vector<TItemMapItem>& items = options.Items();
    for (int row = 0; row < grid->rowCount() && row < static_cast<int>(items.size()); ++row) {
        items[row].Include = grid->item(row, 0)->checkState() == Qt::Checked;
        items[row].Dest = CellText(grid, row, package.Columns()->DestColumn);
    }
}

bool TNToNItemMapController::Validate() {
    auto& package = PackageAs<TItemMapUIPackage>();
    QTableWidget* grid = package.grdTables;
    for (int row = 0; row < grid->rowCount(); ++row)
        if (grid->item(row, 0)->checkState() == Qt::Checked) return true;
    ShowInformation("please select items");
    return false;
}

// Chosen source tables that have no row yet get one, to a table to be created.
void TNToNItemMapController::OnSourceChanged() {
    auto& options = ModelAs<TItemMapOptions>();
    SaveOptions();
    auto& sourceSet = Wired<TNItemSourceSetOptions>(options.SourceSet(), "source set");
    std::vector<TItemMapItem>& items = options.Items();
    for (const std::string& table : sourceSet.Items()) {
        auto known = std::find_if(items.begin(), items.end(),
                                  [&](const TItemMapItem& item) { return item.Source == table; });
        if (known == items.end()) items.push_back({true, table, MatchDest(table)});
    }
    ShowItems();
}

// Another destination schema: every row goes to its namesake there, or to a table to be created.
void TNToNItemMapController::OnDestChanged() {
    auto& options = ModelAs<TItemMapOptions>();
    SaveOptions();
    for (TItemMapItem& item : options.Items()) item.Dest = MatchDest(item.Source);
    ShowItems();
}

std::string TNToNItemMapController::MatchDest(const std::string& source) const {
    for (const QString& choice : DestItemChoices())
        if (choice != "To Be Created" && SameText(choice.toStdString(), source)) return choice.toStdString();
    return "To Be Created";
}

void TNToNItemMapController::AfterRun() {
    auto& options = ModelAs<TNToNItemMapOptions>();
    auto& package = PackageAs<TItemMapUIPackage>();
    QTableWidget* grid = package.grdTables;
    int destColumn = package.Columns()->DestColumn;
    for (int row = 0; row < grid->rowCount() && row < static_cast<int>(options.Items().size()); ++row)
        if (grid->item(row, 0)->checkState() == Qt::Checked &&
            CellText(grid, row, destColumn) == "To Be Created")
            grid->item(row, destColumn)->setText(Q(options.ItemDest(row)));
}

// Preview ----------------------------------------------------------------------------------------

// Column 0 numbers the sample rows, column i + 1 shows source column i under the field it goes into;
// columns that are not converted are hidden.
void TGridPreviewController::ShowPreview() {
    auto& package = PackageAs<TGridPreviewUIPackage>();
    if (!FSourceOptions || !FDestOptions) return;
    QTableWidget* grid = package.grdPreview;
    std::vector<TColumnMapping> mappings = ColumnMappings(*FSourceOptions, *FDestOptions);
    int columns = FSourceOptions->OriginColumnCount();
    QStringList headers;
    for (int i = 0; i < columns; ++i) {
        auto mapping = std::find_if(mappings.begin(), mappings.end(),
                                    [i](const TColumnMapping& m) { return m.Position == i; });
        headers << (mapping == mappings.end() ? QString() : Q(mapping->Field));
    }
    ShowNumberedRows(grid, headers, FSourceOptions->SampleRows);
    for (int c = 1; c <= columns; ++c) grid->setColumnHidden(c, headers[c - 1].isEmpty());
}
