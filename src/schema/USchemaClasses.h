#pragma once
// Registers the table creators of Access and DB2 with the class registry.
void RegisterSchemaClasses();
