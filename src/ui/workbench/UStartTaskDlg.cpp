/*
 * Builds the start dialog from the four SessionKinds: a column of wizard links and a grid of
 * saved-session links, each with a tool button whose menu lists that kind's recent files. Every
 * link, button or menu entry calls Choose, which stores a TStartTask and accepts; Execute clears
 * the choice first, so closing the dialog returns Action None. The checkbox writes the launch
 * setting on each click.
 */
#include "ui/workbench/UStartTaskDlg.h"

#include <QCheckBox>
#include <QCommandLinkButton>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/USettings.h"
#include "session/UConvertSession.h"

// This order is the order of the links in both groups; Kind also forms the object names, e.g.
// "lnkWizardTableToTable".
const TSessionKind SessionKinds[4] = {
    {"TableToTable", "Table To Table", "Import From Table", "TableSessions"},
    {"QueryToTable", "Query To Table", "Import From Query", "QuerySessions"},
    {"TableSetToTableSet", "Tables To Tables", "Import All Tables", "AllSessions"},
    {"TableSetToTable", "Similar Tables To 1 Table", "Import Similar Tables", "SimilarTablesSessions"},
};

namespace {

QCommandLinkButton* NewLink(QWidget* parent, const char* caption, const QString& name) {
    auto* link = new QCommandLinkButton(caption, parent);
    link->setObjectName(name);
    return link;
}

}  // namespace

TStartTaskDlg::TStartTaskDlg(QWidget* parent)
    : QDialog(parent), FNotShow(new QCheckBox("Do not show on start", this)) {
    setObjectName("StartTaskDlg");
    setWindowTitle("Start a task - Marrowgate");
    FNotShow->setObjectName("chkNotShow");
    // Checked means the launch dialog is disabled, so the stored flag is inverted both when read
    // and when written; the setting is saved at once, not when the dialog closes.
    FNotShow->setChecked(!LaunchDialogEnabled());
    connect(FNotShow, &QCheckBox::clicked, this, [](bool checked) {
        SetLaunchDialogEnabled(!checked);
        SaveLaunchSetting();
    });
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton("Close", QDialogButtonBox::RejectRole)->setObjectName("btnClose");
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* groups = new QHBoxLayout;
    groups->addWidget(NewWizardGroup());
    groups->addWidget(SavedSessionGroup());
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(FNotShow);
    bottom->addStretch();
    bottom->addWidget(buttons);
    layout->addLayout(bottom);
}

QWidget* TStartTaskDlg::NewWizardGroup() {
    auto* group = new QGroupBox("Wizard", this);
    auto* layout = new QVBoxLayout(group);
    for (const TSessionKind& kind : SessionKinds) {
        QCommandLinkButton* link = NewLink(group, kind.Link, QString("lnkWizard") + kind.Kind);
        // The lambda keeps a reference to the array element, not a copy; SessionKinds is a global,
        // so the element outlives the dialog.
        connect(link, &QPushButton::clicked, this,
                [this, &kind] { Choose(TStartTask::NewWizard, kind.Kind); });
        layout->addWidget(link);
    }
    layout->addStretch();
    return group;
}

QWidget* TStartTaskDlg::SavedSessionGroup() {
    auto* group = new QGroupBox("Open Saved Session", this);
    auto* layout = new QGridLayout(group);
    int row = 0;
    for (const TSessionKind& kind : SessionKinds) {
        QCommandLinkButton* link = NewLink(group, kind.Link, QString("lnkSession") + kind.Kind);
        connect(link, &QPushButton::clicked, this,
                [this, &kind] { Choose(TStartTask::OpenSession, kind.Kind); });
        // The button acts like the link; its arrow lists the recent files of the kind.
        auto* recent = new QToolButton(group);
        recent->setObjectName(QString("btnRecent") + kind.Kind);
        recent->setText("...");
        recent->setToolTip("Recent sessions");
        recent->setPopupMode(QToolButton::MenuButtonPopup);
        auto* menu = new QMenu(recent);
        // The menu is filled once here, so files added to the recent list later appear only in a
        // new dialog. The path is captured by value because the vector being looped over is a
        // temporary that ends with the loop.
        for (const std::string& file : RecentSessionFiles(kind.RecentList)) {
            QAction* entry = menu->addAction(QString::fromStdString(file));
            connect(entry, &QAction::triggered, this,
                    [this, &kind, file] { Choose(TStartTask::OpenFile, kind.Kind, file); });
        }
        recent->setMenu(menu);
        connect(recent, &QToolButton::clicked, this,
                [this, &kind] { Choose(TStartTask::OpenSession, kind.Kind); });
        layout->addWidget(link, row, 0);
        layout->addWidget(recent, row++, 1, Qt::AlignVCenter);
    }
    // row is 4 after the loop; stretching that empty row keeps the four rows packed at the top.
    layout->setRowStretch(row, 1);
    return group;
}

void TStartTaskDlg::Choose(TStartTask::TAction action, const std::string& kind, const std::string& fileName) {
    FChoice = {action, kind, fileName};
    accept();
}

TStartTask TStartTaskDlg::Execute() {
    FChoice = {};
    exec();
    return FChoice;
}
