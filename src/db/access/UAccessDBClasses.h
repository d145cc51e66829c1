#pragma once
// Registers the Access database classes (logon settings, dialect helper, dictionary) by name.
void RegisterAccessDBClasses();
