#pragma once
// TScheduledTasksForm: the user's scheduled Marrowgate runs in the crontab: lists them, adds one
// (daily, weekly, monthly or a cron expression, with its next run times), enables, disables, deletes.
#include <QDialog>
#include <functional>

class QComboBox;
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
    bool DeleteSelected();

  private:
    void BuildControls();
    void UpdatePreview();
    QString ScheduleExpression() const;
    QString SelectedName() const;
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
