#pragma once
// TDBObjectView: drives one database's object tree (tables and views under a root node) with its
// schema choice and the tree's popup menu items; the main window supplies the widgets.
#include <QObject>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class TDBDictionary;
class TDBObjectFactory;
class TUniSqlExecutor;

class TDBObjectView : public QObject {
    Q_OBJECT
  public:
    // The widgets are the main window's; the menu items are added to the top of `popup`.
    TDBObjectView(QTreeWidget& tree, QLabel& schemaLabel, QComboBox& schemas, QMenu& popup,
                  QObject* parent = nullptr);
    ~TDBObjectView() override;

    // Called with this view for "View Table Data", and a double click or Enter on a table or view.
    std::function<void(TDBObjectView& sender)> OnViewData;

    // Binds the view to a logged-on database and fills the schemas and the tree.
    void Load(TDBObjectFactory& factory);
    // Empties the schemas and the tree (logoff).
    void Clear();
    // Fills tables and views again.
    void Refresh();
    // The selected node's text when it is a table; else empty.
    std::string GetSelectedTableName() const;
    // The selected node's text when it is a table or a view; else empty.
    std::string GetSelectedObjectName() const;
    std::string GetSchema() const;
    TDBObjectFactory* Factory() const { return FFactory; }

    QAction& CreateTableAction() const { return *FCreateTable; }
    QAction& DropTableAction() const { return *FDropTable; }
    QAction& ViewTableStructAction() const { return *FViewStruct; }
    QAction& ViewTableDataAction() const { return *FViewData; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FillSchemas();
    void BuildTree();
    void FillTablesAndViews();
    void FillFolder(QTreeWidgetItem& folder, const std::vector<std::string>& names, int image);
    void SchemaChanged();
    void SelectionChanged();
    void DropTable();
    void ViewTableStruct();
    void CreateTable();
    void ViewData();
    void PopupAtCurrentNode();
    void EnableItems(bool enabled);
    // The selected node when it lies on the level of tables and views.
    QTreeWidgetItem* SelectedObject() const;
    QTreeWidgetItem* Root() const;

    QTreeWidget& FTree;
    QLabel& FSchemaLabel;
    QComboBox& FSchemas;
    QMenu& FPopup;
    TDBObjectFactory* FFactory = nullptr;
    TDBDictionary* FDictionary = nullptr;
    std::unique_ptr<TUniSqlExecutor> FExecutor;
    QAction* FRefresh;
    QAction* FCreateTable;
    QAction* FDropTable;
    QAction* FViewStruct;
    QAction* FViewData;
};
