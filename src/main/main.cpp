// marrowgate: copies data from Access databases into DB2.
#include <iostream>

#include "app/UMarrowgate.h"
#include "main/UStartup.h"
#include "platform/os/UErrors.h"

int main(int argc, char** argv) {
    SetProcessArguments(argc, argv);
    try {
        RunStartupModules();  // may fail to create the application data folder
        return TMarrowgate::Instance().Run();
    } catch (const EAbort&) {
        return 1;  // the reason was shown where it happened
    } catch (const std::exception& e) {
        std::cerr << "marrowgate: " << e.what() << std::endl;
        return 1;
    }
}
