// The main of every test program: the whole process runs in a private environment of its own
// (home, XDG folders, engine folder), whatever the caller has exported.
#include <gtest/gtest.h>

#include "TestSupport.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    TTempDir home;
    TEnvironmentOverride environment;
    environment.PointHomeInto(home);
    environment.ClearCallerSettings();
    return RUN_ALL_TESTS();
}
