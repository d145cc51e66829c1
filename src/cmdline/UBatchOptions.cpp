/*
 * Builds and writes a shell script for an unattended run. PrefillFor derives the log and script
 * names from the session file. Validate checks the three names; the logon variant checks each
 * logon first. WriteBatchFile stores the logon sections into the session file, then writes the
 * script and marks it executable. The script's one command quotes each name with ShellQuote and
 * may carry the embedded engine's home folder.
 */
#include "cmdline/UBatchOptions.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/UApp.h"
#include "db/UDBLogonOption.h"
#include "platform/os/UErrors.h"
#include "platform/os/UMyIniFile.h"
#include "platform/os/UTextUtil.h"

namespace {

// Compares names after making them absolute, resolving the parts that exist and normalising the
// rest, so "x/../s.ini" and "s.ini" in the same folder compare equal. The error_code overloads
// report problems through ec instead of raising.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    auto normal = [&](const std::string& name) {
        return std::filesystem::weakly_canonical(std::filesystem::absolute(name, ec), ec).lexically_normal();
    };
    return normal(a) == normal(b);
}

// Raises EError with the system's error text when chmod fails.
void SetMode(const std::string& fileName, mode_t mode) {
    if (::chmod(fileName.c_str(), mode) != 0)
        throw EError("Cannot set the mode of \"" + fileName + "\". " + std::strerror(errno));
}

}  // namespace

std::string EngineHomePrefix() {
    const char* home = std::getenv("DB2EMBED_HOME");
    // Only a non-empty variable counts; an empty one is treated as unset.
    return home && *home ? std::string("DB2EMBED_HOME=") + ShellQuote(home) + " " : "";
}

// Only the first "password=\"" is masked. With no closing quote, everything after the key is
// dropped. For example a password="pw" b becomes a password="******" b.
std::string MaskParamsPassword(const std::string& text) {
    const std::string key = "password=\"";
    size_t at = text.find(key);
    if (at == std::string::npos) return text;
    size_t valueStart = at + key.size();
    size_t close = text.find('"', valueStart);
    std::string rest = close == std::string::npos ? "" : text.substr(close + 1);
    return text.substr(0, valueStart) + "******\"" + rest;
}

void TBatchOptions::PrefillFor(const std::string& sessionFile) {
    SessionFile = sessionFile;
    // The extension is the last dot of the file name, not a dot in a folder name.
    std::string ext = std::filesystem::path(sessionFile).extension().string();
    // For example "/a/s.ini" gives "/a/s.log" and "/a/s.sh". With no extension the session name
    // itself comes back, so Validate then refuses the log name as the same file.
    auto replaced = [&](const std::string& newExt) {
        return ext.empty() ? sessionFile : sessionFile.substr(0, sessionFile.size() - ext.size()) + newExt;
    };
    LogFile = replaced(".log");
    BatchFile = replaced(".sh");
}

// The first failing check sets LastError and the later ones are skipped, so only one reason is
// reported.
bool TBatchOptions::Validate() {
    LastError.clear();
    if (SessionFile.empty())
        LastError = "Please enter sessoin file name.";
    else if (LogFile.empty())
        LastError = "Please enter log file name.";
    else if (BatchFile.empty())
        LastError = "Please enter batch file name.";
    else if ((SessionFile + LogFile + BatchFile).find_first_of("\r\n") != std::string::npos)
        LastError = "File names must not hold line breaks.";
    // The run would append its log to the file it reads or the script sh is reading.
    else if (SameFile(LogFile, SessionFile))
        LastError = "The log file must differ from the session file.";
    else if (SameFile(BatchFile, SessionFile))
        LastError = "The batch file must differ from the session file.";
    else if (SameFile(LogFile, BatchFile))
        LastError = "The log file must differ from the batch file.";
    return LastError.empty();
}

std::string TBatchOptions::ScriptText() const {
    // The script has two lines: the shebang and one command. In that command the program and the
    // session argument are separated by two spaces, and the argument's name comes from ParamName.
    std::string program = ProgramFile.empty() ? ExecutablePath() : ProgramFile;
    return "#!/bin/sh\n" + EngineHomePrefix() + ShellQuote(program) + "  " + ParamName + "=" +
           ShellQuote(SessionFile) + " logfile=" + ShellQuote(LogFile) + "\n";
}

bool TLogonBatchOptions::Validate() {
    // Logons are checked before the file names, so a logon error is reported even when a name is
    // also missing. A null logon is skipped.
    for (TDBLogonOption* logon : {SourceLogon, DestLogon}) {
        if (logon && !logon->Validate()) {
            LastError = logon->LastError;
            return false;
        }
    }
    return TBatchOptions::Validate();
}

bool TLogonBatchOptions::StoresPassword() const {
    return (SourceLogon && SourceLogon->StoresPassword()) || (DestLogon && DestLogon->StoresPassword());
}

// The logon sections are saved with the file in one step: it is never seen half written, nor
// holding a password at a wider mode than 0600.
void TLogonBatchOptions::WriteLogonSections() const {
    TIniFileScope file(SessionFile, TIniFileScope::Write);
    if (StoresPassword()) file.SetFileMode(0600);
    if (SourceLogon) SourceLogon->SaveToIni(SessionFile, "SourceDB");
    if (DestLogon) DestLogon->SaveToIni(SessionFile, "TargetDB");
    file.Commit();
}

void TLogonBatchOptions::WriteBatchFile() {
    // The session file is written first, so a failure there raises before the script file is
    // touched.
    WriteLogonSections();
    {
        std::ofstream out(BatchFile, std::ios::binary | std::ios::trunc);
        out << ScriptText();
        out.close();
        // Closing before testing the stream also catches errors that only appear when the buffer
        // is flushed.
        if (!out) throw EError("Cannot write file \"" + BatchFile + "\".");
    }
    // Mode 0755 lets the script be run directly. It is set only after a successful write.
    SetMode(BatchFile, 0755);
}
