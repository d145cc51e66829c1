#pragma once
// Registers the DB2 conversion classes with the class registry.
void RegisterDB2ConvertClasses();
