#pragma once
// TConvertSessionSaveLoadAgent: the wizard's side of saving and loading its session: the run
// page's "Save Session" button, the save question on closing, and loading a file into the pages.
#include <string>

class TConvertSession;
class TConvertSessionFormMapper;

class TConvertSessionSaveLoadAgent {
  public:
    explicit TConvertSessionSaveLoadAgent(TConvertSessionFormMapper& mapper) : FMapper(mapper) {}

    void SetSession(TConvertSession* session) { FSession = session; }
    void SaveNow();
    // Whether the run page may close; an error is shown, ends the procedure and allows closing.
    bool SaveOnClose();
    void LoadFile(const std::string& fileName);

  private:
    TConvertSessionFormMapper& FMapper;
    TConvertSession* FSession = nullptr;
};
