/*
 * Keeps process-wide settings in one static record. LoadConfigValues resets the config.ini fields
 * to their defaults and then overrides them from the file when it exists, and the getters read
 * that record. The launch setting is loaded from and saved to the settings store on its own.
 * Getters return the defaults until a load has run.
 */
#include "base/USettings.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/os/UFolders.h"
#include "platform/os/UMyIniFile.h"
#include "platform/os/URegistry.h"
#include "platform/os/UTextUtil.h"

// The settings-store key under which the launch setting is read and written.
const char* const ProductRegKey = "Software\\Korvane\\Marrowgate";

namespace {

struct TConfigValues {
    std::string defaultFieldType;
    std::string nameStyle;
    int readBuffer = 50;
    bool windowsLogFiles = false;
    bool badFileByteOrderMark = false;
    int badFilesKept = 5;
    bool launchDialogEnabled = true;
};

// A function-local static, so the record is built on first use, whichever function asks first.
TConfigValues& Values() {
    static TConfigValues values;
    return values;
}

bool FileExists(const std::string& name) {
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string ConfigIniFileName() {
    return GetAppDataFolder("Marrowgate") + "config.ini";
}

// Every config field is reset first, so a later call after the file was removed yields defaults
// rather than earlier values. The launch setting is left as it was.
void LoadConfigValues() {
    TConfigValues& v = Values();
    v.defaultFieldType.clear();
    v.nameStyle.clear();
    v.readBuffer = 50;
    v.windowsLogFiles = false;
    v.badFileByteOrderMark = false;
    v.badFilesKept = 5;
    std::string fileName = ConfigIniFileName();
    if (!FileExists(fileName)) return;
    TMyIniFile ini(fileName);
    v.defaultFieldType = ini.ReadString("DBImport", "DefaultFieldType", "");
    v.nameStyle = ini.ReadString("DBImport", "NameStyle", "");
    v.readBuffer = ini.ReadInteger("DBRead", "ReadBuffer", 50);
    // The [DBRead] value wins. Only when it reads as 50, whether set so or absent, is [Unload]
    // consulted: DBRead absent and Unload=200 gives 200.
    if (v.readBuffer == 50) v.readBuffer = ini.ReadInteger("Unload", "ReadBuffer", 50);
    v.windowsLogFiles = SameText(Trim(ini.ReadString("Files", "LogLineEnds", "")), "CRLF");
    v.badFileByteOrderMark = StrToBoolDef(ini.ReadString("Files", "BadFileBOM", ""), false);
    // Negative counts are clamped to 0, so "BadFilesKept=-3" keeps none.
    v.badFilesKept = std::max(0, ini.ReadInteger("Files", "BadFilesKept", 5));
}

const std::string& DefaultFieldType() {
    return Values().defaultFieldType;
}

const std::string& DefaultNameStyle() {
    return Values().nameStyle;
}

int ReadBuffer() {
    return Values().readBuffer;
}

bool WindowsLogFiles() {
    return Values().windowsLogFiles;
}

bool BadFileByteOrderMark() {
    return Values().badFileByteOrderMark;
}

int BadFilesKept() {
    return Values().badFilesKept;
}

int ReaderFetchRows() {
    int rows = ReadBuffer();
    // For example 0 or 70000 yields 50, while 1000 passes through unchanged.
    return (rows >= 1 && rows <= 65535) ? rows : 50;
}

void LoadLaunchSetting() {
    bool notShow = StrToBoolDef(RegReadString(ProductRegKey, "NotShowLaunch"), false);
    Values().launchDialogEnabled = !notShow;
}

bool LaunchDialogEnabled() {
    return Values().launchDialogEnabled;
}

void SetLaunchDialogEnabled(bool enabled) {
    Values().launchDialogEnabled = enabled;
}

void SaveLaunchSetting() {
    // The stored text is the inverse of LaunchDialogEnabled, matching how LoadLaunchSetting reads
    // it back.
    RegWriteString(ProductRegKey, "NotShowLaunch", LaunchDialogEnabled() ? "0" : "-1");
}
