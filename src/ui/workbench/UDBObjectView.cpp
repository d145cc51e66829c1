/*
 * Drives a database object tree that the main window supplies: a root node named after the
 * connection's database, with Tables and Views folders filled from the factory's dictionary for
 * the chosen schema. Load binds the factory and dictionary, fills the schema combo, builds the
 * tree and fills it. The schema combo and the tree's selection write SelectedSchema and
 * SelectedTable back into the dictionary. Five actions are added to the top of the popup menu and
 * enabled by Load; drop and structure additionally need a table selected. Table and view nodes are
 * recognized by depth, as grandchildren of the root.
 */
#include "ui/workbench/UDBObjectView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QTreeWidget>

#include "db/UDBObjectFactory.h"
#include "platform/dal/UUniConnection.h"
#include "schema/UTableCreator.h"
#include "ui/common/UMessageBox.h"
#include "ui/wizard/UCreateTableDlg.h"
#include "ui/workbench/UTableStructDlg.h"

namespace {

// Indexes into the pixmap table in ImageOf, so the two orders must match.
enum TImage { imgDatabase, imgTables, imgViews, imgTable, imgView };

QIcon ImageOf(int image) {
    // Both folders share the directory icon; tables get the file icon and views the contents-view
    // icon.
    static const QStyle::StandardPixmap pixmaps[] = {QStyle::SP_DriveHDIcon, QStyle::SP_DirIcon,
                                                     QStyle::SP_DirIcon, QStyle::SP_FileIcon,
                                                     QStyle::SP_FileDialogContentsView};
    return QApplication::style()->standardIcon(pixmaps[image]);
}

QTreeWidgetItem* NewNode(const QString& text, int image) {
    auto* node = new QTreeWidgetItem(QStringList{text});
    node->setIcon(0, ImageOf(image));
    return node;
}

// The busy cursor while the tree fills, restored on every way out.
class TBusyCursor {
  public:
    // Restored in the destructor, so an exception while filling still resets the cursor.
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
};

// The tooltip and the status tip share the hint.
QAction* NewItem(QObject* parent, const char* caption, const char* hint, const char* name) {
    auto* action = new QAction(caption, parent);
    action->setToolTip(hint);
    action->setStatusTip(hint);
    action->setObjectName(name);
    return action;
}

}  // namespace

TDBObjectView::TDBObjectView(QTreeWidget& tree, QLabel& schemaLabel, QComboBox& schemas, QMenu& popup,
                             QObject* parent)
    : QObject(parent),
      FTree(tree),
      FSchemaLabel(schemaLabel),
      FSchemas(schemas),
      FPopup(popup),
      FExecutor(std::make_unique<TUniSqlExecutor>()),
      FRefresh(NewItem(this, "Refresh", "Refresh Object Tree", "actRefresh")),
      FCreateTable(NewItem(this, "Create Table", "Create New Table", "actCreateTable")),
      FDropTable(NewItem(this, "Drop Table", "Drop Table", "actDropTable")),
      FViewStruct(NewItem(this, "View Table Struct", "View Table Struct", "actViewTableStruct")),
      FViewData(NewItem(this, "View Table Data", "View Table Data", "actViewTableData")) {
    connect(FRefresh, &QAction::triggered, this, [this] { Refresh(); });
    connect(FCreateTable, &QAction::triggered, this, [this] { CreateTable(); });
    connect(FDropTable, &QAction::triggered, this, [this] { DropTable(); });
    connect(FViewStruct, &QAction::triggered, this, [this] { ViewTableStruct(); });
    connect(FViewData, &QAction::triggered, this, [this] { ViewData(); });
    // The items go before the menu's existing first action, with a separator between them, so any
    // existing items stay below.
    QAction* first = FPopup.actions().isEmpty() ? nullptr : FPopup.actions().first();
    FPopup.insertActions(first, {FRefresh, FCreateTable, FDropTable, FViewStruct, FViewData});
    if (first) FPopup.insertSeparator(first);
    FTree.setHeaderHidden(true);
    FTree.setContextMenuPolicy(Qt::CustomContextMenu);
    // The node under the mouse is the one the menu's items act on.
    connect(&FTree, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (QTreeWidgetItem* node = FTree.itemAt(at)) FTree.setCurrentItem(node);
        FPopup.popup(FTree.viewport()->mapToGlobal(at));
    });
    // The event filter catches the menu keys.
    FTree.installEventFilter(this);
    connect(&FTree, &QTreeWidget::currentItemChanged, this, [this] { SelectionChanged(); });
    // A double click or Enter on a table or view; on a folder it only opens the folder.
    connect(&FTree, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        if (item && item->parent() && item->parent()->parent()) ViewData();
    });
    connect(&FSchemas, &QComboBox::currentTextChanged, this, [this] { SchemaChanged(); });
    // Starts empty, with the actions disabled until Load.
    Clear();
}

