#pragma once
// TDBConvertApp: the application object of a database-to-database product; owns the database
// factories of the source and the destination and runs the command line over them.
#include <memory>
#include <string>

#include "app/UConvertApp.h"

class TDBObjectFactory;
class TDBConvertObjectFactory;

class TDBConvertApp : public TConvertApp {
  public:
    TDBConvertApp();
    ~TDBConvertApp() override;

    int RunCmdLine() override;
    std::string GetSystemInfo() override;
    void CreateDBObjects() override;
    void FreeDBObjects() override;
    TDBLogonOption* SourceLogonOption() override;
    TDBLogonOption* DestLogonOption() override;

    // The text before the first "To" of the conversion name, by alias.
    virtual void InitSourceDBType();
    // The text after it, by alias.
    virtual void InitDestDBType();

    // "DB Type: " + type + CR LF + "Version: " + server version; empty unless connected.
    std::string GetSourceDBInfo();
    std::string GetDestDBInfo();

    const std::string& SourceDBType() const { return FSourceDBType; }
    const std::string& DestDBType() const { return FDestDBType; }
    TDBObjectFactory* SourceFactory() const { return FSourceFactory.get(); }
    TDBObjectFactory* DestFactory() const { return FDestFactory.get(); }
    TDBConvertObjectFactory* SourceConvertFactory() const { return FSourceConvertFactory.get(); }
    TDBConvertObjectFactory* DestConvertFactory() const { return FDestConvertFactory.get(); }

  protected:
    // Source short name + "To" + destination short name, set by the product's class.
    std::string FConversionName;

  private:
    std::string FSourceDBType;
    std::string FDestDBType;
    std::unique_ptr<TDBObjectFactory> FSourceFactory;
    std::unique_ptr<TDBObjectFactory> FDestFactory;
    std::unique_ptr<TDBConvertObjectFactory> FSourceConvertFactory;
    std::unique_ptr<TDBConvertObjectFactory> FDestConvertFactory;
};

// The application object as a TDBConvertApp; fails with "TDBConvertApp not create." without one.
TDBConvertApp& DBConvertApp();
