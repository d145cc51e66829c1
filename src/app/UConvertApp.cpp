#include "app/UConvertApp.h"

#include "base/UAppObjects.h"
#include "cmdline/ULogonBatchFileCreator.h"
#include "platform/os/UErrors.h"
#include "read/UDataReader.h"
#include "session/UConvertSessionObjectFactory.h"

// The product's database objects are gone already: its destructor ran first.
TConvertApp::TConvertApp() = default;

TConvertApp::~TConvertApp() {
    AppObjects().SessionObjectFactory = nullptr;
    FSessionObjectFactory.reset();
    FLogonBatchFileCreator.reset();
}

void TConvertApp::Initialize() {
    try {
        FSessionObjectFactory = CreateSessionObjectFactory();
        CreateDBObjects();
        AppObjects().SessionObjectFactory = FSessionObjectFactory.get();
        SetReadDateTimeAsText(DateTimeAsText());
        FLogonBatchFileCreator = std::make_unique<TLogonBatchFileCreator>();
        FLogonBatchFileCreator->SetLogonOptions(SourceLogonOption(), DestLogonOption());
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        ShowError(e.what());
        throw EAbort();
    }
}

void TConvertApp::ReleaseObjects() {
    AppObjects().SessionObjectFactory = nullptr;
    FSessionObjectFactory.reset();
    FreeDBObjects();
    FLogonBatchFileCreator.reset();
}

int TConvertApp::Run() {
    int status = TApp::Run();
    TApp* app = &TApp::Instance();
    if (auto* self = dynamic_cast<TConvertApp*>(app)) self->ReleaseObjects();
    delete app;
    return status;
}

TConvertApp& ConvertApp() {
    auto* app = TApp::Exists() ? dynamic_cast<TConvertApp*>(&TApp::Instance()) : nullptr;
    if (!app) throw EError("TConvertApp not create.");
    return *app;
}
