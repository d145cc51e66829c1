#pragma once
// TDBToDB: database-to-database conversion with its session object factory and main window.
#include <functional>

#include "app/UDBConvertApp.h"

class TDBToDB : public TDBConvertApp {
  public:
    // Runs the window mode set by SetWindowModeRunner; without one, says that this build has no
    // window mode and gives the usage status.
    int RunGUI() override;
    std::unique_ptr<TSessionObjectFactory> CreateSessionObjectFactory() override;
    bool DateTimeAsText() override { return true; }
};

// The widgets live above this layer: the program's start-up hands over how the window mode runs
// (main window and message loop; returns the exit status).
void SetWindowModeRunner(std::function<int()> runner);
