/*
 * Runs SQL from an editor against a database connection on a worker thread and shows either a
 * result grid or an information panel with errors, affected rows and time. Run replaces DEFINE
 * values and prompted macros, removes DEFINE lines and posts Execute to the worker. Finished then
 * runs on the UI thread and hands the opened query and its first block to the grid model, which
 * reads later blocks on the same worker. StopExecute sets a flag the runner polls, cancels the
 * worker and keeps cancelling on a timer until the run ends. UpdateBusy keeps the busy bar, cursor
 * and actions in line with the run and the block reads.
 */
#include "ui/workbench/USqlForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDialog>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>
#include <fstream>

#include "base/ULogger.h"
#include "db/UDBObjectFactory.h"
#include "db/UDefinedValuesParser.h"
#include "db/USqlRunner.h"
#include "platform/os/UErrors.h"
#include "platform/os/ULocaleSettings.h"
#include "platform/os/UWindowsTextFile.h"
#include "session/UConvertSession.h"
#include "ui/common/UMessageBox.h"
#include "ui/workbench/UDbWorker.h"
#include "ui/workbench/UDlgPrompts.h"
#include "ui/workbench/UPanDBGrid.h"
#include "ui/workbench/UQueryGridModel.h"
#include "ui/workbench/USqlHighlighter.h"

namespace {

// Session key under which recent SQL file names are kept.
const char* const SqlFileListKey = "SqlFileList";
const char* const SqlFilter = "Sql file (*.sql)";
// Widest a column may be after fitting its contents, in pixels.
constexpr int MaxColumnWidth = 200;

// Seconds with the user's decimal separator.
QString SecondsText(double seconds) {
    // Three decimals with the separator swapped in: 1.5 seconds gives "1,500" where the separator
    // is a comma.
    return QString::number(seconds, 'f', 3).replace('.', QChar(FormatSettings().DecimalSeparator));
}

// DEFINE lines only feed the substitution; the database never sees them.
QString WithoutDefineLines(const QString& text) {
    QStringList kept;
    // Any line whose trimmed text starts with "DEFINE " is dropped, indented ones included. Lines
    // are split on '\n' and joined back with '\n'.
    for (const QString& line : text.split('\n'))
        if (!line.trimmed().startsWith("DEFINE ")) kept << line;
    return kept.join('\n');
}

}  // namespace

// ---- TSqlMruList

std::vector<std::string> TSqlMruList::Files() const {
    return RecentSessionFiles(SqlFileListKey);
}

void TSqlMruList::Add(const std::string& fileName) const {
    AddRecentSessionFile(SqlFileListKey, fileName);
}

void TSqlMruList::FillMenu(QMenu& menu, std::function<void(const QString& fileName)> open) const {
    menu.clear();
    for (const std::string& file : Files()) {
        QString name = QString::fromStdString(file);
        // Choosing a file from the menu adds it to the recent list again before open is called.
        menu.addAction(name, [this, name, open] {
            Add(name.toStdString());
            open(name);
        });
    }
}

// ---- TSqlForm

TSqlForm::TSqlForm(QWidget* parent) : QWidget(parent), FRunner(std::make_unique<TSqlRunner>()) {
    setObjectName("SqlForm");
    setWindowTitle("Query");
    setAttribute(Qt::WA_DeleteOnClose);
    BuildControls();
    // The runner polls this to learn of a stop. The flag is atomic because the runner reads it on
    // the worker thread while the UI thread sets it.
    FRunner->StopRequested = [this] { return FStopRequested.load(); };
    // A cancel that comes before the window's connection is open, or while the engine is between
    // two of its own steps, finds nothing to stop: it is repeated until the run ends.
    FCancelRepeat.setInterval(100);
    // Each 100 ms tick cancels again; Finished stops the timer.
    connect(&FCancelRepeat, &QTimer::timeout, this, [this] { FWorker->Cancel(); });
}

TSqlForm::~TSqlForm() = default;

