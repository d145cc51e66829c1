#pragma once
// Registers the Access conversion classes with the class registry.
void RegisterAccessConvertClasses();
