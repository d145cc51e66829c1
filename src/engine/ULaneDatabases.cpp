#include "engine/ULaneDatabases.h"

#include <utility>

#include "platform/dal/UUniConnection.h"

namespace {

void WaitForLocks(TUniConnection& connection) {
    connection.SpecificOptions["LockTimeout"] = "-1";
}

std::unique_ptr<TDBObjectFactory> Reconnect(TDBObjectFactory& published) {
    std::unique_ptr<TDBObjectFactory> factory = TLaneDatabases::NewFactory(published);
    TUniConnection& connection = factory->GetConnection();
    connection.AssignSettings(published.GetConnection());
    WaitForLocks(connection);
    connection.Connect();
    return factory;
}

}  // namespace

std::unique_ptr<TDBObjectFactory> TLaneDatabases::NewFactory(const TDBObjectFactory& like) {
    auto factory = std::make_unique<TDBObjectFactory>(like.GetDBType());
    WaitForLocks(factory->GetConnection());
    return factory;
}

TLaneDatabases::TLaneDatabases(const TAppObjects& published)
    : TLaneDatabases(
          published, Reconnect(*published.SourceFactory),
          published.DestFactory == published.SourceFactory ? nullptr : Reconnect(*published.DestFactory)) {}

TLaneDatabases::TLaneDatabases(const TAppObjects& published, std::unique_ptr<TDBObjectFactory> source,
                               std::unique_ptr<TDBObjectFactory> dest)
    : FSource(std::move(source)), FDest(std::move(dest)), FObjects(published) {
    TDBObjectFactory* destFactory = FDest ? FDest.get() : FSource.get();
    FSourceConvert.SetConnection(&FSource->GetConnection());
    FDestConvert.SetConnection(&destFactory->GetConnection());
    FObjects.SourceFactory = FSource.get();
    FObjects.DestFactory = destFactory;
    FObjects.SourceConvertFactory = &FSourceConvert;
    FObjects.DestConvertFactory = &FDestConvert;
}
