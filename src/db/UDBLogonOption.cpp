#include "db/UDBLogonOption.h"

#include <filesystem>

#include "db/ULogonStore.h"
#include "platform/dal/UUniConnection.h"
#include "platform/os/UMyIniFile.h"
#include "platform/os/UPasswordScrambler.h"
#include "platform/os/URegistry.h"
#include "platform/os/UTextUtil.h"

std::string ExpandIniFileName(const std::string& fileName) {
    std::error_code ec;
    auto full = std::filesystem::absolute(fileName, ec);
    return ec ? fileName : full.lexically_normal().string();
}

std::string ParamWithFallback(const TNameValueList& params, const std::string& name,
                              const std::string& fallback) {
    std::string value = Trim(params.Value(name));
    return value.empty() ? Trim(params.Value(fallback)) : value;
}

std::string ParamText(const std::string& name, const std::string& value) {
    return " " + name + "=\"" + value + "\"";
}

void TLogonOption::LoadFromRegistry(const std::string& name) {
    std::string key = GetServerKey(name);
    SavePassword = RegGetBool(key, "Save Password", false);
    PasswordEncrypted = RegGetBool(key, "PasswordEncrypted", false);
    Password = ReadStoredPassword(RegGetText(key, "Password"), PasswordEncrypted);
}

void TLogonOption::SaveToRegistry(const std::string& name) const {
    std::string key = GetServerKey(name);
    RegPutBool(key, "Save Password", SavePassword);
    RegPutBool(key, "PasswordEncrypted", true);
    RegWriteString(key, "Password", StoresPassword() ? EncryptPassword(Password) : "");
}

void TLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
    TMyIniFile ini(ExpandIniFileName(fileName));
    SavePassword = ini.ReadBool(section, "SavePassword", false);
    PasswordEncrypted = ini.ReadBool(section, "PasswordEncrypted", false);
    Password = ReadStoredPassword(ini.ReadString(section, "Password", ""), PasswordEncrypted);
}

void TLogonOption::SaveToIni(const std::string& fileName, const std::string& section) const {
    TMyIniFile ini(ExpandIniFileName(fileName));
    ini.WriteBool(section, "SavePassword", SavePassword);
    ini.WriteBool(section, "PasswordEncrypted", true);
    ini.WriteString(section, "Password", StoresPassword() ? EncryptPassword(Password) : "");
}

std::string TLogonOption::GetServerKey(const std::string& name) const {
    return GetRegistryKey() + "\\" + ReplaceAll(name, "\\", "//");
}

std::vector<std::string> TLogonOption::GetServerList() const {
    std::vector<std::string> names;
    for (const std::string& subKey : RegSubKeyNames(GetRegistryKey())) {
        if (SameText(subKey, "LastTime")) continue;
        names.push_back(ReplaceAll(ReplaceAll(subKey, "//", "\\"), "_$slash$_", "\\"));
    }
    return names;
}

std::string TLogonOption::GetLastServer(const std::string& side) const {
    return RegReadString(GetRegistryKey(), "Last" + side + "Server");
}

void TLogonOption::SetLastServer(const std::string& side, const std::string& name) const {
    RegWriteString(GetRegistryKey(), "Last" + side + "Server", name);
}

std::string TDBLogonOption::GetRegistryKey() const {
    std::string kind = GetDBType();
    if (kind == "PostgreSQL") kind = "Postgres";
    if (kind == "SQL Server") kind = "SqlServer";
    return "Software\\Korvane\\" + kind + "List";
}

void TDBLogonOption::LoadFromRegistry(const std::string& name) {
    TLogonOption::LoadFromRegistry(name);
    std::string key = GetServerKey(name);
    UseUnicode = RegValueExists(key, "UseUnicode") ? BoolText(RegGetBool(key, "UseUnicode", false)) : "0";
    UseSSH = RegGetBool(key, "UseSSH", false);
    if (UseSSH) SSH->LoadFromRegistry(key);
    LoadKindFromRegistry(key);
}

void TDBLogonOption::SaveToRegistry(const std::string& name) const {
    TRegistryUpdate store;
    TLogonOption::SaveToRegistry(name);
    std::string key = GetServerKey(name);
    RegPutBool(key, "UseUnicode", LenientBool(UseUnicode));
    RegPutBool(key, "UseSSH", UseSSH);
    if (UseSSH) SSH->SaveToRegistry(key);
    SaveKindToRegistry(key);
    store.Commit();
}

void TDBLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
    std::string full = ExpandIniFileName(fileName);
    TIniFileScope file(full, TIniFileScope::Read);
    TLogonOption::LoadFromIni(fileName, section);
    TMyIniFile ini(full);
    UseUnicode = ini.ReadBool(section, "UseUnicode", false) ? "True" : "False";
    UseSSH = ini.ReadBool(section, "UseSSH", false);
    if (UseSSH) SSH->LoadFromIni(full, section);
    LoadKindFromIni(full, section);
}

void TDBLogonOption::SaveToIni(const std::string& fileName, const std::string& section) const {
    std::string full = ExpandIniFileName(fileName);
    TIniFileScope file(full, TIniFileScope::Write);
    TLogonOption::SaveToIni(fileName, section);
    TMyIniFile ini(full);
    ini.WriteBool(section, "UseUnicode", LenientBool(UseUnicode));
    ini.WriteBool(section, "UseSSH", UseSSH);
    ini.WriteString(section, "DBType", GetDBType());
    if (UseSSH) SSH->SaveToIni(full, section);
    SaveKindToIni(full, section);
    file.Commit();
}

std::string TDBLogonOption::GetDescription() const {
    return "DBType: " + GetDBType() + ", UseSSH: " + BoolText(UseSSH) + ", UseUnicode: " + UseUnicode;
}

std::string TDBLogonOption::GetConnectionName(const TUniConnection& connection) const {
    return GenericConnectionName(connection);
}

std::string GenericConnectionName(const TUniConnection& connection) {
    std::string name;
    if (!connection.Username.empty()) name += connection.Username + "@";
    if (!connection.Server.empty()) name += connection.Server + ":";
    if (connection.Port > 0) name += std::to_string(connection.Port) + ":";
    if (!connection.Database.empty()) name += connection.Database;
    if (EndsWith(name, ":")) name.pop_back();
    return name;
}
