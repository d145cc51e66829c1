/*
 * Builds the workbench window. The left side is a tab page per database, each holding an object
 * tree. The right side is a tab strip over an MDI area, both handed to TDBConvertFormManager.
 * Every action that needs both databases goes into FLoggedOnActions, which SetLoggedOn enables or
 * disables as a group. After the first show, FirstShown logs on when needed and then offers the
 * start dialog. Wizards run through a process-wide TWizardRunner set from outside; when none is
 * set, the user gets a message instead. The toolbar reuses menu actions found by object name, so
 * CreateMenus must run before CreateToolBar.
 */
#include "ui/workbench/UMainForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/UConvertApp.h"
#include "base/UApp.h"
#include "base/UAppObjects.h"
#include "cmdline/ULogonBatchFileCreator.h"
#include "db/UDBObjectFactory.h"
#include "platform/os/UFolders.h"
#include "ui/common/UDesktopOpen.h"
#include "ui/common/UMessageBox.h"
#include "ui/workbench/UDBConvertFormManager.h"
#include "ui/workbench/UDBFacade.h"
#include "ui/workbench/UDBInfoDlg.h"
#include "ui/workbench/UDBObjectView.h"
#include "ui/workbench/UDBToDBLogonForm.h"
#include "ui/workbench/UDialogFactory.h"
#include "ui/workbench/ULogForm.h"
#include "ui/workbench/UScheduledTasksForm.h"
#include "ui/workbench/USqlForm.h"

namespace {

// The file dialog of each kind's saved sessions.
struct TSessionFileDialog {
    // Suffix without a dot; QFileDialog appends it when a typed name has none.
    const char* DefaultExt;
    // "Caption|pattern"; only the part before the bar reaches QFileDialog, through QtFilter.
    const char* Filter;
};

// Any kind not matched here, the table kind included, gets the table session dialog.
TSessionFileDialog SessionFileDialog(const std::string& kind) {
    if (kind == "QueryToTable") return {"ulq", "Import Qeury Session File (*.ulq)|*.ulq"};
    if (kind == "TableSetToTableSet") return {"ula", "Import All Tables Session File (*.ula)|*.ula"};
    if (kind == "TableSetToTable") return {"uls", "Import Similar Tables Session File (*.uls)|*.uls"};
    return {"uld", "Import Table Session File (*.uld)|*.uld"};
}

const char* const SqlFileExt = "sql";
const char* const SqlFileFilter = "Sql File (*.sql)|*.sql";
const char* const NotInBuild = " is not part of this build yet.";

// A function-local static, so the runner exists on first use whatever the order of static
// initialisation; SetWizardRunner assigns into this same object.
TWizardRunner& WizardRunner() {
    static TWizardRunner runner;
    return runner;
}

// "Text (*.x)|*.x" as a file dialog filter: the text before the bar.
QString QtFilter(const QString& filter) {
    // Example: "Sql File (*.sql)|*.sql" gives "Sql File (*.sql)"; a filter without a bar is
    // returned whole.
    return filter.section('|', 0, 0);
}

// Opens an existing document with the desktop's program for it; says so when it does not exist.
void OpenDocument(QWidget* parent, const QString& path) {
    if (!QFileInfo::exists(path)) return ShowInformation("The file \"" + path + "\" does not exist.", parent);
    OpenWithDesktop(path);
}

}  // namespace

