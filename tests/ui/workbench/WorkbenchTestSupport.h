#pragma once
// The workbench on real databases: the application object, its Access source on a copy of a
// fixture file, a private embedded DB2 database as the target, both logged on in code, and every
// message box caught.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MessageBoxRecorder.h"
#include "TestSupport.h"
#include "ui/workbench/UMainForm.h"

class TDBConvertApp;

class WorkbenchTest : public TTempHomeTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Logs both databases on through the application's factories.
    void LogOnBoth();
    // Statements against the DB2 target through its logged-on connection.
    void DB2(const std::vector<std::string>& statements);
    // Logs both on, runs the DB2 statements, then opens a main window and logs it on.
    TMainForm& LoggedOnForm(const std::vector<std::string>& db2 = {});

    TDBConvertApp* App = nullptr;
    std::unique_ptr<TMainForm> Form;
    std::string AccessFile;
    TMessageBoxRecorder Messages;
};

extern const char* const WorkbenchDB2Password;

class QDialog;
class TSqlForm;
// Handles events until the SQL window's run and its reading of rows have ended.
void WaitForEnd(TSqlForm& form);
// Runs `inspect` on the modal dialog that `open` shows, then closes it.
void WithModalDialog(const std::function<void()>& open, const std::function<void(QDialog&)>& inspect);
