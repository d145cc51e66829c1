#pragma once
// TLaneDatabases: a lane's own connections to the databases of a run (a lane of a parallel session,
// or a session run beside others), in the form ConvertFactories() gives them.
#include <memory>

#include "base/UAppObjects.h"
#include "db/UDBObjectFactory.h"

class TLaneDatabases {
  public:
    // Second connections to the published databases, with the same settings (so through the same
    // SSH tunnel). Like NewFactory's, they wait for other lanes' locks: a lane's unit of work may
    // hold one for a whole large table.
    explicit TLaneDatabases(const TAppObjects& published);
    // The given factories, connected already (`dest` none when `source` is both databases); the
    // other published objects are kept.
    TLaneDatabases(const TAppObjects& published, std::unique_ptr<TDBObjectFactory> source,
                   std::unique_ptr<TDBObjectFactory> dest);
    TLaneDatabases(const TLaneDatabases&) = delete;
    TLaneDatabases& operator=(const TLaneDatabases&) = delete;

    // A factory of the kind of `like`, not connected, whose connection will wait for locks without
    // limit (providers without such locks ignore the option).
    static std::unique_ptr<TDBObjectFactory> NewFactory(const TDBObjectFactory& like);

    const TAppObjects& Objects() const { return FObjects; }

  private:
    std::unique_ptr<TDBObjectFactory> FSource;
    std::unique_ptr<TDBObjectFactory> FDest;  // none when one database is both
    TDBConvertObjectFactory FSourceConvert;
    TDBConvertObjectFactory FDestConvert;
    TAppObjects FObjects;
};