// The order matters: CreateActions makes FLogon, FLogoff and FAbout before the menus and toolbar
// add them; CreateLeftPanel creates both views before their OnViewData is set; the form manager
// needs the MDI area and tab bar to exist first.
TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent),
      FLogonForm(
          std::make_unique<TDBToDBLogonForm>(*AppObjects().SourceFactory, *AppObjects().DestFactory, this)),
      FDialogFactory(std::make_unique<TDialogFactory>()),
      FSourceFacade(std::make_unique<TDBFacade>(AppObjects().SourceFactory)),
      FTargetFacade(std::make_unique<TDBFacade>(AppObjects().DestFactory)),
      FSourceFactory(AppObjects().SourceFactory),
      FTargetFactory(AppObjects().DestFactory) {
    setObjectName("MainForm");
    CreateActions();
    auto* splitter = new QSplitter(this);
    splitter->addWidget(CreateLeftPanel());
    auto* right = new QWidget(splitter);
    FChildTabs = new QTabBar(right);
    FChildTabs->setObjectName("pgcChildren");
    FChildTabs->setExpanding(false);
    FChildTabs->setElideMode(Qt::ElideRight);
    FMdiArea = new QMdiArea(right);
    FMdiArea->setObjectName("mdiArea");
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    rightLayout->addWidget(FChildTabs);
    rightLayout->addWidget(FMdiArea, 1);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    // Starting widths of 280 and 1000 pixels; the stretch factor gives any extra width to the
    // right side.
    splitter->setSizes({280, 1000});
    setCentralWidget(splitter);

    FFormManager = std::make_unique<TDBConvertFormManager>(*FMdiArea, *FChildTabs);
    CreateMenus();
    CreateToolBar();
    // Each view passes itself, and ViewTableData tells the sides apart with IsSource.
    for (std::unique_ptr<TDBObjectView>* view : {&FSourceView, &FTargetView})
        (*view)->OnViewData = [this](TDBObjectView& sender) { ViewTableData(sender); };
    // Called after the menus and toolbar so FLoggedOnActions is complete and all of it starts
    // disabled.
    SetLoggedOn(false);
    FAbout->setText("About Marrowgate");
    setWindowTitle("Marrowgate");
    // A small screen gets the whole window, not its top left part.
    resize(QSize(1280, 800).boundedTo(screen()->availableGeometry().size()));
}

TMainForm::~TMainForm() {
    // Runs in the destructor body, while the form manager and MDI area still exist; the member
    // unique_ptrs are destroyed only after this returns.
    FFormManager->CloseAllForms();
}

// The triggered signal's checked flag is ignored, and the handler is copied into the connection.
QAction* TMainForm::NewAction(const QString& caption, const char* name, std::function<void()> handler) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, [handler] { handler(); });
    return action;
}

QAction* TMainForm::NewAction(const QString& caption, const char* name, void (TMainForm::*handler)()) {
    // The member-pointer overload only wraps the call into the std::function overload.
    return NewAction(caption, name, [this, handler] { (this->*handler)(); });
}

void TMainForm::CreateActions() {
    FLogon = NewAction("&Logon", "actLogon", &TMainForm::Logon);
    FLogoff = NewAction("Log&off", "actLogoff", &TMainForm::Logoff);
    FAbout = NewAction("About", "actAbout", &TMainForm::ShowAbout);
}

// The widgets come back through the reference parameters. Object names are built from the name, so
// "Source" gives tabSource, lblSourceSchema, cmbSourceSchema and tvSource. The page has no parent
// until addTab takes it.
QWidget* TMainForm::CreateSidePage(const QString& name, QTreeWidget*& tree, QLabel*& label,
                                   QComboBox*& schemas) {
    auto* page = new QWidget;
    page->setObjectName("tab" + name);
    label = new QLabel("Schema", page);
    label->setObjectName("lbl" + name + "Schema");
    schemas = new QComboBox(page);
    schemas->setObjectName("cmb" + name + "Schema");
    tree = new QTreeWidget(page);
    tree->setObjectName("tv" + name);
    auto* schemaRow = new QHBoxLayout;
    schemaRow->addWidget(label);
    schemaRow->addWidget(schemas, 1);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 4, 2, 2);
    layout->addLayout(schemaRow);
    layout->addWidget(tree, 1);
    return page;
}

QWidget* TMainForm::CreateLeftPanel() {
    FDatabasePages = new QTabWidget;
    FDatabasePages->setObjectName("pgcDatabase");
    FSourcePopup = new QMenu(this);
    FTargetPopup = new QMenu(this);
    // The source page is tab 0 and the target tab 1; Logon relies on these indexes when it passes
    // them to LoadSide.
    for (bool source : {true, false}) {
        QTreeWidget* tree = nullptr;
        QLabel* label = nullptr;
        QComboBox* schemas = nullptr;
        QString name = source ? "Source" : "Target";
        FDatabasePages->addTab(CreateSidePage(name, tree, label, schemas), name + " DB");
        auto view =
            std::make_unique<TDBObjectView>(*tree, *label, *schemas, source ? *FSourcePopup : *FTargetPopup);
        (source ? FSourceView : FTargetView) = std::move(view);
    }
    return FDatabasePages;
}

