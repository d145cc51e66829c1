#pragma once
// The UI packages of the run pages: the progress display and output box, the view button, and
// the per-item display of batches (item grid or second progress bar).
#include <memory>

#include "ui/wizard/UUIPackage.h"

class QAbstractButton;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QTableWidget;
struct TItemMapColumnConfig;

class TOutputUIPackage : public TPartUIPackage {
  public:
    void BindControls(QWidget* form) override;
    QProgressBar* pbConvert = nullptr;
    QLabel* lblMessage = nullptr;
    QLabel* lblNotify = nullptr;
    QLabel* lblPercent = nullptr;
    QPlainTextEdit* memOutput = nullptr;
};

class TConvertExecuteUIPackage : public TPartUIPackage {
  public:
    void BindControls(QWidget* form) override;
    TOutputUIPackage Output;
    QAbstractButton* btnView = nullptr;
};

class TGridBatchOutputUIPackage : public TPartUIPackage {
  public:
    void BindControls(QWidget* form) override;
    QTableWidget* grdTables = nullptr;
    std::shared_ptr<TItemMapColumnConfig> Columns;  // the item map's layout, when shared
};

class TProgressBatchOutputUIPackage : public TPartUIPackage {
  public:
    void BindControls(QWidget* form) override;
    QProgressBar* pbBatch = nullptr;
    QLabel* lblBatchMessage = nullptr;
    QLabel* lblBatchNotify = nullptr;
    QLabel* lblBatchPercent = nullptr;
};

class TNItemConvertExecuteUIPackage : public TConvertExecuteUIPackage {
  public:
    void BindControls(QWidget* form) override;
    // One of the two, by whether the page has "grdTables".
    std::unique_ptr<TGridBatchOutputUIPackage> GridBatch;
    std::unique_ptr<TProgressBatchOutputUIPackage> ProgressBatch;
    std::shared_ptr<TItemMapColumnConfig> Columns;  // handed to the grid package on binding
};
