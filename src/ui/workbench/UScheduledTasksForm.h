#pragma once
// TScheduledTasksForm: the user's scheduled Marrowgate runs in the crontab: lists them, adds one
// (daily, weekly, monthly or a cron expression, with its next run times), and enables, disables,
// reschedules, deletes or runs the selected one.
#include <QDialog>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimeEdit;
class TCronTable;

class TScheduledTasksForm : public QDialog {
    Q_OBJECT
  public:
    explicit TScheduledTasksForm(QWidget* parent = nullptr);

    // Prefills the new task with this script (the batch file dialog hands its new script over).
    void SetScriptFile(const QString& scriptFile);
    // The main window's "Scheduled Tasks": a modal window; scriptFile may be empty.
    static void ShowModal(const QString& scriptFile = {}, QWidget* parent = nullptr);

    // Rereads the crontab into the list; false (message shown) when it cannot be read.
    bool Reload();
    // The buttons' work; each rereads the crontab, changes it and writes it back.
    bool AddTask();
    bool SetSelectedEnabled(bool enabled);
    // Gives the selected task the schedule of the schedule fields.
    bool SetSelectedSchedule();
    bool DeleteSelected();
    // Starts the selected task's script now, detached, as cron would.
    bool RunSelected();

  private:
    void BuildControls();
    QGroupBox* BuildTaskGroup();
    void UpdatePreview();
    QString ScheduleExpression() const;
    // The selected task's name; empty, after saying so, when none is selected.
    QString SelectedName();
    // Rereads the crontab, applies the change, installs it and reloads; false (message shown) on failure.
    bool ChangeCrontab(const std::function<void(TCronTable&)>& change);

    QTableWidget* FTasks = nullptr;
    QLineEdit* FName = nullptr;
    QLineEdit* FScript = nullptr;
    QComboBox* FKind = nullptr;
    QTimeEdit* FTime = nullptr;
    QComboBox* FWeekDay = nullptr;
    QSpinBox* FMonthDay = nullptr;
    QLineEdit* FExpression = nullptr;
    QListWidget* FNextRuns = nullptr;
    QLabel* FNotice = nullptr;
};