QWidget* TSqlForm::BuildToolBar() {
    auto* bar = new QToolBar(this);
    bar->setObjectName("ToolBar");
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction* load = bar->addAction("Open Sql File", this, &TSqlForm::OpenFileClicked);
    load->setObjectName("tbLoad");
    load->setShortcut(QKeySequence::Open);
    QAction* save = bar->addAction("Save Sql", this, &TSqlForm::SaveFileClicked);
    save->setObjectName("tbSave");
    save->setShortcut(QKeySequence::Save);
    QAction* clear = bar->addAction("Clear Text", this, [this] { FEditor->clear(); });
    clear->setObjectName("actClear");
    bar->addSeparator();
    FActRun = bar->addAction("Execute", this, &TSqlForm::Run);
    FActRun->setObjectName("actRun");
    // Four keys run the SQL: F5, Ctrl with Return, Ctrl with keypad Enter, and F8.
    FActRun->setShortcuts({QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_Return),
                           QKeySequence(Qt::CTRL | Qt::Key_Enter), QKeySequence(Qt::Key_F8)});
    FActRun->setToolTip("Execute (F5, Ctrl+Enter)");
    FActStop = bar->addAction("Stop Fetch", this, &TSqlForm::StopExecute);
    FActStop->setObjectName("actStopExecute");
    FActStop->setEnabled(false);
    bar->addSeparator();
    QAction* wrap = bar->addAction("Word Wrap");
    wrap->setObjectName("btnWrap");
    wrap->setCheckable(true);
    connect(wrap, &QAction::toggled, this, [this](bool on) {
        FEditor->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    });
    // Open, Save and Execute are also added to the form with widget-with-children context, so
    // their keys work anywhere inside this form and nowhere else.
    for (QAction* action : {load, save, FActRun}) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }
    return bar;
}

void TSqlForm::BuildControls() {
    FEditor = new QPlainTextEdit(this);
    FEditor->setObjectName("edtSql");
    FEditor->setFont(SqlEditorFont());
    FEditor->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The highlighter is parented to the editor's document, which owns it.
    new TSqlHighlighter(FEditor->document());

    FGrid = new TPanDBGrid(this);
    // The context menu lists the grid's own actions, Font and Copy.
    FGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* font = new QAction("Font", FGrid);
    font->setObjectName("actFont");
    connect(font, &QAction::triggered, this, [this] {
        bool ok = false;
        QFont chosen = QFontDialog::getFont(&ok, FGrid->font(), this);
        if (ok) FGrid->setFont(chosen);
    });
    auto* copy = new QAction("Copy", FGrid);
    copy->setObjectName("actCopyGrid");
    copy->setToolTip("Copy From Grid");
    // Copy runs in the grid, which may first wait for all rows to be read.
    connect(copy, &QAction::triggered, FGrid, &TPanDBGrid::CopyToClipboard);
    FGrid->addActions({font, copy});
    connect(FGrid, &QTableView::clicked, this, &TSqlForm::CellClicked);
    // The busy display follows block reads as well, not only the statement run.
    connect(&FGrid->Model(), &TQueryGridModel::FetchingChanged, this, &TSqlForm::UpdateBusy);
    connect(&FGrid->Model(), &TQueryGridModel::FetchFailed, this,
            [this](const QString& error) { FStatusBar->showMessage(error); });

    FInfo = new QTextEdit(this);
    FInfo->setObjectName("mmoInfo");
    FInfo->setReadOnly(true);
    FBottom = new QStackedWidget(this);
    FBottom->addWidget(FGrid);
    FBottom->addWidget(FInfo);
    // The form starts on the information panel; ShowResult switches to the grid.
    FBottom->setCurrentWidget(FInfo);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(FEditor);
    splitter->addWidget(FBottom);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);
    FStatusBar = new QStatusBar(this);
    FStatusBar->setObjectName("StatusBar");
    FStatusBar->setSizeGripEnabled(false);
    FBusy = new QProgressBar(FStatusBar);
    FBusy->setObjectName("barBusy");
    FBusy->setRange(0, 0);  // moves without a share: how long a statement takes is not known
    FBusy->setMaximumWidth(160);
    FBusy->setTextVisible(false);
    FBusy->hide();
    FStatusBar->addPermanentWidget(FBusy);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(BuildToolBar());
    layout->addWidget(splitter, 1);
    layout->addWidget(FStatusBar);
}

TSqlForm* TSqlForm::CreateForFactory(TDBObjectFactory& factory, QWidget* parent) {
    auto* form = new TSqlForm(parent);
    form->SetFactory(factory);
    return form;
}

TSqlForm* TSqlForm::CreateForFile(TDBObjectFactory& factory, const QString& fileName, QWidget* parent) {
    // The unique_ptr deletes the form if LoadFile throws; release hands it to the caller on
    // success.
    std::unique_ptr<TSqlForm> form(CreateForFactory(factory, parent));
    form->LoadFile(fileName);
    return form.release();
}