void TMainForm::CreateMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    file->setObjectName("mnuFile");
    QList<QAction*> wizards, sessions;
    // Each session kind gets a wizard action named "act" plus the kind, and a session action with
    // "Session" added; CreateToolBar looks both up by these names.
    for (const TSessionKind& kind : SessionKinds) {
        std::string id = kind.Kind;
        QAction* wizard = NewAction(kind.Caption, "", [this, id] { StartWizard(id); });
        wizard->setObjectName(QString("act") + kind.Kind);
        wizards << wizard;
        QAction* session = NewAction(QString(kind.Caption) + " Session", "", [this, id] { OpenSession(id); });
        session->setObjectName(QString("act") + kind.Kind + "Session");
        sessions << session;
    }
    QAction* sourceSql =
        NewAction("&Source DB Sql Query", "actSourceSqlQuery", [this] { NewSqlQuery(true); });
    QAction* targetSql =
        NewAction("&Target DB Sql Query", "actTargetSqlQuery", [this] { NewSqlQuery(false); });
    QAction* sourceFile =
        NewAction("Open Source Sql &File", "actOpenSourceSqlFile", [this] { OpenSqlFile(true); });
    QAction* targetFile =
        NewAction("&Open Target Sql File", "actOpenTargetSqlFile", [this] { OpenSqlFile(false); });
    // The target is where loaded rows are looked at: the plain keys open its windows.
    sourceSql->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    targetSql->setShortcut(QKeySequence::New);
    targetFile->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    file->addActions(wizards);
    file->addSeparator();
    file->addActions({sourceSql, targetSql, sourceFile, targetFile});
    QMenu* recentSql = file->addMenu("Recent Sql Files");
    recentSql->setObjectName("mnuRecentSqlFiles");
    // The submenu is refilled each time it opens, so it shows the list as it stands at that
    // moment.
    connect(recentSql, &QMenu::aboutToShow, this, [this, recentSql] { FillRecentSqlFiles(*recentSql); });
    file->addSeparator();
    FSessionMenu = file->addMenu("Open Session");
    FSessionMenu->setObjectName("mnuOpenSession");
    FSessionMenu->addActions(sessions);
    file->addSeparator();
    // Exit goes through close(), so closeEvent can still cancel it.
    QAction* exit = file->addAction("E&xit", this, &QWidget::close);
    exit->setObjectName("actExit");

    QMenu* database = menuBar()->addMenu("&Database");
    database->addActions({FLogon, FLogoff});
    database->addAction(NewAction("Database &Information", "actDBInfo", &TMainForm::ShowDatabaseInformation));

    QMenu* tools = menuBar()->addMenu("&Tools");
    QAction* batch = NewAction("Create &Batch File", "actCreateBatchFile", &TMainForm::CreateBatchFile);
    tools->addAction(batch);
    tools->addAction(NewAction("&Scheduled Tasks", "actScheduledTasks", &TMainForm::ShowScheduledTasks));

    QMenu* window = menuBar()->addMenu("&Window");
    window->addAction(NewAction("&Arrange", "actArrange", [this] { FMdiArea->tileSubWindows(); }));
    window->addAction(NewAction("&Cascade", "actCascade", [this] { FMdiArea->cascadeSubWindows(); }));
    QAction* closeChild = NewAction("C&lose", "actCloseChild", [this] { FMdiArea->closeActiveSubWindow(); });
    closeChild->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::Key_F4)});
    window->addAction(closeChild);
    window->addAction(NewAction("&Minimize All", "actMinimizeAll", [this] {
        for (QMdiSubWindow* child : FMdiArea->subWindowList()) child->showMinimized();
    }));
    window->addAction(
        NewAction("Tile &Horizontally", "actTileHorizontally", [this] { TileChildren(Qt::Horizontal); }));
    window->addAction(
        NewAction("&Tile Vertically", "actTileVertically", [this] { TileChildren(Qt::Vertical); }));

    QMenu* help = menuBar()->addMenu("&Help");
    QAction* content = NewAction("&Content", "actContent", &TMainForm::OpenHelpContent);
    content->setShortcut(QKeySequence::HelpContents);
    help->addAction(content);
    help->addAction(NewAction("Show &Log", "actShowLog", &TMainForm::ShowLog));
    help->addAction(NewAction("Open &Exception File", "actOpenExceptionFile", &TMainForm::OpenExceptionFile));
    help->addSeparator();
    help->addAction(FAbout);

    // Both trees' popups share the same wizard action objects, so enabling or disabling those
    // actions covers the popups too.
    for (QMenu* popup : {FSourcePopup, FTargetPopup}) popup->addActions(wizards);
    // The submenus are added through their menuAction, so disabling one greys out the whole
    // submenu.
    FLoggedOnActions << wizards << sessions << sourceSql << targetSql << sourceFile << targetFile << batch
                     << FSessionMenu->menuAction() << recentSql->menuAction();
}

