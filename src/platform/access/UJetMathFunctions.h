#pragma once
// Access's math, conversion and further text functions in SQLite: Round (half to even), Abs, Sgn,
// Sqr, Exp, Log (natural), Sin, Cos, Tan, Atn, Hex, CCur, CBool, CByte, CVar, IsNumeric, IsDate,
// Chr, Asc, Space, String, StrComp, StrReverse, Replace (as jet_round, ...).
struct sqlite3;

void RegisterJetMathFunctions(sqlite3* db);
