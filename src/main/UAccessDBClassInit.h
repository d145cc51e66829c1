#pragma once
// Registers the Access database classes with the class registry at start-up.

void RegisterAccessDBClasses();
