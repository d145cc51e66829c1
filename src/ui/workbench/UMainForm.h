#pragma once
// TMainForm: the workbench window: logon and logoff of both databases, their object trees, the
// child windows under a strip of tabs, and the menus and toolbar that start conversions and tools.
#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QComboBox;
class QLabel;
class QMdiArea;
class QMenu;
class QTabBar;
class QTabWidget;
class QTreeWidget;
class TDBConvertFormManager;
class TDBDictionary;
class TDBFacade;
class TDBObjectFactory;
class TDBObjectView;
class TDBToDBLogonForm;
class TDialogFactory;
struct TStartTask;

// Runs a conversion wizard of a session kind modally, on a saved session file when one is named.
// The wizards are a layer of their own; the program's start-up sets the runner.
using TWizardRunner = std::function<void(const std::string& kind, const std::string& fileName)>;

class TMainForm : public QMainWindow {
    Q_OBJECT
  public:
    // Takes the application's published source and destination factories.
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // Shows the logon window; when both databases are then connected, enables the actions, fills
    // both trees and names the databases in the caption.
    void Logon();
    // Logs both databases off; when both are closed, disables the actions, empties the trees and
    // closes every child window.
    void Logoff();
    // Opens a child window with the rows of the tree's selected table or view.
    void ViewTableData(TDBObjectView& view);
    // Carries out what the user chose in the start dialog.
    void StartTask(const TStartTask& task);
    // A new wizard of the kind, or one on a saved session file when the name is given.
    void StartWizard(const std::string& kind, const std::string& fileName = "");
    // The file dialog of the kind's sessions, then the wizard on the chosen file.
    void OpenSession(const std::string& kind);
    static void SetWizardRunner(TWizardRunner runner);

    TDBObjectView& SourceView() const { return *FSourceView; }
    TDBObjectView& TargetView() const { return *FTargetView; }
    TDBConvertFormManager& FormManager() const { return *FFormManager; }
    QTabBar& ChildTabs() const { return *FChildTabs; }
    QMdiArea& MdiArea() const { return *FMdiArea; }

  protected:
    void showEvent(QShowEvent* event) override;
    // Closes the child windows first; one whose user keeps it keeps the window open.
    void closeEvent(QCloseEvent* event) override;

  private:
    struct TSide;
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    QWidget* CreateLeftPanel();
    QWidget* CreateSidePage(const QString& name, QTreeWidget*& tree, QLabel*& label, QComboBox*& schemas);
    QAction* NewAction(const QString& caption, const char* name, void (TMainForm::*handler)());
    QAction* NewAction(const QString& caption, const char* name, std::function<void()> handler);
    // Enables what needs both databases (and Logoff), or only Logon.
    void SetLoggedOn(bool loggedOn);
    void LoadSide(TDBObjectView& view, TDBObjectFactory& factory, int page, const char* suffix);
    // The logon window; true when both databases are connected afterwards.
    bool ShowLogonWindow();
    void FirstShown();
    // Asks for a file of the dialog's kind; empty when cancelled.
    QString ChooseFile(const QString& defaultExt, const QString& filter);
    void OpenSqlFile(bool source);
    // The recent SQL files, opened on the source when it is logged on, else on the target.
    void FillRecentSqlFiles(QMenu& menu);
    void NewSqlQuery(bool source);
    bool IsSource(const TDBObjectView& view) const;
    TDBObjectFactory& FactoryOf(bool source) const;
    QString ProviderOf(bool source) const;

    void ShowDatabaseInformation();
    void ShowLog();
    void OpenExceptionFile();
    void OpenHelpContent();
    void ShowAbout();
    void SelectTask();
    void CreateBatchFile();
    void ShowScheduledTasks();
    void TileChildren(Qt::Orientation orientation);

    std::unique_ptr<TDBToDBLogonForm> FLogonForm;
    std::unique_ptr<TDialogFactory> FDialogFactory;
    std::unique_ptr<TDBFacade> FSourceFacade;
    std::unique_ptr<TDBFacade> FTargetFacade;
    TDBObjectFactory* FSourceFactory;
    TDBObjectFactory* FTargetFactory;
    TDBDictionary* FSourceDictionary = nullptr;
    TDBDictionary* FTargetDictionary = nullptr;
    std::unique_ptr<TDBConvertFormManager> FFormManager;
    std::unique_ptr<TDBObjectView> FSourceView;
    std::unique_ptr<TDBObjectView> FTargetView;

    QTabWidget* FDatabasePages = nullptr;
    QTabBar* FChildTabs = nullptr;
    QMdiArea* FMdiArea = nullptr;
    QMenu* FSourcePopup = nullptr;
    QMenu* FTargetPopup = nullptr;
    QMenu* FSessionMenu = nullptr;
    QList<QAction*> FLoggedOnActions;  // enabled only while both databases are logged on
    QAction* FLogon = nullptr;
    QAction* FLogoff = nullptr;
    QAction* FAbout = nullptr;
    bool FFirstShown = false;
};
