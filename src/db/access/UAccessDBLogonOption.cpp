#include "db/access/UAccessDBLogonOption.h"

#include <sys/stat.h>

#include <filesystem>

#include "db/ULogonStore.h"
#include "platform/dal/UUniConnection.h"
#include "platform/os/UMyIniFile.h"
#include "platform/os/URegistry.h"
#include "platform/os/UTextUtil.h"

bool TAccessDBLogonOption::Validate() {
    struct stat st {};
    if (Database.empty())
        LastError = "Please choose Access file.";
    else if (::stat(Database.c_str(), &st) != 0)
        LastError = "File " + Database + " not exists.";
    else
        return true;
    return false;
}

void TAccessDBLogonOption::LoadFromParams(const TNameValueList& params) {
    Username = ParamWithFallback(params, "access_username", "username");
    Password = ParamWithFallback(params, "access_password", "password");
    Database = ParamWithFallback(params, "access_database", "database");
    std::string unicode = LowerCase(Trim(params.Value("access_unicode")));
    UseUnicode = unicode.empty() ? "False" : unicode;
    ReadDamaged = LenientBool(params.Value("access_read_damaged"));
}

std::string TAccessDBLogonOption::GetParamsText() const {
    return ParamText("access_username", Username) + ParamText("access_password", Password) +
           ParamText("access_database", Database) + ParamText("access_unicode", UseUnicode) +
           (ReadDamaged ? ParamText("access_read_damaged", "1") : "");
}

void TAccessDBLogonOption::AssignFromConnection(const TUniConnection& connection) {
    Username = connection.Username;
    Password = connection.Password;
    Database = connection.Database;
    auto it = connection.SpecificOptions.find("UseUnicode");
    UseUnicode = it == connection.SpecificOptions.end() ? "" : it->second;
    it = connection.SpecificOptions.find("ReadDamaged");
    ReadDamaged = it != connection.SpecificOptions.end() && LenientBool(it->second);
}

void TAccessDBLogonOption::AssignToConnection(TUniConnection& connection) const {
    connection.Database = Database;
    connection.Username = Username;
    connection.Password = Password;
    connection.SpecificOptions["UseUnicode"] = UseUnicode;
    if (ReadDamaged)
        connection.SpecificOptions["ReadDamaged"] = "True";
    else
        connection.SpecificOptions.erase("ReadDamaged");
    std::string extension = LowerCase(std::filesystem::path(Database).extension().string());
    connection.SpecificOptions["DriverVersion"] = extension == ".accdb" ? "dvAccdb" : "dvAuto";
}

TDalOptions TAccessDBLogonOption::CreateDatabaseOptions() const {
    return {{"CreateIfMissing", "True"}, {"NewPassword", Password}};
}

void TAccessDBLogonOption::LoadKindFromRegistry(const std::string& key) {
    Username = RegGetText(key, "Username");
    Database = RegGetText(key, "Database");
}

void TAccessDBLogonOption::SaveKindToRegistry(const std::string& key) const {
    RegWriteString(key, "Username", Username);
    RegWriteString(key, "Database", Database);
}

void TAccessDBLogonOption::LoadKindFromIni(const std::string& fileName, const std::string& section) {
    TMyIniFile ini(fileName);
    Username = ini.ReadString(section, "Username", "");
    Database = ini.ReadString(section, "Database", "");
    ReadDamaged = ini.ReadBool(section, "ReadDamaged", false);
}

void TAccessDBLogonOption::SaveKindToIni(const std::string& fileName, const std::string& section) const {
    TMyIniFile ini(fileName);
    ini.WriteString(section, "Username", Username);
    ini.WriteString(section, "Database", Database);
    // Only a session that asks for it carries the key.
    if (ReadDamaged || ini.ValueExists(section, "ReadDamaged"))
        ini.WriteBool(section, "ReadDamaged", ReadDamaged);
}
