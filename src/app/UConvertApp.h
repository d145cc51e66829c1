#pragma once
// TConvertApp: the application object of a conversion product; owns the session object factory
// and the logon batch file creator and frees itself at the end of its run.
#include <memory>

#include "base/UApp.h"

class TDBLogonOption;
class TLogonBatchFileCreator;
class TSessionObjectFactory;

class TConvertApp : public TApp {
  public:
    TConvertApp();
    ~TConvertApp() override;

    // Runs, then frees the application object.
    int Run() override;

    virtual void CreateDBObjects() = 0;
    virtual void FreeDBObjects() = 0;
    virtual std::unique_ptr<TSessionObjectFactory> CreateSessionObjectFactory() = 0;
    virtual bool DateTimeAsText() { return false; }
    // The logon settings of the source or destination database, or none.
    virtual TDBLogonOption* SourceLogonOption() = 0;
    virtual TDBLogonOption* DestLogonOption() = 0;

    TSessionObjectFactory* SessionObjectFactory() const { return FSessionObjectFactory.get(); }
    TLogonBatchFileCreator& LogonBatchFileCreator() const { return *FLogonBatchFileCreator; }

    // The construction steps that need the product's overrides; on failure the error is shown and
    // the abort error raised.
    void Initialize();

  private:
    // Frees what the object owns in its fixed order and withdraws what it published.
    void ReleaseObjects();

    std::unique_ptr<TSessionObjectFactory> FSessionObjectFactory;
    std::unique_ptr<TLogonBatchFileCreator> FLogonBatchFileCreator;
};

// The application object as a TConvertApp; fails with "TConvertApp not create." without one.
TConvertApp& ConvertApp();
