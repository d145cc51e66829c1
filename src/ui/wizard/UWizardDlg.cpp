/*
 * Builds the frame every wizard page shares: the step list, a work panel the page fills through
 * WorkLayout, and Back, Next and Cancel. The buttons do no navigation themselves: Back and Next
 * call OnBack and OnNext when those are set, and Cancel goes through reject.
 */
#include "ui/wizard/UWizardDlg.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* AddButton(QWidget* panel, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, panel);
    button->setObjectName(name);
    panel->layout()->addWidget(button);
    return button;
}

}  // namespace

TWizardDlg::TWizardDlg(QWidget* parent) : QDialog(parent) {
    // Called in the base constructor, metaObject() gives TWizardDlg's own meta-object, so every
    // page starts out named "WizardDlg" until a subclass renames it.
    setObjectName(QString::fromUtf8(metaObject()->className()).mid(1));
    setWindowTitle("Wizard Dlg");
    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    main->addLayout(top, 1);

    FSteps = new QListWidget(this);
    FSteps->setObjectName("lstSteps");
    FSteps->setFixedWidth(130);  // the pages fit an 800x600 screen
    FSteps->setSelectionMode(QAbstractItemView::SingleSelection);
    FSteps->setFocusPolicy(Qt::NoFocus);
    top->addWidget(FSteps);

    FWorkPanel = new QWidget(this);
    FWorkPanel->setObjectName("pnlWork");
    FWorkLayout = new QVBoxLayout(FWorkPanel);
    FWorkLayout->setContentsMargins(0, 0, 0, 0);
    top->addWidget(FWorkPanel, 1);

    FBottom = new QWidget(this);
    FBottom->setObjectName("pnlBottom");
    auto* buttons = new QHBoxLayout(FBottom);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    main->addWidget(FBottom);
    FBack = AddButton(FBottom, "btnBack", "Back");
    FNext = AddButton(FBottom, "btnNext", "Next");
    FCancel = AddButton(FBottom, "btnCancel", "Cancel");
    // Next is the default button, so Enter on the page acts as Next.
    FNext->setDefault(true);

    connect(FBack, &QPushButton::clicked, this, [this] {
        if (OnBack) OnBack(this);
    });
    connect(FNext, &QPushButton::clicked, this, [this] {
        if (OnNext) OnNext(this);
    });
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(780, 540);
}

void TWizardDlg::SetSteps(const std::vector<std::pair<std::string, std::string>>& steps, int current) {
    FSteps->clear();
    for (const auto& [name, comment] : steps) {
        auto* item = new QListWidgetItem(QString::fromStdString(name), FSteps);
        item->setToolTip(QString::fromStdString(comment));
    }
    // An index outside the list leaves no row selected and the title unchanged, so an empty list
    // is harmless.
    if (current >= 0 && current < FSteps->count()) {
        FSteps->setCurrentRow(current);
        setWindowTitle(QString::fromStdString(steps[current].first));
    }
}

// Cancel, Escape and the window's close all come here: the page hides, the wizard closes the others.
void TWizardDlg::reject() {
    // The dialog is hidden first, so OnPageClose already sees the page closed.
    QDialog::reject();
    if (OnPageClose) OnPageClose(this);
}
