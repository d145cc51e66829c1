#pragma once
// TLogonBatchFileCreator: holds the logon settings of both databases and makes the batch options
// that write a session's batch script with them.
#include <functional>
#include <memory>
#include <string>

#include "cmdline/UBatchOptions.h"

class TBatchFileCreator {
  public:
    virtual ~TBatchFileCreator() = default;
    // Empty in this product; "task" names the session parameter "task".
    std::string Mode;
};

class TLogonBatchFileCreator;

// The window that collects the file names; the window mode registers one, the command line has none.
using TBatchFileDialogRunner =
    std::function<bool(const TLogonBatchFileCreator& creator, const std::string& sessionFile)>;

class TLogonBatchFileCreator : public TBatchFileCreator {
  public:
    // Not owned; either may be absent.
    void SetLogonOptions(TDBLogonOption* source, TDBLogonOption* dest);
    TDBLogonOption* SourceLogonOption() const { return FSource; }
    TDBLogonOption* DestLogonOption() const { return FDest; }

    // Options for the session file (prefilled when one is given), holding both logon settings.
    std::unique_ptr<TLogonBatchOptions> NewOptions(const std::string& sessionFile = "") const;
    // What the dialog shows of a logon: its parameters with the password masked; empty when absent.
    static std::string ParamsText(const TDBLogonOption* option);
    // The database kind + " (Source DB)" / " (Target DB)"; empty when absent or of no kind.
    static std::string KindText(const TDBLogonOption* option, const std::string& side);

    // Runs the batch file dialog; true when a script was created. ShowDialogFor prefills the boxes
    // from the session file. Fails when no dialog is registered (command-line mode).
    bool ShowDialog() const { return ShowDialogFor(""); }
    bool ShowDialogFor(const std::string& sessionFile) const;
    static void SetDialogRunner(TBatchFileDialogRunner runner);

  private:
    TDBLogonOption* FSource = nullptr;
    TDBLogonOption* FDest = nullptr;
};