TSqlForm* TSqlForm::CreateForStatement(TDBObjectFactory& factory, const QString& sql, QWidget* parent) {
    TSqlForm* form = CreateForFactory(factory, parent);
    form->SetSqlText(sql);
    // Runs at once; the outcome arrives later through Finished and RunFinished.
    form->Run();
    return form;
}

void TSqlForm::ShowStatement(TDBObjectFactory& factory, const std::string& sql) {
    // A modal run on a stack object; RunModal turns off delete-on-close, so Qt does not delete it.
    TSqlForm form(QApplication::activeWindow());
    form.SetFactory(factory);
    form.setWindowTitle(QString::fromStdString(sql));
    form.SetSqlText(QString::fromStdString(sql));
    form.RunModal();
}

void TSqlForm::SetFactory(TDBObjectFactory& factory) {
    FFactory = &factory;
    // Clearing first drops the old result, and any block still coming from the previous worker,
    // before the worker is replaced.
    FGrid->Model().Clear();
    FWorker = std::make_unique<TDbWorker>(factory.GetConnection());
    // The runner is detached from any connection; Execute attaches it to the worker's connection
    // on the first run.
    FRunner->SetConnection(nullptr);
    // The grid reads rows a block at a time, so the query's FetchAll option is turned off.
    FRunner->Query().SpecificOptions["FetchAll"] = "False";
}

void TSqlForm::SetSqlText(const QString& text) {
    QString sql = text;
    // For Access, a text starting with "select * from [Name]" loses the brackets when Name is a
    // plain identifier: "select * from [Orders]" becomes "select * from Orders". Names with
    // spaces, uppercase SELECT and later statements are left as they are.
    static const QRegularExpression plainName(R"(^select \* from \[([A-Za-z_][A-Za-z0-9_]*)\])");
    if (FFactory && FFactory->GetDBType() == "Access") sql.replace(plainName, R"(select * from \1)");
    FEditor->setPlainText(sql);
}

QString TSqlForm::SqlText() const {
    return FEditor->toPlainText();
}

bool TSqlForm::TextEdited() const {
    return FEditor->document()->isModified();
}

bool TSqlForm::ResultShown() const {
    return FBottom->currentWidget() == FGrid;
}

QString TSqlForm::StatusText() const {
    return FStatusBar->currentMessage();
}

void TSqlForm::AddInfo(const QString& line, const QColor& color) {
    FInfo->setTextColor(color);
    FInfo->append(line);
}

void TSqlForm::ShowResult() {
    FBottom->setCurrentWidget(FGrid);
}

void TSqlForm::ShowInformation() {
    FBottom->setCurrentWidget(FInfo);
}

// What a run brings back from the worker thread.
struct TSqlForm::TRunResult {
    std::vector<std::string> Errors;
    int64_t Affected = 0;
    bool Opened = false;
    TQueryGridModel::TFirstBlock First;
    int64_t RecordCount = -1;  // -1: not counted
};

void TSqlForm::Run() {
    if (!FWorker || FRunning) return;
    // A selection runs on its own; without one the whole text runs.
    QString text =
        FEditor->textCursor().hasSelection() ? FEditor->textCursor().selectedText() : FEditor->toPlainText();
    text.replace(QChar::ParagraphSeparator, '\n');  // line breaks of a selection
    TLog::GetLogger().Debug(text.toStdString());
    // Substitution comes first because the DEFINE lines supply its values; the lines are removed
    // afterwards.
    std::string script = WithoutDefineLines(Substituted(text)).toStdString();
    FAffectedRows = 0;
    FElapsedSeconds = 0;
    // The flag is reset before posting, so a stop from the previous run doesn't stop this one.
    FStopRequested = false;
    FStatusBar->clearMessage();
    // The grid is cleared before the run, so no block of the old result lands while the new run
    // goes on.
    FGrid->Model().Clear();
    FInfo->clear();
    FInfo->setTextColor(Qt::black);
    FInfo->setPlainText("Executing...");
    ShowInformation();
    // FRunning also makes a second Run return at once until Finished.
    FRunning = true;
    FRunTimer.start();
    UpdateBusy();
    // The result is shared by the job and the completion, which run on different threads at
    // different times.
    auto result = std::make_shared<TRunResult>();
    FWorker->Post(
        [this, script, result](TUniConnection& connection) { Execute(connection, script, *result); },
        [this, result](const QString& error) { Finished(*result, error); }, this);
}

