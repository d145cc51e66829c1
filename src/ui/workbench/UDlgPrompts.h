#pragma once
// The text and file prompts of the logon dialogs and the SQL window, through replaceable
// handlers so that widget tests can answer them without a modal loop.
#include <QString>
#include <functional>

struct TDlgPrompts {
    // Default: a QInputDialog; false when cancelled.
    std::function<bool(const QString& title, const QString& prompt, QString& value)> Input;
    // As Input, the answer not echoed (a passphrase).
    std::function<bool(const QString& title, const QString& prompt, QString& value)> Secret;
    // Default: a QFileDialog to open or to save (`save`); empty when cancelled. The filter is in
    // Qt's form ("Sql file (*.sql)").
    std::function<QString(bool save, const QString& title, const QString& filter,
                          const QString& defaultSuffix)>
        ChooseFile;
};

// The process-wide prompts; tests replace members and restore them with ResetDlgPrompts.
TDlgPrompts& DlgPrompts();
void ResetDlgPrompts();
