#pragma once
// TMDIPager: the strip of tabs over the main window's child windows. Each child window and its tab
// carry the same tag (the child window) to find each other; the strip hides while it has no tab.
#include <QObject>
#include <QString>

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTabBar;
class QWidget;
class TTabRenameDlg;

class TMDIPager : public QObject {
    Q_OBJECT
  public:
    TMDIPager(QMdiArea& area, QTabBar& tabs, QObject* parent = nullptr);

    // Makes `content` a maximized child window with its tab; nullptr when it could not be opened
    // (the user was told).
    QMdiSubWindow* OpenForm(QWidget* content, const QString& title);
    // Selects the tab and brings its window to the front.
    void ActivateForm(int index);
    int FormCount() const;
    // Closes the child windows from the last to the first; false when one refused to close.
    bool CloseAllForms();
    // Closes the child window of the tab.
    void CloseForm(int index);
    // Asks for a new name; a name that is not blank renames the tab and its window.
    void RenameForm(int index);
    QMdiSubWindow* FormAt(int index) const;

  private:
    void FormDestroyed(QObject* form);
    void ShowPopup(const QPoint& at);
    void FormActivated(QMdiSubWindow* form);
    int IndexOf(QObject* form) const;

    QMdiArea& FArea;
    QTabBar& FTabs;
    QMenu* FPopup;
    TTabRenameDlg* FRenameDlg;
    int FPopupIndex = -1;  // the tab last right-clicked
};
