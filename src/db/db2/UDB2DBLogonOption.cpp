#include "db/db2/UDB2DBLogonOption.h"

#include <charconv>

#include "db/ULogonStore.h"
#include "platform/dal/UUniConnection.h"
#include "platform/os/UErrors.h"
#include "platform/os/UMyIniFile.h"
#include "platform/os/URegistry.h"
#include "platform/os/UTextUtil.h"

namespace {

const char* const DB2ListKey = "Software\\Korvane\\DB2List";

std::string ProtocolOrStandard(const std::string& protocol) {
    return protocol.empty() ? "Standard" : protocol;
}

// The port given; without one, DB2's usual 50000 over TCP/IP and none (0) for a local database.
int PortNumber(const std::string& port, const std::string& protocol) {
    std::string t = Trim(port);
    if (t.empty()) return SameText(protocol, "TCPIP") ? 50000 : 0;
    int value = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (ec != std::errc() || end != t.data() + t.size() || value < 0)
        throw EError("db2_port: '" + port + "' is not a number");
    return value;
}

}  // namespace

bool TDB2DBLogonOption::Validate() {
    if (Username.empty())
        LastError = "Please enter Username.";
    else if (Password.empty())
        LastError = "Please enter Password.";
    else if (Database.empty())
        LastError = "Please choose/enter Server.";
    else
        return true;
    return false;
}

void TDB2DBLogonOption::LoadFromParams(const TNameValueList& params) {
    Username = ParamWithFallback(params, "db2_username", "username");
    Password = ParamWithFallback(params, "db2_password", "password");
    Database = ParamWithFallback(params, "db2_server", "server");
    Protocol = ProtocolOrStandard(ParamWithFallback(params, "db2_protocol", "protocol"));
    Hostname = ParamWithFallback(params, "db2_hostname", "hostname");
    Port = ParamWithFallback(params, "db2_port", "port");
    std::string unicode = LowerCase(Trim(params.Value("db2_unicode")));
    UseUnicode = unicode.empty() ? "False" : unicode;
}

std::string TDB2DBLogonOption::GetParamsText() const {
    return ParamText("db2_username", Username) + ParamText("db2_password", Password) +
           ParamText("db2_server", Database) + ParamText("db2_protocol", Protocol) +
           ParamText("db2_hostname", Hostname) + ParamText("db2_port", Port) +
           ParamText("db2_unicode", UseUnicode);
}

void TDB2DBLogonOption::AssignFromConnection(const TUniConnection& connection) {
    Username = connection.Username;
    Password = connection.Password;
    auto it = connection.SpecificOptions.find("UseUnicode");
    UseUnicode = it == connection.SpecificOptions.end() ? "" : it->second;
    TNameValueList server;
    for (const std::string& part : SplitString(connection.Server, ';')) {
        size_t eq = part.find('=');
        if (eq != std::string::npos) server.SetValue(part.substr(0, eq), part.substr(eq + 1));
    }
    Database = server.Value("Database");
    Protocol = server.Value("Protocol");
    Hostname = server.Value("Hostname");
    Port = server.Value("Port");
}

void TDB2DBLogonOption::AssignToConnection(TUniConnection& connection) const {
    int port = PortNumber(Port, Protocol);
    connection.Server = Hostname;
    connection.Port = port;
    connection.Database = Database;
    connection.Username = Username;
    connection.Password = Password;
    connection.SpecificOptions["UseUnicode"] = UseUnicode;
}

TDalOptions TDB2DBLogonOption::CreateDatabaseOptions() const {
    return {{"CreateDatabase", "True"}};
}

std::string TDB2DBLogonOption::GetConnectionName(const TUniConnection&) const {
    if (Protocol == "Standard") return Username + "@" + Database;
    return Username + "@" + Hostname + ":" + Port + ":" + Database;
}

void TDB2DBLogonOption::LoadKindFromRegistry(const std::string& key) {
    Hostname = RegGetText(key, "Hostname");
    Port = RegGetText(key, "Port");
    Username = RegGetText(key, "Username");
    Database = RegGetText(key, "Database");
    if (Database.empty()) Database = RegGetText(key, "Server");
    Protocol = ProtocolOrStandard(RegGetText(key, "Protocol"));
}

void TDB2DBLogonOption::SaveKindToRegistry(const std::string& key) const {
    RegWriteString(key, "Hostname", Hostname);
    RegWriteString(key, "Port", Port);
    RegWriteString(key, "Username", Username);
    RegWriteString(key, "Database", Database);
    RegWriteString(key, "Protocol", Protocol);
}

void TDB2DBLogonOption::LoadKindFromIni(const std::string& fileName, const std::string& section) {
    TMyIniFile ini(fileName);
    Hostname = ini.ReadString(section, "Hostname", "");
    Port = ini.ReadString(section, "Port", "");
    Username = ini.ReadString(section, "Username", "");
    Database = ini.ReadString(section, "Database", "");
    Protocol = ProtocolOrStandard(ini.ReadString(section, "Protocol", ""));
}

void TDB2DBLogonOption::SaveKindToIni(const std::string& fileName, const std::string& section) const {
    TMyIniFile ini(fileName);
    ini.WriteString(section, "Hostname", Hostname);
    ini.WriteString(section, "Port", Port);
    ini.WriteString(section, "Username", Username);
    ini.WriteString(section, "Database", Database);
    ini.WriteString(section, "Protocol", Protocol);
}

std::string GetCLIDriverFolder() {
    return RegReadString(DB2ListKey, "CLIDriverFolder");
}

void SetCLIDriverFolder(const std::string& folder) {
    RegWriteString(DB2ListKey, "CLIDriverFolder", folder);
}
