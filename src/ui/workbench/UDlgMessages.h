#pragma once
// The modal questions and messages of the logon dialogs and the SQL window, through replaceable
// handlers so that widget tests can answer them without a modal loop.
#include <QString>
#include <functional>

class QWidget;

enum class TMsgKind { mkInformation, mkError };

struct TDlgHandlers {
    // Default: a QMessageBox.
    std::function<void(TMsgKind kind, const QString& text)> Message;
    // Default: an OK/Cancel QMessageBox; true for OK.
    std::function<bool(const QString& text)> Confirm;
    // Default: a QInputDialog; false when cancelled.
    std::function<bool(const QString& title, const QString& prompt, QString& value)> Input;
    // Default: a QFileDialog to open or to save (`save`); empty when cancelled. The filter is in
    // Qt's form ("Sql file (*.sql)").
    std::function<QString(bool save, const QString& title, const QString& filter, const QString& defaultSuffix)> ChooseFile;
};

// The process-wide handlers; tests replace members and restore them with ResetDlgHandlers.
TDlgHandlers& DlgHandlers();
void ResetDlgHandlers();

inline void ShowInfo(const QString& text) { DlgHandlers().Message(TMsgKind::mkInformation, text); }
inline void ShowErrorText(const QString& text) { DlgHandlers().Message(TMsgKind::mkError, text); }
