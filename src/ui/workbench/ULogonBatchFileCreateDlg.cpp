/*
 * Lets the user pick the session, log and batch files for a generated script, and shows the source
 * and target logons it will carry. It writes the script on OK, or writes it and opens the
 * scheduler. The options come from the creator; Apply copies the edits into them, validates, asks
 * about a session that logs on elsewhere, and then writes. OpenScript and ScheduleScript are
 * static and replaceable. RegisterLogonBatchFileCreateDlg installs ShowFor as the creator's dialog
 * runner, so the creator opens this dialog through that runner.
 */
#include "ui/workbench/ULogonBatchFileCreateDlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "cmdline/ULogonBatchFileCreator.h"
#include "db/UDBLogonOption.h"
#include "platform/os/UMyIniFile.h"
#include "platform/os/UTextUtil.h"
#include "ui/common/UDesktopOpen.h"
#include "ui/common/UMessageBox.h"
#include "ui/workbench/UScheduledTasksForm.h"

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// A logon section's values but its password's: where the logon goes.
std::map<std::string, std::string> LogonTarget(const std::string& fileName, const std::string& section) {
    // Keys are lowercased, so files that differ only in key case compare equal. The password keys
    // are left out, so a changed or encrypted password alone never counts as another target.
    TMyIniFile ini(fileName);
    std::map<std::string, std::string> values;
    for (const std::string& key : ini.ReadSection(section))
        if (!SameText(key, "Password") && !SameText(key, "SavePassword") &&
            !SameText(key, "PasswordEncrypted"))
            values[LowerCase(key)] = ini.ReadString(section, key, "");
    return values;
}

// Whether the session file's section logs on to another database than `current`.
bool LogsOnElsewhere(const std::string& sessionFile, const std::string& section,
                     const TDBLogonOption& current) {
    // Without the section, the session has no logon of its own to keep, so there is nothing to
    // ask.
    if (!TMyIniFile(sessionFile).SectionExists(section)) return false;
    QTemporaryDir scratch;  // private to this user; gone on return
    // Writing the current logon with SaveToIni gives it the same key layout as the session's
    // section, so the two maps compare key by key. Server=a against Server=b differs; a difference
    // only in Password does not.
    std::string written = scratch.filePath("logon.ini").toStdString();
    current.SaveToIni(written, section);
    return LogonTarget(written, section) != LogonTarget(sessionFile, section);
}

}  // namespace

// Replaceable hooks: what happens to a created script can be swapped out without changing the
// dialog.
std::function<void(const QString&)> TLogonBatchFileCreateDlg::OpenScript = OpenWithDesktop;
std::function<void(const QString&, QWidget*)> TLogonBatchFileCreateDlg::ScheduleScript =
    [](const QString& scriptFile, QWidget* parent) { TScheduledTasksForm::ShowModal(scriptFile, parent); };

// The options come from the creator for the given session path. FSourceLogon and FDestLogon keep
// the logons the options started with.
TLogonBatchFileCreateDlg::TLogonBatchFileCreateDlg(const TLogonBatchFileCreator& creator,
                                                   const QString& sessionFile, QWidget* parent)
    : QDialog(parent),
      FOptions(creator.NewOptions(sessionFile.toStdString())),
      FSourceLogon(FOptions->SourceLogon),
      FDestLogon(FOptions->DestLogon) {
    setObjectName("LogonBatchFileCreateDlg");
    setWindowTitle("Create Batch File");
    BuildControls();
    // In task mode only the session row's caption changes; the field works the same.
    if (SameText(creator.Mode, "task")) FSessionLabel->setText("Task File");
    FSessionFile->setText(Q(FOptions->SessionFile));
    FLogFile->setText(Q(FOptions->LogFile));
    FBatchFile->setText(Q(FOptions->BatchFile));
    ShowLogons(creator);
}

TLogonBatchFileCreateDlg::~TLogonBatchFileCreateDlg() = default;

