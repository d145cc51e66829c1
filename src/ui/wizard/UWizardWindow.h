#pragma once
// TWizardWindow: the one window a wizard's pages show in, one page at a time, so that the wizard
// keeps its size and place from step to step. Closing the window is closing its current page.
#include <QDialog>

class QStackedWidget;
class TWizardDlg;

class TWizardWindow : public QDialog {
    Q_OBJECT
  public:
    explicit TWizardWindow(QWidget* parent = nullptr);

    // The window takes the page in as a child.
    void AddPage(TWizardDlg* page);
    // Shows the window with the page in it, under the page's title.
    void ShowPage(TWizardDlg* page);
    TWizardDlg* Page() const;

  public slots:
    // Escape and the window's close: the current page decides (a running page refuses).
    void reject() override;

  private:
    QStackedWidget* FPages;
};