void TMainForm::CreateToolBar() {
    QToolBar* bar = addToolBar("Main");
    bar->setObjectName("tbMain");
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->setMovable(false);
    bar->addActions({FLogon, FLogoff});
    bar->addSeparator();
    // Each drop-down wraps existing actions in a new menu; InstantPopup opens that menu on a
    // single click, and the menu's action joins the logged-on group.
    auto dropDown = [this, bar](const QString& caption, const char* name, const QList<QAction*>& actions) {
        auto* menu = new QMenu(this);
        menu->addActions(actions);
        QAction* action = menu->menuAction();
        action->setText(caption);
        action->setObjectName(name);
        bar->addAction(action);
        qobject_cast<QToolButton*>(bar->widgetForAction(action))->setPopupMode(QToolButton::InstantPopup);
        FLoggedOnActions << action;
    };
    QList<QAction*> wizards, sessions;
    for (const TSessionKind& kind : SessionKinds) {
        // findChild gives nullptr for a name that is missing, so these must match the names set in
        // CreateMenus.
        wizards << findChild<QAction*>(QString("act") + kind.Kind);
        sessions << findChild<QAction*>(QString("act") + kind.Kind + "Session");
    }
    dropDown("Import", "actImportMenu", wizards);
    dropDown("Sql Query", "actSqlQueryMenu",
             {findChild<QAction*>("actSourceSqlQuery"), findChild<QAction*>("actTargetSqlQuery")});
    dropDown("Open Session File", "actOpenSessionMenu", sessions);
    QAction* selectTask = NewAction("Select Task", "actSelectTask", &TMainForm::SelectTask);
    bar->addAction(selectTask);
    FLoggedOnActions << selectTask;
}

void TMainForm::SetLoggedOn(bool loggedOn) {
    for (QAction* action : FLoggedOnActions) action->setEnabled(loggedOn);
    FLogon->setEnabled(!loggedOn);
    FLogoff->setEnabled(loggedOn);
}

bool TMainForm::ShowLogonWindow() {
    return FLogonForm->Execute();
}

void TMainForm::Logon() {
    // A logon window that reports the databases as not connected leaves the state untouched.
    if (!ShowLogonWindow()) return;
    SetLoggedOn(true);
    FSourceDictionary = &FSourceFactory->GetDictionary();
    LoadSide(*FSourceView, *FSourceFactory, 0, " (Source)");
    FTargetDictionary = &FTargetFactory->GetDictionary();
    LoadSide(*FTargetView, *FTargetFactory, 1, " (Target)");
    // Example caption: "Marrowgate -- Source P: a  Target Q: b", where P and Q are the provider
    // names and a and b the database names.
    setWindowTitle("Marrowgate -- Source " + ProviderOf(true) + ": " +
                   QString::fromStdString(FSourceFacade->DatabaseName()) + "  Target " + ProviderOf(false) +
                   ": " + QString::fromStdString(FTargetFacade->DatabaseName()));
}