void TLogonBatchFileCreateDlg::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    auto* logons = new QGridLayout;
    // The labels are selectable, so the user can copy the logon text.
    auto label = [&](const char* name, bool wrap) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setWordWrap(wrap);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    FSourceKind = label("lblSourceDBType", false);
    FSourceParams = label("lblSourceParams", true);
    FDestKind = label("lblTargetDBType", false);
    FDestParams = label("lblTargetParams", true);
    QFont bold = FSourceKind->font();
    bold.setBold(true);
    FSourceKind->setFont(bold);
    FDestKind->setFont(bold);
    logons->addWidget(FSourceKind, 0, 0);
    logons->addWidget(FSourceParams, 1, 0);
    logons->addWidget(FDestKind, 2, 0);
    logons->addWidget(FDestParams, 3, 0);
    layout->addLayout(logons);

    auto* files = new QGridLayout;
    int row = 0;
    // Each call adds one row with a caption, an edit box and a browse button, then advances row.
    // The button's name is the box's with "edt" turned into "btn", e.g. edtLogFile gives
    // btnLogFile.
    auto fileRow = [&](const char* caption, const char* name, QLabel** captionLabel) {
        auto* l = new QLabel(caption, this);
        auto* box = new QLineEdit(this);
        box->setObjectName(name);
        box->setMinimumWidth(380);
        l->setBuddy(box);
        auto* browse = new QToolButton(this);
        browse->setObjectName(QString(name).replace("edt", "btn"));
        browse->setText("...");
        files->addWidget(l, row, 0);
        files->addWidget(box, row, 1);
        files->addWidget(browse, row, 2);
        ++row;
        if (captionLabel) *captionLabel = l;
        return std::pair{box, browse};
    };
    auto [session, sessionBrowse] = fileRow("Session File", "edtSessionFile", &FSessionLabel);
    auto [log, logBrowse] = fileRow("Log File", "edtLogFile", nullptr);
    auto [batch, batchBrowse] = fileRow("Batch File", "edtBatchFile", nullptr);
    FSessionFile = session;
    FLogFile = log;
    FBatchFile = batch;
    layout->addLayout(files);

    connect(sessionBrowse, &QToolButton::clicked, this, [this] {
        // Opens an existing session file (save is false), with no default suffix.
        QString file = BrowseFile(FSessionFile, "Session files (*.uld *.ulq *.ula *.uls)", "", false);
        if (file.isEmpty()) return;
        // A newly chosen session suggests its log and script beside it.
        TLogonBatchOptions suggested;
        suggested.PrefillFor(file.toStdString());
        // Only empty boxes are filled, so paths the user already typed stay.
        if (FLogFile->text().isEmpty()) FLogFile->setText(Q(suggested.LogFile));
        if (FBatchFile->text().isEmpty()) FBatchFile->setText(Q(suggested.BatchFile));
    });
    connect(logBrowse, &QToolButton::clicked, this,
            [this] { BrowseFile(FLogFile, "Log files (*.log)", "log", true); });
    connect(batchBrowse, &QToolButton::clicked, this,
            [this] { BrowseFile(FBatchFile, "Batch files (*.sh)", "sh", true); });

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    ok->setObjectName("btnOK");
    ok->setDefault(true);
    // "&&" shows as a single "&" in the button text.
    auto* schedule = buttons->addButton("Create && Schedule Task", QDialogButtonBox::ActionRole);
    schedule->setObjectName("btnCreateSchedule");
    auto* cancel = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    cancel->setObjectName("btnCancel");
    connect(ok, &QPushButton::clicked, this, &TLogonBatchFileCreateDlg::CreateFile);
    connect(schedule, &QPushButton::clicked, this, &TLogonBatchFileCreateDlg::CreateAndSchedule);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TLogonBatchFileCreateDlg::ShowLogons(const TLogonBatchFileCreator& creator) {
    FSourceKind->setText(Q(creator.KindText(creator.SourceLogonOption(), "Source")));
    FSourceParams->setText(Q(creator.ParamsText(creator.SourceLogonOption())));
    FDestKind->setText(Q(creator.KindText(creator.DestLogonOption(), "Target")));
    FDestParams->setText(Q(creator.ParamsText(creator.DestLogonOption())));
    // A side without a logon gives empty texts, and its labels are hidden instead of leaving blank
    // rows.
    for (QLabel* label : {FSourceKind, FSourceParams, FDestKind, FDestParams})
        label->setHidden(label->text().isEmpty());
}

