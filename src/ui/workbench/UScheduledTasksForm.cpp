/*
 * Edits the user's crontab through a dialog. A table lists the tasks read from the crontab, and a
 * group of fields builds a schedule whose next run times are previewed as the fields change. Every
 * change (add, enable, disable, change schedule, delete) goes through ChangeCrontab. It reads the
 * crontab again, applies the change to a TCronTable, writes the text back and reloads the table.
 * The selected task is identified by its name column, and the script column's user data holds the
 * path that Run Now starts with /bin/sh from the home folder.
 */
#include "ui/workbench/UScheduledTasksForm.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "cmdline/UCronExpression.h"
#include "cmdline/UCronTable.h"
#include "cmdline/UCrontabCommand.h"
#include "ui/common/UMessageBox.h"

namespace {

// Column order of the task table; colCount sizes the table, and the cells list in Reload follows
// the same order.
enum TColumn { colName, colSchedule, colScript, colStatus, colNextRun, colCount };
// Indexes of the schedule combo box entries, in the order they are added.
enum TKindIndex { kindDaily, kindWeekly, kindMonthly, kindExpression };
// Number of run times shown in the preview; the list is sized for one line more than this.
const int kPreviewRuns = 5;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The Next Run column shows empty text for a disabled task and a fixed text for a start-up
// schedule. Otherwise it shows the first run after now, or "never" when there is none.
QString NextRunText(const TCronTask& task) {
    if (!task.Enabled) return {};
    TCronExpression expression(task.Schedule);
    if (expression.AtStartup()) return "at start-up";
    auto runs = expression.NextRuns(TCronTime::Now(), 1);
    return runs.empty() ? "never" : Q(runs.front().Text());
}

}  // namespace

TScheduledTasksForm::TScheduledTasksForm(QWidget* parent) : QDialog(parent) {
    setObjectName("ScheduledTasksForm");
    setWindowTitle("Scheduled Tasks");
    BuildControls();
    UpdatePreview();
}

void TScheduledTasksForm::BuildControls() {
    auto* layout = new QVBoxLayout(this);

    // The table starts empty; Reload adds the rows.
    FTasks = new QTableWidget(0, colCount, this);
    FTasks->setObjectName("grdTasks");
    FTasks->setHorizontalHeaderLabels({"Name", "Schedule", "Script", "Status", "Next Run"});
    FTasks->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTasks->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are read-only; all changes go through the buttons and the crontab.
    FTasks->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTasks->verticalHeader()->hide();
    FTasks->setWordWrap(false);
    // Columns fit their text, except Script, which takes the spare width.
    FTasks->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    FTasks->horizontalHeader()->setSectionResizeMode(colScript, QHeaderView::Stretch);
    layout->addWidget(FTasks, 1);

    auto* taskButtons = new QHBoxLayout;
    // autoDefault is off, so Enter in a field doesn't trigger one of these buttons.
    auto button = [&](const char* caption, const char* name, QBoxLayout* into) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        into->addWidget(b);
        return b;
    };
    connect(button("Enable", "btnEnable", taskButtons), &QPushButton::clicked, this,
            [this] { SetSelectedEnabled(true); });
    connect(button("Disable", "btnDisable", taskButtons), &QPushButton::clicked, this,
            [this] { SetSelectedEnabled(false); });
    connect(button("Delete", "btnDelete", taskButtons), &QPushButton::clicked, this,
            &TScheduledTasksForm::DeleteSelected);
    connect(button("Run Now", "btnRunNow", taskButtons), &QPushButton::clicked, this,
            &TScheduledTasksForm::RunSelected);
    taskButtons->addStretch();
    connect(button("Refresh", "btnRefresh", taskButtons), &QPushButton::clicked, this,
            &TScheduledTasksForm::Reload);
    layout->addLayout(taskButtons);

    layout->addWidget(BuildTaskGroup());

    // Shows a crontab read error below the task group; Reload hides it again after a successful
    // read.
    FNotice = new QLabel(this);
    FNotice->setObjectName("lblNotice");
    FNotice->setWordWrap(true);
    FNotice->setStyleSheet("color: #b00020");
    FNotice->hide();
    layout->addWidget(FNotice);

    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    close->button(QDialogButtonBox::Close)->setObjectName("btnClose");
    // Close rejects the dialog, which ends the exec call in ShowModal.
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(close);
    resize(760, 560);
}

