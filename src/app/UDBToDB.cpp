#include "app/UDBToDB.h"

#include <iostream>

#include "session/UConvertSessionObjectFactory.h"

namespace {

std::function<int()>& WindowModeRunner() {
    static std::function<int()> runner;
    return runner;
}

}  // namespace

void SetWindowModeRunner(std::function<int()> runner) {
    WindowModeRunner() = std::move(runner);
}

int TDBToDB::RunGUI() {
    if (WindowModeRunner()) return WindowModeRunner()();
    std::cerr << AppName()
              << ": the window mode is not available in this build; run a session with name=value arguments, "
                 "for example: session=FILE logfile=FILE\n";
    return 2;
}

std::unique_ptr<TSessionObjectFactory> TDBToDB::CreateSessionObjectFactory() {
    return std::make_unique<TDBToDBSessionObjectFactory>();
}