// Starts at the box's current path. It returns the chosen path and writes it into the box; on
// cancel it returns an empty string and leaves the box as it was.
QString TLogonBatchFileCreateDlg::BrowseFile(QLineEdit* box, const QString& filter, const QString& suffix,
                                             bool save) {
    QFileDialog dialog(this, QString(), box->text(), filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    box->setText(dialog.selectedFiles().first());
    return box->text();
}

bool TLogonBatchFileCreateDlg::Apply() {
    FOptions->SessionFile = FSessionFile->text().toStdString();
    FOptions->LogFile = FLogFile->text().toStdString();
    FOptions->BatchFile = FBatchFile->text().toStdString();
    // The logons are restored on every attempt, because an earlier Apply may have cleared them in
    // KeepOtherSessionLogons before its write failed.
    FOptions->SourceLogon = FSourceLogon;
    FOptions->DestLogon = FDestLogon;
    // On a validation failure the options' LastError is shown and the dialog stays open for a
    // correction.
    if (!FOptions->Validate()) {
        ShowError(Q(FOptions->LastError), this);
        return false;
    }
    // This runs after validation, so the session file it reads is the path that passed the checks.
    KeepOtherSessionLogons();
    // Errors may not cross Qt's event loop: a failed write is shown here and the dialog stays.
    try {
        FOptions->WriteBatchFile();
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()), this);
        return false;
    }
    return true;
}

// A session that logs on elsewhere is changed only when the user says so; otherwise the script runs
// it with its own logon.
void TLogonBatchFileCreateDlg::KeepOtherSessionLogons() {
    const std::string& session = FOptions->SessionFile;
    // A side without a logon is never compared.
    bool source = FSourceLogon && LogsOnElsewhere(session, "SourceDB", *FSourceLogon);
    bool dest = FDestLogon && LogsOnElsewhere(session, "TargetDB", *FDestLogon);
    if (!source && !dest) return;
    // E.g. when only the target differs, the text reads "target database".
    QString sides = source && dest ? "source and target databases"
                    : source       ? "source database"
                                   : "target database";
    // Yes keeps the options' logons. No clears only the sides that differ, which the question
    // tells the user leaves the session running with its own logon.
    if (ConfirmYesNo(
            "The session file \"" + Q(session) + "\" logs on to other " + sides +
                " than those logged on now.\n\nYes: change the session file to log on to the databases "
                "logged on now.\nNo: keep the session file as it is; the script runs it with its own logon.",
            this))
        return;
    if (source) FOptions->SourceLogon = nullptr;
    if (dest) FOptions->DestLogon = nullptr;
}

bool TLogonBatchFileCreateDlg::CreateFile() {
    if (!Apply()) return false;
    QString batchFile = Q(FOptions->BatchFile);
    // The message comes before OpenScript, which gets the path as stored in the options.
    ShowInformation("File " + batchFile + " Created.", this);
    OpenScript(batchFile);
    FDone = true;
    accept();
    return true;
}

bool TLogonBatchFileCreateDlg::CreateAndSchedule() {
    if (!Apply()) return false;
    // cron starts in the home folder: the task needs the full path.
    ScheduleScript(QFileInfo(Q(FOptions->BatchFile)).absoluteFilePath(), this);
    // FDone tells Execute that a script was written; accept is reached only after Apply succeeds.
    FDone = true;
    accept();
    return true;
}

bool TLogonBatchFileCreateDlg::Execute() {
    // The result of exec is not used. Only a successful create sets FDone, so Cancel or closing
    // the window returns false.
    exec();
    return FDone;
}

bool TLogonBatchFileCreateDlg::ShowFor(const TLogonBatchFileCreator& creator, const QString& sessionFile,
                                       QWidget* parent) {
    TLogonBatchFileCreateDlg dialog(creator, sessionFile, parent);
    return dialog.Execute();
}

void RegisterLogonBatchFileCreateDlg() {
    // The runner uses the active window as the parent, since the creator passes none.
    TLogonBatchFileCreator::SetDialogRunner(
        [](const TLogonBatchFileCreator& creator, const std::string& file) {
            return TLogonBatchFileCreateDlg::ShowFor(creator, QString::fromStdString(file),
                                                     QApplication::activeWindow());
        });
}
