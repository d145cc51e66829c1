/*
 * Keeps a QTabBar in step with the subwindows of a QMdiArea. Each tab's data holds its subwindow's
 * address as an integer, and FormAt turns it back into a window only by finding a live subwindow
 * with that address. OpenForm adds the window and its tab. A window's destroyed signal removes its
 * tab and activates a neighbour. The tab's context menu applies Close and Rename to the tab last
 * right-clicked.
 */
#include "ui/workbench/UMDIPager.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabBar>

#include "ui/common/UMessageBox.h"
#include "ui/workbench/UTabRenameDlg.h"

namespace {

// The address is stored as a plain integer, so a tag can still be compared after its window is
// gone and is never dereferenced.
QVariant TagOf(QObject* form) {
    return QVariant::fromValue(reinterpret_cast<quintptr>(form));
}

}  // namespace

TMDIPager::TMDIPager(QMdiArea& area, QTabBar& tabs, QObject* parent)
    : QObject(parent),
      FArea(area),
      FTabs(tabs),
      FPopup(new QMenu(area.window())),
      FRenameDlg(new TTabRenameDlg(area.window())) {
    // The lambdas read FPopupIndex when the item is chosen; ShowPopup sets it just before the menu
    // opens.
    QAction* close = FPopup->addAction("Close", this, [this] { CloseForm(FPopupIndex); });
    close->setObjectName("actCloseTab");
    QAction* rename = FPopup->addAction("Rename", this, [this] { RenameForm(FPopupIndex); });
    rename->setObjectName("actRenameTab");
    FTabs.setContextMenuPolicy(Qt::CustomContextMenu);
    FTabs.setVisible(false);
    connect(&FTabs, &QTabBar::tabBarClicked, this, [this](int index) { ActivateForm(index); });
    connect(&FTabs, &QTabBar::customContextMenuRequested, this, &TMDIPager::ShowPopup);
    // Activating a window some other way, such as by clicking it or through the Window menu, also
    // selects its tab.
    connect(&FArea, &QMdiArea::subWindowActivated, this, &TMDIPager::FormActivated);
}

QMdiSubWindow* TMDIPager::OpenForm(QWidget* content, const QString& title) {
    QMdiSubWindow* form = nullptr;
    try {
        form = FArea.addSubWindow(content);
    } catch (const std::exception& e) {
        delete content;
        QString text =
            "The window failed to open: " + QString::fromUtf8(e.what()) +
            "\nPlease write to the support address (Help | Support Email) and describe what you did.";
        ShowMessageBox({.Kind = TMessageKind::Error, .Text = text, .Title = "System Error"}, FArea.window());
        return nullptr;
    }
    // Closing therefore destroys the window, and its destroyed signal lets FormDestroyed drop the
    // tab.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setWindowTitle(title);
    connect(form, &QObject::destroyed, this, &TMDIPager::FormDestroyed);
    int index = FTabs.addTab(title);
    FTabs.setTabData(index, TagOf(form));
    FTabs.setVisible(true);
    form->showMaximized();
    ActivateForm(index);
    return form;
}

int TMDIPager::IndexOf(QObject* form) const {
    for (int i = 0; i < FTabs.count(); ++i)
        if (FTabs.tabData(i) == TagOf(form)) return i;
    return -1;
}

// A tag whose window is no longer in subWindowList gives nullptr, as does an index out of range.
QMdiSubWindow* TMDIPager::FormAt(int index) const {
    if (index < 0 || index >= FTabs.count()) return nullptr;
    auto tag = FTabs.tabData(index).value<quintptr>();
    for (QMdiSubWindow* form : FArea.subWindowList())
        if (reinterpret_cast<quintptr>(form) == tag) return form;
    return nullptr;
}

void TMDIPager::ActivateForm(int index) {
    QMdiSubWindow* form = FormAt(index);
    if (!form) return;
    FTabs.setCurrentIndex(index);
    FArea.setActiveSubWindow(form);
    form->showMaximized();
}

int TMDIPager::FormCount() const {
    return FTabs.count();
}

// Going from the last tab down means each removed tab only shifts tabs that have already been
// visited.
bool TMDIPager::CloseAllForms() {
    for (int i = FTabs.count() - 1; i >= 0; --i) CloseForm(i);
    return FTabs.count() == 0;
}

void TMDIPager::CloseForm(int index) {
    QMdiSubWindow* form = FormAt(index);
    if (!form) return;
    if (form->close()) delete form;  // its tab goes at once, not when the event loop next runs
}

void TMDIPager::RenameForm(int index) {
    QMdiSubWindow* form = FormAt(index);
    if (!form) return;
    QString name = FRenameDlg->Rename(FTabs.tabText(index));
    if (name.isEmpty()) return;
    FTabs.setTabText(index, name);
    form->setWindowTitle(name);
}

// Example: with tabs A, B, C, destroying B activates A; destroying A, at index 0, activates the
// last tab, C.
void TMDIPager::FormDestroyed(QObject* form) {
    int index = IndexOf(form);
    if (index < 0) return;
    FTabs.removeTab(index);
    if (FTabs.count() == 0) {
        FTabs.setVisible(false);
        return;
    }
    ActivateForm(index > 0 ? index - 1 : FTabs.count() - 1);
}

void TMDIPager::ShowPopup(const QPoint& at) {
    int index = FTabs.tabAt(at);
    if (index < 0) return;
    FTabs.setCurrentIndex(index);
    FPopupIndex = index;
    FPopup->popup(FTabs.mapToGlobal(at));
}

void TMDIPager::FormActivated(QMdiSubWindow* form) {
    int index = IndexOf(form);
    if (index >= 0) FTabs.setCurrentIndex(index);
}
