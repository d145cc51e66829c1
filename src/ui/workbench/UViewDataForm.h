#pragma once
// TViewDataForm: the modal data viewer ("View Data"): the rows of one statement in a grid.
#include <QDialog>
#include <string>

class TDataGridPanel;
class TDBObjectFactory;

class TViewDataForm : public QDialog {
    Q_OBJECT
  public:
    explicit TViewDataForm(QWidget* parent = nullptr);

    void SetFactory(TDBObjectFactory& factory);
    // Shows the statement's rows modally; the query is closed when the window closes.
    void ShowData(const std::string& sql);

    TDataGridPanel& Panel() const { return *FPanel; }

  private:
    TDataGridPanel* FPanel;
};
