#pragma once
// Makes a database of the embedded DB2 engine for a test, as `db2embed create database` does: a
// connect never creates one.
#include <string>

// Creates the database under DB2EMBED_HOME (else the XDG data folder) through the engine's library
// beside the test programs; raises with the engine's message when that fails.
void CreateEmbeddedDatabase(const std::string& alias, const std::string& user, const std::string& password);
