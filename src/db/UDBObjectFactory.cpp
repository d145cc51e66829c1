#include "db/UDBObjectFactory.h"

#include "db/URttiUtil.h"
#include "parse/UDateFormatParser.h"
#include "platform/dal/UUniConnection.h"

TDBObjectFactory::TDBObjectFactory(const std::string& dbType) : FDBType(dbType) {
    FLogon = CreateLogon(dbType);
    FDictionary = CreateDictionary(FLogon->GetConnection());
    FSqlExecutor = CreateSqlExecutor(FLogon->GetConnection());
}

TDBObjectFactory::~TDBObjectFactory() {
    FSqlExecutor.reset();
    FDictionary.reset();
}

std::unique_ptr<TUniConnection> TDBObjectFactory::CreateConnection(const std::string& dbType) {
    auto connection = std::make_unique<TUniConnection>();
    connection->LoginPrompt = false;
    connection->ProviderName = DBTypeToProviderName(NormalizeDBType(dbType));
    return connection;
}

std::unique_ptr<TDBDictionary> TDBObjectFactory::CreateDictionary(TUniConnection& connection) {
    auto dictionary =
        CreateRoleObject<TDBDictionary>(connection.ProviderName, "DBDictionary", "TDBDictionary");
    dictionary->SetConnection(&connection);
    return dictionary;
}

std::unique_ptr<TUniSqlExecutor> TDBObjectFactory::CreateSqlExecutor(TUniConnection& connection) {
    auto executor = std::make_unique<TUniSqlExecutor>();
    executor->SetConnection(&connection);
    return executor;
}

std::unique_ptr<TDBHelper> TDBObjectFactory::CreateDBHelper(const std::string& dbTypeOrProvider) {
    return CreateRoleObject<TDBHelper>(dbTypeOrProvider, "DBHelper", "TDBHelper");
}

std::unique_ptr<TDBLogonOption> TDBObjectFactory::CreateDBLogonOption(const std::string& dbType) {
    return CreateRoleObject<TDBLogonOption>(dbType, "DBLogonOption", "TDBLogonOption");
}

std::unique_ptr<TDBLogon> TDBObjectFactory::CreateLogon(const std::string& dbType) {
    return std::make_unique<TDBLogon>(dbType);
}

std::string TDBConvertObjectFactory::GetDBType() const {
    return NormalizeDBType(FConnection->ProviderName);
}

std::unique_ptr<TDateFormatParser> TDBConvertObjectFactory::CreateDateFormatParser(
    const std::string& dbType) {
    return CreateRoleObject<TDateFormatParser>(dbType, "DateFormatParser", "TDateFormatParser");
}
