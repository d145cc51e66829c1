#pragma once
// TDBToDB: database-to-database conversion with its session object factory and main window.
#include "app/UDBConvertApp.h"

class TDBToDB : public TDBConvertApp {
  public:
    // The window mode is not built yet: says so on stderr and gives the usage status.
    int RunGUI() override;
    std::unique_ptr<TSessionObjectFactory> CreateSessionObjectFactory() override;
    bool DateTimeAsText() override { return true; }
};
