#include "platform/dal/UUniConnection.h"

#include "platform/dal/UUniDataSet.h"

TUniConnection::~TUniConnection() {
    try {
        Disconnect();
    } catch (...) {
        // A failing rollback while closing has nobody left to tell.
    }
    for (TUniDataSet* data : FDataSets) data->FConnection = nullptr;
}

void TUniConnection::AssignSettings(const TUniConnection& other) {
    ProviderName = other.ProviderName;
    Server = other.Server;
    Port = other.Port;
    Database = other.Database;
    Username = other.Username;
    Password = other.Password;
    LoginPrompt = other.LoginPrompt;
    SpecificOptions = other.SpecificOptions;
}

void TUniConnection::Connect() {
    if (FSession) return;
    std::unique_ptr<TDalSession> session = FindDalProvider(ProviderName)(*this);
    std::lock_guard lock(FSessionLock);
    FSession = std::move(session);
    FInTransaction = false;
}

void TUniConnection::Disconnect() {
    if (!FSession) return;
    // Statements and results must not outlive the session they belong to.
    for (TUniDataSet* data : FDataSets) data->ReleaseSession();
    std::unique_ptr<TDalSession> session;
    {
        std::lock_guard lock(FSessionLock);
        session = std::move(FSession);
    }
    if (FInTransaction) {
        FInTransaction = false;
        session->Rollback();
    }
}

std::string TUniConnection::ServerVersion() {
    return FSession ? FSession->ServerVersion() : std::string();
}

std::vector<std::string> TUniConnection::TakeSkipped() {
    return FSession ? FSession->TakeSkipped() : std::vector<std::string>();
}

bool TUniConnection::Cancel() {
    std::lock_guard lock(FSessionLock);
    return FSession && FSession->Cancel();
}

TDalSession& TUniConnection::Session() {
    if (!FSession) throw EUniError("Connection is not opened");
    return *FSession;
}

void TUniConnection::StartTransaction() {
    Session().StartTransaction();
    FInTransaction = true;
}

void TUniConnection::Commit() {
    Session().Commit();
    FInTransaction = false;
}

void TUniConnection::Rollback() {
    Session().Rollback();
    FInTransaction = false;
}