void TSqlForm::Execute(TUniConnection& connection, const std::string& script, TRunResult& result) {
    // The runner is attached to the worker's connection only when it differs, which happens on the
    // first run after SetFactory.
    if (FRunner->Query().Connection() != &connection) FRunner->SetConnection(&connection);
    // The database helper decides whether a record count is taken for this script; the count is
    // read only then.
    FRunner->RecordCounting =
        TDBObjectFactory::CreateDBHelper(connection.ProviderName)->CanUseRecordCount(connection, script);
    // Errors are collected into the result and shown by Finished.
    FRunner->OnError = [&result](const std::string& message) { result.Errors.push_back(message); };
    FRunner->OnProgress = [this](int64_t affected) {
        // Progress reaches the UI thread through Report; ShowProgress ignores it once the run has
        // finished.
        FWorker->Report([this, affected] { ShowProgress(affected); }, this);
    };
    result.Opened = FRunner->Execute(script);
    result.Affected = FRunner->AffectedRows();
    if (!result.Opened) return;
    if (FStopRequested) {  // a result nobody waits for any more
        FRunner->Query().Close();
        result.Opened = false;
        return;
    }
    // The first block is read here on the worker, with the open, so the grid has rows as soon as
    // it is shown.
    result.First = TQueryGridModel::ReadFirstBlock(FRunner->Query());
    if (FRunner->RecordCounting) result.RecordCount = FRunner->Query().RecordCount();
}

void TSqlForm::ShowProgress(int64_t affected) {
    // A report arriving after Finished would overwrite the final text, so it is ignored.
    if (!FRunning) return;
    FInfo->setTextColor(Qt::black);
    FInfo->setPlainText("Executing... " + QString::number(affected) + " Affected");
}

void TSqlForm::Finished(TRunResult& result, const QString& error) {
    FRunning = false;
    FCancelRepeat.stop();
    FAffectedRows = result.Affected;
    // Measured from the post in Run to this completion, so it includes any time spent waiting for
    // the worker.
    FElapsedSeconds = static_cast<double>(FRunTimer.elapsed()) / 1000.0;
    FInfo->clear();
    // A failure of the job itself is added to the runner's errors; each message is followed by an
    // empty line.
    if (!error.isEmpty()) result.Errors.push_back(error.toStdString());
    for (const std::string& message : result.Errors) {
        AddInfo(QString::fromStdString(message), Qt::red);
        AddInfo("", Qt::red);
    }
    if (result.Opened) {
        ShowResult();
        // The model reads later blocks from the runner's query on the same worker.
        FGrid->Model().SetResult(*FWorker, FRunner->Query(), std::move(result.First));
        FGrid->resizeColumnsToContents();
        // Columns fit their contents, up to 200 pixels.
        FGrid->NarrowColumns(MaxColumnWidth);
        QString status;
        // The record count appears only when it was taken, e.g. "42 record(s)  0.153 second(s)"
        // with a point as separator.
        if (result.RecordCount >= 0) status = QString::number(result.RecordCount) + " record(s)  ";
        FStatusBar->showMessage(status + SecondsText(FElapsedSeconds) + " second(s)");
    } else {
        ShowInformation();
        // A stop that came before any result adds "Stopped." above the affected rows and the time.
        if (FStopRequested) AddInfo("Stopped.", Qt::black);
        AddInfo(QString::number(FAffectedRows) + " Affected", Qt::black);
        AddInfo(SecondsText(FElapsedSeconds) + " seconds. ", Qt::black);
    }
    UpdateBusy();
    emit RunFinished();
}

void TSqlForm::UpdateBusy() {
    // Busy while the statement runs or the grid is reading a block.
    bool busy = FRunning || FGrid->Model().Fetching();
    FBusy->setVisible(busy);
    // Execute needs an idle run and a worker; it stays enabled while the grid reads blocks.
    FActRun->setEnabled(!FRunning && FWorker);
    // Stop is offered only while busy and not yet asked for.
    FActStop->setEnabled(busy && !FStopRequested);
    if (busy)
        FEditor->viewport()->setCursor(Qt::BusyCursor);
    else
        FEditor->viewport()->unsetCursor();
    // The status text is set only during the run; block reads leave the status that Finished set.
    if (FRunning) FStatusBar->showMessage(FStopRequested ? "Stopping..." : "Executing...");
}

