#pragma once
// The start of a run as the programs make it, up to the engine: the session's test start-up and the
// executor and log outputer.
#include "engine/UConvertSessionExecutor.h"
#include "session/SessionTestStart.h"

inline void StartEngineTests() {
    StartSessionTests();
    RegisterEngineClasses();
}
