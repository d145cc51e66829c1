#include "db/UDBLogon.h"

#include "app/ULogger.h"
#include "db/UDBObjectFactory.h"
#include "db/URttiUtil.h"
#include "platform/dal/UUniProvider.h"
#include "platform/dal/UUniQuery.h"

TDBLogon::TDBLogon(const std::string& dbType) : FDBType(dbType) {
    FProvider = TRttiUtil::CreateInstanceAs<TUniProvider>(GetProviderClassName(dbType), "TUniProvider");
    FConnection = TDBObjectFactory::CreateConnection(dbType);
    FLogonOption = TDBObjectFactory::CreateDBLogonOption(dbType);
    FLogonOption->InitConnection(*FConnection);
}

TDBLogon::~TDBLogon() {
    FLogonOption.reset();
    FProvider.reset();
}

void TDBLogon::ConnectOrRaise(const std::string& prefix) {
    try {
        FConnection->Connect();
    } catch (const EError& e) {
        throw EError(prefix + FConnection->Database + ". " + e.what());
    }
}

bool TDBLogon::LogonByIni(const std::string& fileName, const std::string& section) {
    FLogonOption->LoadFromIni(fileName, section);
    FLogonOption->AssignToConnection(*FConnection);
    ConnectOrRaise("Can not via ini login database ");
    FLogonOption->AfterConnect(*FConnection);
    return FConnection->Connected();
}

bool TDBLogon::LogonByParams(const TNameValueList& params) {
    FLogonOption->LoadFromParams(params);
    FLogonOption->AssignToConnection(*FConnection);
    ConnectOrRaise("Can not via cmd login database ");
    FLogonOption->AfterConnect(*FConnection);
    return FConnection->Connected();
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

std::string TDBLogon::GetConnectionName() const { return FLogonOption->GetConnectionName(*FConnection); }

void TDBLogon::Disconnect() { FConnection->Disconnect(); }

bool TDBLogon::IsConnected() const { return FConnection->Connected(); }
