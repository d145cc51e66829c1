#pragma once
// Pieces of the SQLite text a DB2 statement is translated into: the arguments of the engine's typing
// functions, decimal comparisons, and the errors translation itself raises.
#include <string>

#include "UDb2Error.h"
#include "UDb2Values.h"

namespace db2sql {

TDb2Error StatementTooComplex();
// The companion of a unique index that keeps keys with NULLs unique; no index name maps to it.
std::string NullKeysIndexName(const std::string& sqliteIndexName);
bool IsInt32Kind(EDb2Kind kind);
// The extra argument of the arithmetic functions that keeps an INTEGER result in range.
std::string Int32Arg(bool int32);
// Long exact results are text, which SQLite never finds equal to a number: both sides compare as decimal text.
std::string DecimalComparison(const std::string& left, const std::string& op, const std::string& right);
// A type as the kind, length and scale arguments of the typing functions.
std::string KindArgs(const TDb2Type& type);
[[noreturn]] void GeneratedAlways(const std::string& column);
[[noreturn]] void ValueCountMismatch();

} // namespace db2sql