TDBObjectView::~TDBObjectView() = default;

void TDBObjectView::Load(TDBObjectFactory& factory) {
    FFactory = &factory;
    FDictionary = &factory.GetDictionary();
    // The view's own executor runs on the factory's connection; DropTable uses it.
    FExecutor->SetConnection(&factory.GetConnection());
    FillSchemas();
    BuildTree();
    FillTablesAndViews();
    EnableItems(true);
    // Syncs the action states and the dictionary's selected table with the rebuilt tree.
    SelectionChanged();
}

void TDBObjectView::Clear() {
    // Signals are blocked so clearing does not run SchemaChanged.
    QSignalBlocker block(FSchemas);
    FSchemas.clear();
    FSchemas.setEnabled(false);
    FTree.clear();
    EnableItems(false);
}

void TDBObjectView::Refresh() {
    FillTablesAndViews();
}

void TDBObjectView::EnableItems(bool enabled) {
    // All five actions, Refresh included, share one state here.
    for (QAction* action : {FRefresh, FCreateTable, FDropTable, FViewStruct, FViewData})
        action->setEnabled(enabled);
}

void TDBObjectView::FillSchemas() {
    // Blocked so filling and setting the index do not call SchemaChanged; Load builds the tree
    // after this.
    QSignalBlocker block(FSchemas);
    FSchemas.clear();
    bool visible = FDictionary->SupportsSchema();
    FSchemaLabel.setVisible(visible);
    FSchemas.setVisible(visible);
    FSchemas.setEnabled(visible);
    // Without schema support the combo stays empty, so GetSchema yields an empty string for every
    // dictionary call.
    if (!visible) return;
    for (const std::string& schema : FDictionary->GetSchemas())
        FSchemas.addItem(QString::fromStdString(schema));
    // If the current schema is missing, findText gives -1, no item is selected and GetSchema
    // returns empty.
    FSchemas.setCurrentIndex(FSchemas.findText(QString::fromStdString(FDictionary->GetCurrentSchema())));
    FDictionary->SelectedSchema = GetSchema();
}

void TDBObjectView::BuildTree() {
    FTree.clear();
    // The root shows the connection's Database until a schema change replaces it with the schema
    // name.
    QTreeWidgetItem* root = NewNode(QString::fromStdString(FFactory->GetConnection().Database), imgDatabase);
    FTree.addTopLevelItem(root);
    for (auto [text, image] : {std::pair{"Tables", imgTables}, std::pair{"Views", imgViews}}) {
        QTreeWidgetItem* folder = NewNode(text, image);
        // Folders show an expand arrow even when they have no children.
        folder->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        root->addChild(folder);
    }
}

void TDBObjectView::FillTablesAndViews() {
    // Does nothing before Load or after Clear.
    if (!FDictionary || !Root()) return;
    TBusyCursor busy;
    std::string schema = GetSchema();
    // child(0) is Tables and child(1) is Views, the order in which BuildTree adds them.
    FillFolder(*Root()->child(0), FDictionary->GetTables(schema), imgTable);
    FillFolder(*Root()->child(1), FDictionary->GetViews(schema), imgView);
    Root()->setExpanded(true);
    FTree.scrollToTop();
}

void TDBObjectView::FillFolder(QTreeWidgetItem& folder, const std::vector<std::string>& names, int image) {
    // The old nodes are taken out and deleted before the new names are added.
    qDeleteAll(folder.takeChildren());
    for (const std::string& name : names) folder.addChild(NewNode(QString::fromStdString(name), image));
}

