#pragma once
// The start of a run below the engine: the log and settings, the write layer's test classes and the
// session's option classes.
#include "base/UApp.h"
#include "session/UConvertSessionObjectFactory.h"
#include "write/WriteTestClasses.h"

inline void StartSessionTests() {
    StartLogAndSettings();
    RegisterWriteTestClasses();
    RegisterSessionClasses();
}
