#pragma once
// Values read once at start-up: config.ini ("DefaultFieldType", "NameStyle", "ReadBuffer", the
// [Files] forms of log and bad files) and the launch setting.
#include <string>

// "Software\Korvane\Marrowgate": the product's settings-store key.
extern const char* const ProductRegKey;

// <application data folder>/Marrowgate/config.ini
std::string ConfigIniFileName();
// Reads config.ini (when present) into the two process-wide values below.
void LoadConfigValues();
const std::string& DefaultFieldType();
// How created tables and columns are named when a session does not say: "Source" (the source's own
// names, the default) or "DB2" (upper case, cleaned).
const std::string& DefaultNameStyle();
int ReadBuffer();
// [Files] "LogLineEnds=CRLF": log files are written for Windows readers (CR LF, an empty first
// line); otherwise LF only.
bool WindowsLogFiles();
// [Files] "BadFileBOM=1": bad files start with a UTF-8 byte-order mark.
bool BadFileByteOrderMark();
// [Files] "BadFilesKept": how many earlier bad files of a table stay beside a new one (default 5).
int BadFilesKept();
// The read buffer as database readers use it: the setting when it lies in 1 to 65535, else 50.
int ReaderFetchRows();

// Reads "NotShowLaunch" from the settings store (creating it empty when missing).
void LoadLaunchSetting();
bool LaunchDialogEnabled();
void SetLaunchDialogEnabled(bool enabled);
// Writes "NotShowLaunch" = "-1" or "0" (the negation of LaunchDialogEnabled).
void SaveLaunchSetting();
