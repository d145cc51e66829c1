#pragma once
// The Jet functions that rewritten Access queries call in SQLite (jet_len, jet_format, ...).
#include <string>

#include "platform/dal/UDalTypes.h"

struct sqlite3;

void RegisterJetFunctions(sqlite3* db);

// "yyyy-mm-dd[ hh:nn:ss[.f...]]", the form dates take inside SQLite; false for other texts.
bool ParseSqliteDateTime(const std::string& text, TDalDateTime& out);
