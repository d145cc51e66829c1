/*
 * Loads and saves the SSH tunnel settings under one registry key or one INI section, with the same
 * value names. Each load reads SSHPasswordEncrypted before the password, since that flag decides
 * whether the stored text is decrypted; each save writes the flag as true, because the password it
 * writes is scrambled or empty.
 */
#include "db/USSHConnectionOption.h"

#include "db/ULogonStore.h"
#include "platform/os/UMyIniFile.h"
#include "platform/os/UPasswordScrambler.h"
#include "platform/os/URegistry.h"
#include "platform/os/UTextUtil.h"

void TSSHConnectionOption::LoadFromRegistry(const std::string& key) {
    SSHHost = RegGetText(key, "SSHHost");
    // A missing or non-numeric value falls back to port 22; the INI path gets the same default
    // from ReadInteger.
    SSHPort = StrToIntDef(RegGetText(key, "SSHPort"), 22);
    SSHUserName = RegGetText(key, "SSHUserName");
    SSHSavePassword = RegGetBool(key, "SSHSavePassword", false);
    SSHPasswordEncrypted = RegGetBool(key, "SSHPasswordEncrypted", false);
    // With the flag off or missing, the stored text is taken as written; an empty text is never
    // decrypted.
    SSHPassword = ReadStoredPassword(RegGetText(key, "SSHPassword"), SSHPasswordEncrypted);
    SSHKeyFile = RegGetText(key, "SSHKeyFile");
}

void TSSHConnectionOption::SaveToRegistry(const std::string& key) const {
    RegWriteString(key, "SSHHost", SSHHost);
    RegWriteString(key, "SSHPort", std::to_string(SSHPort));
    RegWriteString(key, "SSHUserName", SSHUserName);
    RegPutBool(key, "SSHSavePassword", SSHSavePassword);
    RegPutBool(key, "SSHPasswordEncrypted", true);
    RegWriteString(key, "SSHPassword",
                   SSHSavePassword && !SSHPassword.empty() ? EncryptPassword(SSHPassword) : "");
    RegWriteString(key, "SSHKeyFile", SSHKeyFile);
}

void TSSHConnectionOption::LoadFromIni(const std::string& fileName, const std::string& section) {
    TMyIniFile ini(fileName);
    SSHHost = ini.ReadString(section, "SSHHost", "");
    SSHPort = ini.ReadInteger(section, "SSHPort", 22);
    SSHUserName = ini.ReadString(section, "SSHUserName", "");
    SSHSavePassword = ini.ReadBool(section, "SSHSavePassword", false);
    SSHPasswordEncrypted = ini.ReadBool(section, "SSHPasswordEncrypted", false);
    SSHPassword = ReadStoredPassword(ini.ReadString(section, "SSHPassword", ""), SSHPasswordEncrypted);
    SSHKeyFile = ini.ReadString(section, "SSHKeyFile", "");
}

void TSSHConnectionOption::SaveToIni(const std::string& fileName, const std::string& section) const {
    TMyIniFile ini(fileName);
    ini.WriteString(section, "SSHHost", SSHHost);
    ini.WriteInteger(section, "SSHPort", SSHPort);
    ini.WriteString(section, "SSHUserName", SSHUserName);
    ini.WriteBool(section, "SSHSavePassword", SSHSavePassword);
    ini.WriteBool(section, "SSHPasswordEncrypted", true);
    ini.WriteString(section, "SSHPassword",
                    SSHSavePassword && !SSHPassword.empty() ? EncryptPassword(SSHPassword) : "");
    ini.WriteString(section, "SSHKeyFile", SSHKeyFile);
}
