#pragma once
// Pieces of the SQLite text a DB2 statement is translated into: the arguments of the engine's typing
// functions, decimal comparisons, and the errors translation itself raises.
#include <map>
#include <optional>
#include <set>
#include <string>

#include "UDb2Catalog.h"
#include "UDb2Error.h"
#include "UDb2Values.h"

namespace db2sql {

TDb2Error StatementTooComplex();
// The companion of a unique index that keeps keys with NULLs unique; no index name maps to it.
std::string NullKeysIndexName(const std::string& sqliteIndexName);
bool IsInt32Kind(EDb2Kind kind);
// The extra argument of the arithmetic functions that keeps an INTEGER result in range.
std::string Int32Arg(bool int32);
// Long exact results are text, which SQLite never finds equal to a number: both sides compare as decimal
// text.
std::string DecimalComparison(const std::string& left, const std::string& op, const std::string& right);
// The types of the columns a statement can name, by their references as emitted. A name that tables give
// different types has none.
class TColumnTypes {
  public:
    void Note(const TTableInfo& table, const std::string& alias);
    std::optional<TDb2Type> Find(const std::string& ref) const;

  private:
    void Add(const std::string& ref, const TDb2Type& type);
    std::map<std::string, TDb2Type> FTypes;
    std::set<std::string> FMixed;
};

// The type of the result of two operands of CASE, COALESCE or a set operation, as DB2 derives it: strings
// of the longer length (CHAR only when both are), integers of the wider kind, DECIMAL wide enough for the
// integer digits and the scale of both, DOUBLE with a floating-point operand. nullopt for pairs left to
// the values.
std::optional<TDb2Type> CombinedType(const TDb2Type& a, const TDb2Type& b);
// A type as the kind, length and scale arguments of the typing functions.
std::string KindArgs(const TDb2Type& type);
// 42704: no object of that name.
[[noreturn]] void UndefinedName(const std::string& name);
// A table or view of the catalog, 42704 where there is none; a column of a table, 42703 where it has none.
TTableInfo CatalogTable(TDb2Catalog& catalog, const std::string& schema, const std::string& name);
const TColumnInfo& TableColumn(const TTableInfo& table, const std::string& column);
[[noreturn]] void GeneratedAlways(const std::string& column);
[[noreturn]] void ValueCountMismatch();
// 42710: an object of that name and type exists.
[[noreturn]] void ObjectExists(const std::string& name, const char* type);

}  // namespace db2sql
