#include "db/UDBLogon.h"

#include "base/ULogger.h"
#include "db/UDBObjectFactory.h"
#include "db/URttiUtil.h"
#include "platform/dal/UUniProvider.h"
#include "platform/dal/UUniQuery.h"
#include "platform/os/UFolders.h"

TDBLogon::TDBLogon(const std::string& dbType) : FDBType(dbType) {
    FProvider = TRttiUtil::CreateInstanceAs<TUniProvider>(GetProviderClassName(dbType), "TUniProvider");
    FConnection = TDBObjectFactory::CreateConnection(dbType);
    FSSHConnection = std::make_unique<TSSHConnection>();
    FLogonOption = TDBObjectFactory::CreateDBLogonOption(dbType);
}

TDBLogon::~TDBLogon() {
    FLogonOption.reset();
    FSSHConnection.reset();
    FProvider.reset();
}

void TDBLogon::AskMissingPassword() {
    if (OnPasswordNeeded && FLogonOption->Password.empty() && FLogonOption->NeedsPassword())
        FLogonOption->Password = OnPasswordNeeded(*FLogonOption);
}

void TDBLogon::ConnectOrRaise(const std::string& prefix) {
    try {
        FConnection->Connect();
    } catch (const EError& e) {
        throw EError(prefix + FConnection->Database + ". " + e.what());
    }
}

void TDBLogon::ConnectCreating() {
    TDalOptions creating = FLogonOption->CreateDatabaseOptions();
    for (const auto& [name, value] : creating) FConnection->SpecificOptions[name] = value;
    auto forget = [&] {
        for (const auto& option : creating) FConnection->SpecificOptions.erase(option.first);
    };
    try {
        FConnection->Connect();
    } catch (...) {
        forget();
        throw;
    }
    forget();
}

void TDBLogon::AssignTo() {
    const TSSHConnectionOption& option = *FLogonOption->SSH;
    FSSHConnection->SSHHost = option.SSHHost;
    FSSHConnection->SSHPort = option.SSHPort;
    FSSHConnection->SSHUserName = option.SSHUserName;
    FSSHConnection->SSHPassword = option.SSHPassword;
    FSSHConnection->SSHKeyFile = option.SSHKeyFile;
    FLogonOption->AssignToConnection(*FConnection);
}

void TDBLogon::OpenTunnel() {
    FSSHConnection->KnownHostsFile = GetAppDataFolder("Marrowgate") + "known_hosts";
    FSSHConnection->DestHost = FConnection->Server;  // the logon's Hostname, as the SSH server sees it
    FSSHConnection->DestPort = FConnection->Port;
    FSSHConnection->Connect();
    FConnection->Server = "127.0.0.1";
    FConnection->Port = FSSHConnection->LocalListenPort;
}

bool TDBLogon::LogonByIni(const std::string& fileName, const std::string& section) {
    // The connection of an earlier logon (a workspace's session before) may be to another database
    // or made with other credentials.
    Disconnect();
    FLogonOption->LoadFromIni(fileName, section);
    AskMissingPassword();
    AssignTo();
    if (FLogonOption->UseSSH) {
        try {
            OpenTunnel();
        } catch (const EError& e) {
            throw EError("Can not via ini login database " + FConnection->Database +
                         ". At SSH connect: " + e.what());
        }
    }
    ConnectOrRaise("Can not via ini login database ");
    FLogonOption->AfterConnect(*FConnection);
    return FConnection->Connected();
}

bool TDBLogon::LogonByParams(const TNameValueList& params) {
    Disconnect();  // new settings never reach an open connection
    FLogonOption->LoadFromParams(params);
    AskMissingPassword();
    AssignTo();
    ConnectOrRaise("Can not via cmd login database ");
    FLogonOption->AfterConnect(*FConnection);
    return FConnection->Connected();
}

bool TDBLogon::LogonBySettings(const std::string& side, bool create) {
    Disconnect();  // new settings never reach an open connection
    AssignTo();
    if (FLogonOption->UseSSH) OpenTunnel();
    if (create)
        ConnectCreating();
    else
        FConnection->Connect();
    if (!FConnection->Connected()) return false;
    std::string name = GetConnectionName();
    FLogonOption->SaveToRegistry(name);
    FLogonOption->SetLastServer(side, name);
    TLog::GetLogger().Debug(FLogonOption->GetDescription());
    return true;
}

bool TDBLogon::CheckConnection() {
    std::string testSql = TDBObjectFactory::CreateDBHelper(FConnection->ProviderName)->GetTestSql();
    bool connected = FConnection->Connected();
    if (connected && !testSql.empty()) {
        try {
            TUniQuery query(FConnection.get());
            query.SetSQL(testSql);
            query.Open();
        } catch (const EError&) {
            connected = false;
        }
    }
    if (!connected) {
        try {
            FConnection->Disconnect();
            FConnection->Connect();
        } catch (const EError& e) {
            if (OnShowError)
                OnShowError(e.what());
            else
                TLog::GetLogger().Error(e.what());
        }
    }
    return FConnection->Connected();
}

std::string TDBLogon::GetConnectionName() const {
    return FLogonOption->GetConnectionName(*FConnection);
}

void TDBLogon::Disconnect() {
    FConnection->Disconnect();
    FSSHConnection->Disconnect();
}

bool TDBLogon::IsConnected() const {
    return FConnection->Connected();
}