void TMainForm::LoadSide(TDBObjectView& view, TDBObjectFactory& factory, int page, const char* suffix) {
    view.Load(factory);
    // Example: provider name "P" with the suffix " (Source)" gives the tab text "P (Source)".
    FDatabasePages->setTabText(page,
                               QString::fromStdString(factory.GetDictionary().GetProviderName()) + suffix);
}

void TMainForm::Logoff() {
    // A child window that refuses to close stops the logoff before either database is touched.
    if (!FFormManager->CloseAllForms()) return;
    // Both Logoff calls run before the result is checked, so a failure on the source still lets
    // the target log off; after any failure the window stays in its logged-on state.
    bool sourceClosed = FSourceFacade->Logoff();
    bool targetClosed = FTargetFacade->Logoff();
    if (!sourceClosed || !targetClosed) return;
    SetLoggedOn(false);
    FSourceView->Clear();
    FTargetView->Clear();
    setWindowTitle("Marrowgate -- Not Logged On");
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the main window open.
    if (!FFormManager->CloseAllForms()) return event->ignore();
    QMainWindow::closeEvent(event);
}

bool TMainForm::IsSource(const TDBObjectView& view) const {
    return &view == FSourceView.get();
}

TDBObjectFactory& TMainForm::FactoryOf(bool source) const {
    return source ? *FSourceFactory : *FTargetFactory;
}

QString TMainForm::ProviderOf(bool source) const {
    return QString::fromStdString(FactoryOf(source).GetDictionary().GetProviderName());
}

void TMainForm::ViewTableData(TDBObjectView& view) {
    bool source = IsSource(view);
    std::string name = view.GetSelectedObjectName();
    // The select-all SQL is built from the schema and name selected on that side's tree.
    if (name.empty())
        return ShowInformation("Please select a " + ProviderOf(source) + " table or view.", this);
    std::string sql = FactoryOf(source).GetDictionary().GetSelectAllSql(view.GetSchema(), name);
    FFormManager->OpenSqlStatement(FactoryOf(source), source, sql);
}

void TMainForm::NewSqlQuery(bool source) {
    FFormManager->NewSqlForm(FactoryOf(source), source);
}

void TMainForm::OpenSqlFile(bool source) {
    QString file = ChooseFile(SqlFileExt, SqlFileFilter);
    if (!file.isEmpty()) FFormManager->OpenSqlFile(FactoryOf(source), source, file.toStdString());
}

void TMainForm::FillRecentSqlFiles(QMenu& menu) {
    TSqlMruList().FillMenu(menu, [this](const QString& file) {
        // The side is chosen when the file is picked, not when the menu is filled.
        bool source = FSourceFacade->IsConnected();
        FFormManager->OpenSqlFile(FactoryOf(source), source, file.toStdString());
    });
}