// The task fields: name, script and schedule, with the preview of the next runs.
QGroupBox* TScheduledTasksForm::BuildTaskGroup() {
    auto* group = new QGroupBox("Task", this);
    group->setObjectName("grpTask");
    auto* form = new QFormLayout;
    FName = new QLineEdit(this);
    FName->setObjectName("edtTaskName");
    form->addRow("Name", FName);

    auto* scriptRow = new QHBoxLayout;
    FScript = new QLineEdit(this);
    FScript->setObjectName("edtScriptFile");
    auto* browse = new QToolButton(this);
    browse->setObjectName("btnScriptFile");
    browse->setText("...");
    scriptRow->addWidget(FScript);
    scriptRow->addWidget(browse);
    form->addRow("Script", scriptRow);
    connect(browse, &QToolButton::clicked, this, [this] {
        // The dialog starts from the path already typed. A cancelled dialog returns empty text and
        // changes nothing.
        QString file = QFileDialog::getOpenFileName(this, QString(), FScript->text(), "Batch files (*.sh)");
        if (!file.isEmpty()) SetScriptFile(file);
    });

    FKind = new QComboBox(this);
    FKind->setObjectName("cboSchedule");
    // The entry order must match TKindIndex.
    FKind->addItems({"Daily", "Weekly", "Monthly", "Cron Expression"});
    form->addRow("Schedule", FKind);

    // New schedules start at 02:00.
    FTime = new QTimeEdit(QTime(2, 0), this);
    FTime->setObjectName("tmeTime");
    FTime->setDisplayFormat("HH:mm");
    FWeekDay = new QComboBox(this);
    FWeekDay->setObjectName("cboWeekDay");
    FWeekDay->addItems({"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"});
    FMonthDay = new QSpinBox(this);
    FMonthDay->setObjectName("spnMonthDay");
    FMonthDay->setRange(1, 31);
    // The expression field starts with the same daily 02:00 schedule as the time field.
    FExpression = new QLineEdit("0 2 * * *", this);
    FExpression->setObjectName("edtCronExpression");
    FExpression->setToolTip(
        "minute hour day-of-month month day-of-week, or @daily, @weekly, @monthly, @hourly");
    // A fixed size keeps the short fields from stretching across the form.
    for (QWidget* field : std::initializer_list<QWidget*>{FKind, FTime, FWeekDay, FMonthDay})
        field->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    form->addRow("Time", FTime);
    form->addRow("Day of Week", FWeekDay);
    form->addRow("Day of Month", FMonthDay);
    form->addRow("Cron Expression", FExpression);

    FNextRuns = new QListWidget(this);
    FNextRuns->setObjectName("lstNextRuns");
    // Room for kPreviewRuns+1 lines, so a start-up entry fits beside five runs, plus 8 pixels. At
    // a 16-pixel line height this is 16*6+8 = 104.
    FNextRuns->setMaximumHeight(FNextRuns->fontMetrics().height() * (kPreviewRuns + 1) + 8);
    form->addRow("Next Runs", FNextRuns);

    auto* add = new QPushButton("Add Task", this);
    add->setObjectName("btnAddTask");
    add->setAutoDefault(false);
    auto* change = new QPushButton("Change Schedule", this);
    change->setObjectName("btnChangeSchedule");
    change->setAutoDefault(false);
    change->setToolTip("Gives the selected task the schedule above.");
    auto* groupButtons = new QHBoxLayout;
    groupButtons->addWidget(add);
    groupButtons->addWidget(change);
    form->addRow(QString(), groupButtons);
    connect(add, &QPushButton::clicked, this, &TScheduledTasksForm::AddTask);
    connect(change, &QPushButton::clicked, this, &TScheduledTasksForm::SetSelectedSchedule);
    group->setLayout(form);

    // Shows only the rows the chosen kind uses: the time for every kind except an expression, the
    // weekday only for weekly, the day of month only for monthly, and the expression only for its
    // own kind.
    auto showFields = [this, form] {
        int kind = FKind->currentIndex();
        form->setRowVisible(FTime, kind != kindExpression);
        form->setRowVisible(FWeekDay, kind == kindWeekly);
        form->setRowVisible(FMonthDay, kind == kindMonthly);
        form->setRowVisible(FExpression, kind == kindExpression);
        UpdatePreview();
    };
    connect(FKind, &QComboBox::currentIndexChanged, this, showFields);
    connect(FTime, &QTimeEdit::timeChanged, this, &TScheduledTasksForm::UpdatePreview);
    connect(FWeekDay, &QComboBox::currentIndexChanged, this, &TScheduledTasksForm::UpdatePreview);
    connect(FMonthDay, &QSpinBox::valueChanged, this, &TScheduledTasksForm::UpdatePreview);
    connect(FExpression, &QLineEdit::textChanged, this, &TScheduledTasksForm::UpdatePreview);
    // Called once so the first layout and preview match the default Daily entry.
    showFields();
    return group;
}

