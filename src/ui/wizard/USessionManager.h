#pragma once
// TSessionManager: asks whether to save a changed session and runs the save dialog; each question
// or dialog goes through a short-lived TSessionSaver.
#include <QString>
#include <functional>
#include <string>

class TTaskSession;

class TSessionSaver {
  public:
    explicit TSessionSaver(TTaskSession& session) : FSession(session) {}

    bool AskSave();
    // Shows the save dialog; saves when the user chose to. True when saving was chosen.
    bool ShowSaveDialog();
    bool MakeBatchFile() const { return FMakeBatchFile; }

  private:
    TTaskSession& FSession;
    bool FMakeBatchFile = false;
};

class TSessionManager {
  public:
    // Opens the batch file dialog for a saved session file; set by the window that has one.
    using TBatchFileHandler = std::function<void(const std::string& sessionFile)>;

    // True when the session is not blank, is modified and the user answers Yes.
    bool AskSave(TTaskSession& session);
    // True when the session's file exists afterwards.
    bool SaveSession(TTaskSession& session);

    TBatchFileHandler OnMakeBatchFile;

    // The one manager of the window mode.
    static TSessionManager& Instance();
};

// The save dialog's file name rules: blanks of a bare name become "_", a bare name goes into
// "<Documents>/Marrowgate", a missing extension becomes ".<defaultExt>".
std::string CompleteSessionFileName(const std::string& text, const std::string& defaultExt);