void TDBObjectView::SchemaChanged() {
    if (!FDictionary || !Root()) return;
    // From now on the root shows the schema name.
    Root()->setText(0, FSchemas.currentText());
    FDictionary->SelectedSchema = GetSchema();
    FillTablesAndViews();
}

void TDBObjectView::SelectionChanged() {
    // Only nodes under Tables enable drop and structure; views do not.
    bool table = !GetSelectedTableName().empty();
    FDropTable->setEnabled(table);
    FViewStruct->setEnabled(table);
    // Before Load there is no dictionary to update.
    if (FDictionary) FDictionary->SelectedTable = GetSelectedTableName();
}

QTreeWidgetItem* TDBObjectView::Root() const {
    return FTree.topLevelItemCount() ? FTree.topLevelItem(0) : nullptr;
}

QTreeWidgetItem* TDBObjectView::SelectedObject() const {
    QTreeWidgetItem* node = FTree.currentItem();
    // A node with a parent and a grandparent is a table or view; the root and the folders give
    // nullptr.
    return node && node->parent() && node->parent()->parent() ? node : nullptr;
}

std::string TDBObjectView::GetSelectedTableName() const {
    QTreeWidgetItem* node = SelectedObject();
    // A table is a node whose parent is the Tables folder; a view gives an empty name.
    return node && node->parent() == Root()->child(0) ? node->text(0).toStdString() : "";
}

std::string TDBObjectView::GetSelectedObjectName() const {
    QTreeWidgetItem* node = SelectedObject();
    return node ? node->text(0).toStdString() : "";
}

std::string TDBObjectView::GetSchema() const {
    return FSchemas.currentText().toStdString();
}

void TDBObjectView::DropTable() {
    std::string table = GetSelectedTableName();
    // Without a selected table the user is told, and nothing runs.
    if (table.empty()) return ShowInformation("Please select a table.", FTree.window());
    if (!ConfirmOkCancel(QString::fromStdString("Drop table " + table + "?"), FTree.window())) return;
    // The dictionary builds the drop statement, the view's executor runs it, and the tree is then
    // refilled.
    FExecutor->Execute(FDictionary->GetDropTableSql(GetSchema(), table));
    Refresh();
}

void TDBObjectView::ViewTableStruct() {
    std::string table = GetSelectedTableName();
    if (table.empty()) return ShowInformation("Please select a table.", FTree.window());
    std::unique_ptr<TTableInfo> info = FDictionary->GetTableInfo(GetSchema(), table);
    // The creator for the DB type turns the table info into the SQL the structure dialog shows.
    std::unique_ptr<TTableCreator> creator = CreateTableCreator(FFactory->GetDBType());
    creator->SetTableInfo(info.get());
    creator->Prepare();
    TTableStructDlg dialog(*info, creator->GetSql(), FTree.window());
    dialog.exec();
}

void TDBObjectView::CreateTable() {
    std::unique_ptr<TTableCreator> creator = CreateTableCreator(FFactory->GetDBType());
    // Creation runs through the factory's executor, not the view's.
    creator->SetExecutor(&FFactory->GetSqlExecutor());
    TCreateTableDlg dialog(FTree.window());
    dialog.SetTableCreator(creator.get());
    dialog.SetSchemas(*FDictionary);
    dialog.SetSchema(GetSchema());
    dialog.exec();
    // Refreshed only when the dialog reports that a table was created.
    if (dialog.Created()) Refresh();
}

// The menu key and Shift+F10 open the menu at the current node.
bool TDBObjectView::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the tree are inspected; everything else passes on.
    if (watched != &FTree || event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    bool menuKey =
        key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
    if (menuKey) PopupAtCurrentNode();
    // Returns true for a menu key, so the tree does not also handle it.
    return menuKey;
}

void TDBObjectView::PopupAtCurrentNode() {
    QTreeWidgetItem* node = FTree.currentItem();
    // The menu opens at the bottom-left of the current node, or at the viewport's corner when
    // there is no current node.
    QPoint at = node ? FTree.visualItemRect(node).bottomLeft() : QPoint(0, 0);
    FPopup.popup(FTree.viewport()->mapToGlobal(at));
}

void TDBObjectView::ViewData() {
    // Without a handler nothing happens.
    if (OnViewData) OnViewData(*this);
}
