#include "app/UDBConvertApp.h"

#include "base/UAppObjects.h"
#include "cmdline/UDBConvertCmdLineProcessor.h"
#include "db/UDBObjectFactory.h"
#include "db/UDBType.h"
#include "platform/dal/UUniConnection.h"
#include "platform/os/UErrors.h"

namespace {

bool IsConnected(TDBObjectFactory* factory) {
    return factory && factory->GetConnection().Connected();
}

std::string DBInfo(TDBObjectFactory* factory) {
    if (!IsConnected(factory)) return "";
    return "DB Type: " + factory->GetDBType() + "\r\nVersion: " + factory->GetConnection().ServerVersion();
}

}  // namespace

TDBConvertApp::TDBConvertApp() = default;

TDBConvertApp::~TDBConvertApp() {
    FreeDBObjects();
}

void TDBConvertApp::InitSourceDBType() {
    size_t to = FConversionName.find("To");
    FSourceDBType = to == std::string::npos ? "" : GetDBTypeByAlias(FConversionName.substr(0, to));
}

void TDBConvertApp::InitDestDBType() {
    size_t to = FConversionName.find("To");
    FDestDBType = to == std::string::npos ? "" : GetDBTypeByAlias(FConversionName.substr(to + 2));
}

void TDBConvertApp::CreateDBObjects() {
    InitSourceDBType();
    InitDestDBType();
    if (!FSourceDBType.empty()) FSourceFactory = std::make_unique<TDBObjectFactory>(FSourceDBType);
    if (!FDestDBType.empty()) FDestFactory = std::make_unique<TDBObjectFactory>(FDestDBType);
    FSourceConvertFactory = std::make_unique<TDBConvertObjectFactory>();
    FDestConvertFactory = std::make_unique<TDBConvertObjectFactory>();
    if (FSourceFactory) FSourceConvertFactory->SetConnection(&FSourceFactory->GetConnection());
    if (FDestFactory) FDestConvertFactory->SetConnection(&FDestFactory->GetConnection());
    TAppObjects& published = AppObjects();
    published.SourceFactory = FSourceFactory.get();
    published.DestFactory = FDestFactory.get();
    published.SourceConvertFactory = FSourceConvertFactory.get();
    published.DestConvertFactory = FDestConvertFactory.get();
}

void TDBConvertApp::FreeDBObjects() {
    TAppObjects& published = AppObjects();
    published.SourceFactory = published.DestFactory = nullptr;
    published.SourceConvertFactory = published.DestConvertFactory = nullptr;
    FSourceFactory.reset();
    FDestFactory.reset();
    FSourceConvertFactory.reset();
    FDestConvertFactory.reset();
}

TDBLogonOption* TDBConvertApp::SourceLogonOption() {
    return FSourceFactory ? &FSourceFactory->GetLogon().GetLogonOption() : nullptr;
}

TDBLogonOption* TDBConvertApp::DestLogonOption() {
    return FDestFactory ? &FDestFactory->GetLogon().GetLogonOption() : nullptr;
}

int TDBConvertApp::RunCmdLine() {
    TDBConvertCmdLineProcessor processor;
    processor.SetDBFactories(FSourceFactory.get(), FDestFactory.get(), FSourceConvertFactory.get(),
                             FDestConvertFactory.get());
    processor.SetSessionObjectFactory(SessionObjectFactory());
    processor.Execute(ProcessArguments());
    return processor.ExitStatus();
}

std::string TDBConvertApp::GetSourceDBInfo() {
    return DBInfo(FSourceFactory.get());
}

std::string TDBConvertApp::GetDestDBInfo() {
    return DBInfo(FDestFactory.get());
}

std::string TDBConvertApp::GetSystemInfo() {
    std::string info = TApp::GetSystemInfo();
    if (IsConnected(FSourceFactory.get()))
        info += "\r\nSource DB Version: " + FSourceFactory->GetConnection().ServerVersion();
    if (IsConnected(FDestFactory.get()))
        info += "\r\nDest DB Version: " + FDestFactory->GetConnection().ServerVersion();
    return info;
}

TDBConvertApp& DBConvertApp() {
    auto* app = TApp::Exists() ? dynamic_cast<TDBConvertApp*>(&TApp::Instance()) : nullptr;
    if (!app) throw EError("TDBConvertApp not create.");
    return *app;
}
