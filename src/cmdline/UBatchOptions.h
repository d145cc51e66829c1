#pragma once
// TBatchOptions: the three file names of a batch script that runs a saved session unattended;
// TLogonBatchOptions also stores both databases' logon settings into the session file.
#include <string>

class TDBLogonOption;

class TBatchOptions {
  public:
    virtual ~TBatchOptions() = default;

    // True when the names can be written; otherwise LastError says why.
    virtual bool Validate();
    // Writes the script as a POSIX shell script (mode 0755); raises on write errors.
    virtual void WriteBatchFile() = 0;
    // The session file, and the same name with its extension replaced by ".log" and ".sh".
    void PrefillFor(const std::string& sessionFile);

    std::string ParamName = "session";
    std::string SessionFile;
    std::string LogFile;
    std::string BatchFile;
    std::string LastError;
    std::string ProgramFile;  // the executable the script starts; the running one by default

  protected:
    // "#!/bin/sh" and the one command line, with the embedded engine's folder when one is set.
    std::string ScriptText() const;
};

class TLogonBatchOptions : public TBatchOptions {
  public:
    bool Validate() override;
    void WriteBatchFile() override;

    TDBLogonOption* SourceLogon = nullptr;  // not owned; may be absent
    TDBLogonOption* DestLogon = nullptr;    // not owned; may be absent

  private:
    bool StoresPassword() const;
    // Both logons into the session file, which is replaced once (mode 0600 when a password is kept).
    void WriteLogonSections() const;
};

// "DB2EMBED_HOME='<folder>' " while DB2EMBED_HOME is set, else empty: put before a command written
// now for an unattended run later, it makes that run find the same embedded databases.
std::string EngineHomePrefix();
// The logon parameter text with the first password value shown as six asterisks.
std::string MaskParamsPassword(const std::string& text);
