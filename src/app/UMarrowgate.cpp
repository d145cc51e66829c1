#include "app/UMarrowgate.h"

TApp& TMarrowgate::Instance() {
    if (TApp::Exists()) return TApp::Instance();
    auto app = std::make_unique<TMarrowgate>();
    app->Initialize();
    return *app.release();
}
