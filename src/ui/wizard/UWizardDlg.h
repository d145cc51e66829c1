#pragma once
// TWizardDlg: the base of every wizard page: a step list on the left, a work panel, and "Back",
// "Next" and "Cancel" at the bottom. The wizard sets the callbacks; closing a page only hides it.
#include <QDialog>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QListWidget;
class QPushButton;
class QVBoxLayout;
class QWidget;

class TWizardDlg : public QDialog {
    Q_OBJECT
  public:
    using TPageEvent = std::function<void(TWizardDlg*)>;

    explicit TWizardDlg(QWidget* parent = nullptr);

    // name=value steps: the name is shown in the side bar, the value is the step's comment.
    void SetSteps(const std::vector<std::pair<std::string, std::string>>& steps, int current);
    QWidget* WorkPanel() const { return FWorkPanel; }
    QVBoxLayout* WorkLayout() const { return FWorkLayout; }
    QPushButton* BackButton() const { return FBack; }
    QPushButton* NextButton() const { return FNext; }
    QPushButton* CancelButton() const { return FCancel; }
    QListWidget* StepList() const { return FSteps; }

    TPageEvent OnBack, OnNext, OnPageClose;

  protected:
    void reject() override;
    // The bottom panel, for pages that add buttons of their own.
    QWidget* BottomPanel() const { return FBottom; }

  private:
    QListWidget* FSteps;
    QWidget* FWorkPanel;
    QVBoxLayout* FWorkLayout;
    QWidget* FBottom;
    QPushButton* FBack;
    QPushButton* FNext;
    QPushButton* FCancel;
};