// Builds the cron text for the chosen kind from the time and day fields. For an expression, the
// typed text is used with outer spaces removed.
QString TScheduledTasksForm::ScheduleExpression() const {
    QTime time = FTime->time();
    switch (FKind->currentIndex()) {
        case kindDaily:
            return Q(TCronExpression::For(TScheduleKind::Daily, time.hour(), time.minute()));
        case kindWeekly:
            return Q(TCronExpression::For(TScheduleKind::Weekly, time.hour(), time.minute(),
                                          FWeekDay->currentIndex()));
        case kindMonthly:
            return Q(
                TCronExpression::For(TScheduleKind::Monthly, time.hour(), time.minute(), FMonthDay->value()));
        default:
            return FExpression->text().trimmed();
    }
}

void TScheduledTasksForm::UpdatePreview() {
    FNextRuns->clear();
    std::string schedule = ScheduleExpression().toStdString();
    // Check returns an error text, or empty text when the schedule is valid. An invalid schedule
    // shows only its error in the preview.
    std::string error = TCronExpression::Check(schedule);
    if (!error.empty()) {
        FNextRuns->addItem(Q(error));
        return;
    }
    TCronExpression expression(schedule);
    // A start-up schedule is listed as "at start-up", followed by any timed runs NextRuns still
    // finds.
    if (expression.AtStartup()) FNextRuns->addItem("at start-up");
    auto runs = expression.NextRuns(TCronTime::Now(), kPreviewRuns);
    for (const TCronTime& run : runs) FNextRuns->addItem(Q(run.Text()));
    // The "never runs" text appears only when there is neither a timed run nor a start-up entry.
    if (runs.empty() && !expression.AtStartup()) FNextRuns->addItem("This schedule never runs.");
}

void TScheduledTasksForm::SetScriptFile(const QString& scriptFile) {
    FScript->setText(scriptFile);
    // The name is filled from the file name only when it is empty, so a typed name is kept. For
    // /tmp/backup.daily.sh, completeBaseName gives "backup.daily".
    if (FName->text().trimmed().isEmpty()) FName->setText(QFileInfo(scriptFile).completeBaseName());
}

bool TScheduledTasksForm::Reload() {
    // The table is cleared first, so a failed read leaves it empty beside the notice.
    FTasks->setRowCount(0);
    try {
        TCronTable table(TCrontabCommand().Read());
        for (const TCronTask& task : table.Tasks()) {
            int row = FTasks->rowCount();
            FTasks->insertRow(row);
            std::string script = task.ScriptFile();
            // A task with no script file shows its whole command in the Script column.
            QStringList cells{Q(task.Name), Q(task.Schedule), Q(script.empty() ? task.Command : script),
                              task.Enabled ? "Enabled" : "Disabled", NextRunText(task)};
            for (int c = 0; c < colCount; ++c) FTasks->setItem(row, c, new QTableWidgetItem(cells[c]));
            // The script path, empty when there is none, is kept as item data for Run Now, apart
            // from the displayed text.
            FTasks->item(row, colScript)->setData(Qt::UserRole, Q(script));
        }
        FNotice->hide();
        return true;
    } catch (const std::exception& e) {
        // The error appears both in the notice, which stays until a successful reload, and in a
        // message box.
        FNotice->setText(QString::fromUtf8(e.what()));
        FNotice->show();
        ShowError(QString::fromUtf8(e.what()), this);
        return false;
    }
}

