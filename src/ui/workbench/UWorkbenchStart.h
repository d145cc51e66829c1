#pragma once
// The window mode's start: registers with the application object how the window mode runs (a
// display check, the application with its handler of escaping errors, the main window, the
// message loop) and where the error report shows.
#include <functional>
#include <string>

// Called once by the program before the application object runs; also sets the error report and
// the wizards the main window starts.
void RegisterWindowMode();
// Runs the window mode; the exit status (1 when there is no display to open windows on).
int RunWindowMode();
// Why no window can open here; empty when one can (a display, or a platform that needs none).
std::string NoDisplayReason();
// Delivers an event; an error escaping it goes to the application's handler of unhandled errors
// and the message loop goes on.
bool DeliverGuarded(const std::function<bool()>& deliver);
