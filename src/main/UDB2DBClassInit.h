#pragma once
// Registration of the DB2 database classes with the class registry.
void RegisterDB2DBClasses();
