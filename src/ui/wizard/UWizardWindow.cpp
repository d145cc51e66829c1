/*
 * Hosts wizard pages in a stack inside one application-modal dialog, shows the page ShowPage picks
 * and passes Escape or close on to that page.
 */
#include "ui/wizard/UWizardWindow.h"

#include <QStackedWidget>
#include <QVBoxLayout>

#include "ui/wizard/UWizardDlg.h"

TWizardWindow::TWizardWindow(QWidget* parent) : QDialog(parent) {
    setObjectName("WizardWindow");
    setWindowModality(Qt::ApplicationModal);
    FPages = new QStackedWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FPages);
    resize(800, 560);
}

void TWizardWindow::AddPage(TWizardDlg* page) {
    // Qt::Widget turns the page from a top-level dialog into a plain child, so it draws inside the
    // stack.
    page->setParent(FPages, Qt::Widget);
    FPages->addWidget(page);
}

void TWizardWindow::ShowPage(TWizardDlg* page) {
    FPages->setCurrentWidget(page);
    page->show();  // a page closed earlier stays hidden otherwise
    setWindowTitle(page->windowTitle());
    show();
    raise();
    activateWindow();
}

TWizardDlg* TWizardWindow::Page() const {
    return qobject_cast<TWizardDlg*>(FPages->currentWidget());
}

void TWizardWindow::reject() {
    // The cast reaches the page's protected reject through QDialog's public virtual one; a hidden
    // or missing page lets the window close itself.
    if (TWizardDlg* page = Page(); page && page->isVisible())
        static_cast<QDialog*>(page)->reject();
    else
        QDialog::reject();
}
