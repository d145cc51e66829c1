#pragma once
// Access's operators and aggregates as SQLite functions: jet_add (+ joins texts, moves dates),
// jet_sub, jet_mul, jet_div (/ always divides as Double; "Division by zero" is an error), jet_idiv
// (\), jet_mod, jet_pow (^), jet_concat (& takes Null as ""), jet_like (Jet patterns), jet_sum
// (exact for Currency), jet_first, jet_last, jet_stdev, jet_stdevp, jet_var, jet_varp.
#include <string>

struct sqlite3;

void RegisterJetOperators(sqlite3* db);

// Jet LIKE: * any run, ? one character, # one digit, [a-c] [!x] character lists; case is ignored.
// Fails with an EUniError on a pattern with an unclosed [.
bool JetLike(const std::string& text, const std::string& pattern);