QString TMainForm::ChooseFile(const QString& defaultExt, const QString& filter) {
    QFileDialog dialog(this, "Open", QString(), QtFilter(filter));
    dialog.setObjectName("OpenDialog");
    // A file that already exists is the only acceptable choice; a cancelled dialog, or one with no
    // selection, returns an empty string.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(defaultExt);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

void TMainForm::OpenSession(const std::string& kind) {
    TSessionFileDialog files = SessionFileDialog(kind);
    QString file = ChooseFile(files.DefaultExt, files.Filter);
    if (!file.isEmpty()) StartWizard(kind, file.toStdString());
}

void TMainForm::SetWizardRunner(TWizardRunner runner) {
    WizardRunner() = std::move(runner);
}

void TMainForm::StartWizard(const std::string& kind, const std::string& fileName) {
    // The runner is treated as modal: the target tree is refreshed and the main window raised only
    // after it returns.
    if (!WizardRunner()) return ShowInformation(QString("The conversion wizard") + NotInBuild, this);
    WizardRunner()(kind, fileName);
    FTargetView->Refresh();  // the tables a run created
    raise();
    activateWindow();
}

void TMainForm::StartTask(const TStartTask& task) {
    switch (task.Action) {
        case TStartTask::NewWizard:
            return StartWizard(task.Kind);
        case TStartTask::OpenSession:
            return OpenSession(task.Kind);
        case TStartTask::OpenFile:
            return StartWizard(task.Kind, task.FileName);
        // None is also what a start dialog closed without a choice is handled as here: nothing is
        // done.
        case TStartTask::None:
            return;
    }
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // showEvent fires on every show, such as after a restore, so FFirstShown limits this to the
    // first one.
    if (FFirstShown) return;
    FFirstShown = true;
    QTimer::singleShot(0, this, &TMainForm::FirstShown);  // once the window is on screen
}

void TMainForm::FirstShown() {
    // Checked again after Logon, because the user may have cancelled it; the start dialog appears
    // only when both databases are connected.
    if (!FSourceFacade->IsConnected() || !FTargetFacade->IsConnected()) Logon();
    if (FSourceFacade->IsConnected() && FTargetFacade->IsConnected())
        StartTask(FDialogFactory->ShowStartDialogOnStart(this));
}

void TMainForm::SelectTask() {
    StartTask(FDialogFactory->ShowStartDialog(this));
}

void TMainForm::ShowDatabaseInformation() {
    TDBInfoDlg dialog(this);
    dialog.exec();
}

void TMainForm::ShowLog() {
    TLogForm dialog(this);
    dialog.exec();
}

void TMainForm::OpenExceptionFile() {
    // The log lies in the folder of the application's name, which on Linux is the executable's
    // lower-case name and not "Marrowgate".
    std::string appName = TApp::Exists() ? TApp::Instance().AppName() : "Marrowgate";
    // The folder string and "exception.log" are joined with no separator added between them.
    OpenDocument(this, QString::fromStdString(GetAppDataFolder(appName) + "exception.log"));
}

// The README installed beside the manual pages (share/doc/marrowgate from the program's bin).
void TMainForm::OpenHelpContent() {
    QString readme = QString::fromStdString(ExecutableFolder()) + "/../share/doc/marrowgate/README.md";
    // When the README is missing, the message shows its absolute path; canonicalFilePath resolves
    // the ".." before the path goes to the desktop.
    if (!QFileInfo::exists(readme))
        return ShowInformation("The help is not installed with this program (" +
                                   QFileInfo(readme).absoluteFilePath() + "). The manual: man marrowgate.",
                               this);
    OpenWithDesktop(QFileInfo(readme).canonicalFilePath());
}

void TMainForm::ShowAbout() {
    ShowMessageBox({.Kind = TMessageKind::Information,
                    .Text = "Marrowgate\nCopies data from Microsoft Access databases into IBM DB2 databases.",
                    .Title = "About Marrowgate"},
                   this);
}

void TMainForm::CreateBatchFile() {
    // The dialog opens only if RegisterLogonBatchFileCreateDlg has been called beforehand.
    ConvertApp().LogonBatchFileCreator().ShowDialog();
}

void TMainForm::ShowScheduledTasks() {
    // An empty set of options goes to the scheduled tasks window.
    TScheduledTasksForm::ShowModal({}, this);
}

// Example: a viewport 1000 pixels high with three children tiled horizontally gives tops of 0, 333
// and 666, each 333 pixels high. Integer division leaves the last pixel row unused.
void TMainForm::TileChildren(Qt::Orientation orientation) {
    QList<QMdiSubWindow*> children = FMdiArea->subWindowList();
    if (children.isEmpty()) return;
    QRect area = FMdiArea->viewport()->rect();
    int n = static_cast<int>(children.size());
    for (int i = 0; i < n; ++i) {
        // Each child leaves its maximized or minimized state first, so the geometry set next
        // applies to a normal window.
        children[i]->showNormal();
        if (orientation == Qt::Horizontal)  // one above the other, each the full width
            children[i]->setGeometry(0, area.height() * i / n, area.width(), area.height() / n);
        else
            children[i]->setGeometry(area.width() * i / n, 0, area.width() / n, area.height());
    }
}