bool TScheduledTasksForm::ChangeCrontab(const std::function<void(TCronTable&)>& change) {
    try {
        // Read again just before writing, so edits made elsewhere meanwhile are kept.
        TCrontabCommand crontab;
        TCronTable table(crontab.Read());
        change(table);
        // A throw from Read or from the change means Write is never reached.
        crontab.Write(table.Text());
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()), this);
        // After a failure the list is reloaded, so it shows what the crontab holds now; the result
        // is still false.
        Reload();
        return false;
    }
    // Success returns Reload's result, so a change that was written but cannot be reread still
    // returns false.
    return Reload();
}

bool TScheduledTasksForm::AddTask() {
    QString script = FScript->text().trimmed();
    // An empty script is allowed and is passed to Add as empty.
    if (!script.isEmpty()) {
        QFileInfo info(script);
        if (!info.isFile()) {
            ShowError("The script file \"" + script + "\" does not exist.", this);
            return false;
        }
        // cron starts in the home folder.
        script = info.absoluteFilePath();
    }
    // The lambda captures by reference; this is fine because it runs inside ChangeCrontab, before
    // AddTask returns.
    bool added = ChangeCrontab([&](TCronTable& table) {
        table.Add(FName->text().toStdString(), ScheduleExpression().toStdString(), script.toStdString());
    });
    // The name is cleared only after success, so a failed add keeps what was entered.
    if (added) FName->clear();
    return added;
}

QString TScheduledTasksForm::SelectedName() {
    int row = FTasks->currentRow();
    // currentRow is -1 when there is no current row. A row without a name item also counts as no
    // selection.
    QTableWidgetItem* item = row < 0 ? nullptr : FTasks->item(row, colName);
    // The message is shown here, so callers simply return on empty text; a task whose name is
    // empty also stops them.
    if (!item) ShowError("Please select a task.", this);
    return item ? item->text() : QString();
}

bool TScheduledTasksForm::SetSelectedEnabled(bool enabled) {
    QString name = SelectedName();
    if (name.isEmpty()) return false;
    // The task is looked up by name in the freshly read table, not by row, because the crontab may
    // have changed in the meantime.
    return ChangeCrontab([&](TCronTable& table) { table.SetEnabled(name.toStdString(), enabled); });
}

bool TScheduledTasksForm::SetSelectedSchedule() {
    QString name = SelectedName();
    if (name.isEmpty()) return false;
    return ChangeCrontab([&](TCronTable& table) {
        table.SetSchedule(name.toStdString(), ScheduleExpression().toStdString());
    });
}

bool TScheduledTasksForm::DeleteSelected() {
    QString name = SelectedName();
    if (name.isEmpty()) return false;
    // Nothing changes when the user answers No.
    if (!ConfirmYesNo("Delete the scheduled task \"" + name + "\"?", this)) return false;
    return ChangeCrontab([&](TCronTable& table) { table.Remove(name.toStdString()); });
}

bool TScheduledTasksForm::RunSelected() {
    QString name = SelectedName();
    if (name.isEmpty()) return false;
    // The path comes from the item data set in Reload, not from the displayed text, which may be a
    // whole command.
    QString script = FTasks->item(FTasks->currentRow(), colScript)->data(Qt::UserRole).toString();
    if (script.isEmpty()) {
        ShowError("The task \"" + name + "\" does not run a script.", this);
        return false;
    }
    // The script runs as cron would start it: on its own, from the home folder.
    if (!QProcess::startDetached("/bin/sh", {script}, QDir::homePath())) {
        ShowError("Cannot start \"" + script + "\".", this);
        return false;
    }
    ShowInformation("Task \"" + name + "\" started.", this);
    return true;
}

void TScheduledTasksForm::ShowModal(const QString& scriptFile, QWidget* parent) {
    // The form lives on the stack; exec blocks until the dialog closes.
    TScheduledTasksForm form(parent);
    if (!scriptFile.isEmpty()) form.SetScriptFile(scriptFile);
    // Reload's result is not checked: if it fails, the dialog still opens with the notice shown.
    form.Reload();
    form.exec();
}