QString TSqlForm::Substituted(const QString& text) {
    std::string script = text.toStdString();
    std::vector<std::string> lines = SplitTextLines(script);
    // DEFINE values are collected from the lines of the text and then substituted into the whole
    // script.
    TDefinedValuesParser parser(lines);
    parser.CollectDefinedValues();
    script = parser.Substitute(script);
    TNameValueList values;
    // A value is asked for each macro name found; a cancelled prompt gives an empty value instead
    // of stopping the run.
    for (const std::string& name : FindMacroNames(script)) {
        QString value;
        if (!DlgPrompts().Input("Set Value", "Enter value for \"" + QString::fromStdString(name) + "\"",
                                value))
            value.clear();
        values.SetValue(name, value.toStdString());
    }
    return QString::fromStdString(SetMacroValues(script, values));
}

void TSqlForm::StopExecute() {
    // The first stop sets the flag, cancels and starts the repeat timer; a second click while
    // stopping does nothing more here.
    if (FRunning && !FStopRequested) {
        FStopRequested = true;
        FWorker->Cancel();
        FCancelRepeat.start();
    }
    // Also ends a FetchAll chain, whether or not a statement is running.
    FGrid->Model().StopFetching();
    UpdateBusy();
}

void TSqlForm::RunModal() {
    setWindowFlags(Qt::Dialog);
    setWindowModality(Qt::ApplicationModal);
    // Turned off because ShowStatement's form is a local object; the Closed signal ends the local
    // loop instead.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The run starts before the form is shown, so it appears showing "Executing...".
    Run();
    resize(900, 600);
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    QEventLoop loop;
    connect(this, &TSqlForm::Closed, &loop, &QEventLoop::quit);
    // Blocks here, handling events, until closeEvent emits Closed.
    loop.exec();
}

void TSqlForm::LoadFile(const QString& fileName) {
    // ReadWindowsTextFile may throw; OpenFileClicked and CreateForFile deal with that.
    FEditor->setPlainText(QString::fromStdString(ReadWindowsTextFile(fileName.toStdString())));
    // Loaded text is not an edit, so closing the form doesn't ask to save it.
    FEditor->document()->setModified(false);
    TSqlMruList().Add(fileName.toStdString());
}

void TSqlForm::SaveFile(const QString& fileName) {
    // Empty text writes nothing and leaves the file as it was.
    if (FEditor->toPlainText().isEmpty()) return;
    QFile file(fileName);
    // The text is written as UTF-8; a failed open or write throws with the file's error text.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(FEditor->toPlainText().toUtf8()) < 0)
        throw EError("Cannot write file " + fileName.toStdString() + ": " + file.errorString().toStdString());
    file.close();
    FEditor->document()->setModified(false);
    TSqlMruList().Add(fileName.toStdString());
    ::ShowInformation("Sql File \"" + fileName + "\" Saved");  // the message box, not the panel
}

void TSqlForm::OpenFileClicked() {
    QString file = DlgPrompts().ChooseFile(false, "Open Sql File", SqlFilter, "sql");
    if (file.isEmpty()) return;
    try {
        LoadFile(file);
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
    }
}

void TSqlForm::SaveFileClicked() {
    if (FEditor->toPlainText().isEmpty()) return;
    QString file = DlgPrompts().ChooseFile(true, "Save Sql", SqlFilter, "sql");
    if (file.isEmpty()) return;
    try {
        SaveFile(file);
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
    }
}

// Long texts open in the text viewer.
void TSqlForm::CellClicked(const QModelIndex& index) {
    // Only memo columns open a viewer; clicks on other columns do nothing here.
    if (!FGrid->Model().IsLongText(index.column())) return;
    QDialog viewer(this);
    viewer.setObjectName("TextViewer");
    viewer.setWindowTitle("Text");
    // The viewer shows the model's display string for the cell, which is all the grid holds.
    auto* memo = new QPlainTextEdit(index.data().toString(), &viewer);
    memo->setReadOnly(true);
    auto* layout = new QVBoxLayout(&viewer);
    layout->addWidget(memo);
    viewer.resize(600, 400);
    viewer.exec();
}

void TSqlForm::closeEvent(QCloseEvent* event) {
    // A No answer ignores the close event, so the form and its text stay.
    if (TextEdited() &&
        !ConfirmYesNo("The SQL text was changed and not saved. Close the window anyway?", this))
        return event->ignore();
    // Clearing drops any blocks still on their way; Closed then ends RunModal's loop.
    FGrid->Model().Clear();
    emit Closed(this);
    QWidget::closeEvent(event);
}
