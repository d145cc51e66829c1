#pragma once
// TSqlForm: the SQL window ("Query") for the source or the target database. Runs the selected text,
// or the whole text: a "select"/"pragma" opens a result grid fetched in blocks, anything else runs
// as a script and reports the affected rows. Statements run on a connection of the window's own,
// off the window's thread: the window stays usable while they run. Also TSqlMruList, the recent
// SQL files.
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QStackedWidget;
class QStatusBar;
class QTextEdit;
class TDBObjectFactory;
class TDbWorker;
class TPanDBGrid;
class TSqlRunner;
class TUniConnection;

// The recent SQL files, newest first, kept in the settings store under
// "Software\Korvane\Marrowgate\SqlFileList".
class TSqlMruList {
  public:
    std::vector<std::string> Files() const;
    // Moves (or adds) the file to the top.
    void Add(const std::string& fileName) const;
    // One action per file in `menu` (cleared first); choosing one moves it to the top and calls
    // `open` with its path.
    void FillMenu(QMenu& menu, std::function<void(const QString& fileName)> open) const;
};

class TSqlForm : public QWidget {
    Q_OBJECT
  public:
    explicit TSqlForm(QWidget* parent = nullptr);
    ~TSqlForm() override;

    // The openers of the main window. The window is not shown; its title is the caller's.
    static TSqlForm* CreateForFactory(TDBObjectFactory& factory, QWidget* parent = nullptr);
    // Fails with the file's error when it cannot be read.
    static TSqlForm* CreateForFile(TDBObjectFactory& factory, const QString& fileName,
                                   QWidget* parent = nullptr);
    // Sets the statement (SetSqlText) and starts it at once ("View Table Data").
    static TSqlForm* CreateForStatement(TDBObjectFactory& factory, const QString& sql,
                                        QWidget* parent = nullptr);

    // A modal window over the active one that runs the statement: what the wizards' "View", "Data"
    // and "Count" open.
    static void ShowStatement(TDBObjectFactory& factory, const std::string& sql);

    // Binds the window to a connection of its own with the settings of the factory's connection.
    void SetFactory(TDBObjectFactory& factory);
    TDBObjectFactory* Factory() const { return FFactory; }
    // On Access a leading "select * from [name]" loses its brackets when the name needs none.
    void SetSqlText(const QString& text);
    QString SqlText() const;
    // Loads the file into the editor and adds it to the recent list; fails with the file's error.
    void LoadFile(const QString& fileName);
    // Saves the editor's text (when not empty), adds the file to the recent list and says so.
    void SaveFile(const QString& fileName);

    // Starts the selection, or the whole text when nothing is selected; RunFinished tells its end.
    // Does nothing while a run goes on.
    void Run();
    bool Running() const { return FRunning; }
    // Shows the window as a centred modal window after starting it.
    void RunModal();
    // Cancels the running statement where the database can (else the script stops after it), runs
    // no further statement of the script, drops its result, and stops reading every row for a copy.
    void StopExecute();
    // Whether the text was edited since it was loaded, saved or set.
    bool TextEdited() const;

    int64_t AffectedRows() const { return FAffectedRows; }
    TPanDBGrid& Grid() const { return *FGrid; }
    QPlainTextEdit& Editor() const { return *FEditor; }
    // The information memo (messages, affected rows) and whether it is the panel shown.
    QTextEdit& Information() const { return *FInfo; }
    bool ResultShown() const;
    QString StatusText() const;

  signals:
    // Sent when the window closes (it deletes itself afterwards).
    void Closed(TSqlForm* form);
    void RunFinished();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    struct TRunResult;
    void BuildControls();
    QWidget* BuildToolBar();
    // Runs the script on the window's connection; on the worker thread.
    void Execute(TUniConnection& connection, const std::string& script, TRunResult& result);
    void Finished(TRunResult& result, const QString& error);
    void ShowProgress(int64_t affected);
    // The busy cue, Execute and Stop follow whether a run or a read of rows goes on.
    void UpdateBusy();
    QString Substituted(const QString& text);
    void AddInfo(const QString& line, const QColor& color);
    void ShowResult();
    void ShowInformation();
    void OpenFileClicked();
    void SaveFileClicked();
    void CellClicked(const QModelIndex& index);

    TDBObjectFactory* FFactory = nullptr;
    QPlainTextEdit* FEditor = nullptr;
    QProgressBar* FBusy = nullptr;
    QStackedWidget* FBottom = nullptr;
    TPanDBGrid* FGrid = nullptr;
    QTextEdit* FInfo = nullptr;
    QStatusBar* FStatusBar = nullptr;
    QAction* FActRun = nullptr;
    QAction* FActStop = nullptr;
    std::unique_ptr<TSqlRunner> FRunner;  // used on the worker thread only
    std::unique_ptr<TDbWorker> FWorker;   // declared after FRunner: ends before it
    std::atomic<bool> FStopRequested = false;
    QTimer FCancelRepeat;
    bool FRunning = false;
    QElapsedTimer FRunTimer;
    int64_t FAffectedRows = 0;
    double FElapsedSeconds = 0;
};
