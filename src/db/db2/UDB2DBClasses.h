#pragma once
// Registers the DB2 database classes (logon settings, dialect helper, dictionary) by name.
void RegisterDB2DBClasses();
