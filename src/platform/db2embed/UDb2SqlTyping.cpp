#include "UDb2SqlTyping.h"

namespace db2sql {

TDb2Error StatementTooComplex() {
    return TDb2Error("54001", -101, "The statement is too long or too complex.");
}

std::string NullKeysIndexName(const std::string& sqliteIndexName) {
    return sqliteIndexName + "~!nulls";
}

bool IsInt32Kind(EDb2Kind kind) {
    return kind == EDb2Kind::SmallInt || kind == EDb2Kind::Integer;
}

std::string Int32Arg(bool int32) {
    return int32 ? ", 32" : "";
}

std::string DecimalComparison(const std::string& left, const std::string& op, const std::string& right) {
    return "CAST(" + left + " AS TEXT) " + op + " CAST(" + right + " AS TEXT) COLLATE DB2DECIMAL";
}

void TColumnTypes::Note(const TTableInfo& table, const std::string& alias) {
    for (const auto& c : table.Columns) {
        Add(SqlIdent(alias) + "." + SqlIdent(c.Name), c.Type);
        Add(SqlIdent(c.Name), c.Type);
    }
}

void TColumnTypes::Add(const std::string& ref, const TDb2Type& type) {
    auto [it, added] = FTypes.emplace(ref, type);
    const TDb2Type& known = it->second;
    if (!added && (known.Kind != type.Kind || known.Length != type.Length || known.Scale != type.Scale))
        FMixed.insert(ref);
}

std::optional<TDb2Type> TColumnTypes::Find(const std::string& ref) const {
    auto it = FTypes.find(ref);
    if (it == FTypes.end() || FMixed.count(ref)) return std::nullopt;
    return it->second;
}

std::string KindArgs(const TDb2Type& type) {
    return std::to_string(static_cast<int>(type.Kind)) + "," + std::to_string(type.Length) + "," +
           std::to_string(type.Scale);
}

[[noreturn]] void GeneratedAlways(const std::string& column) {
    throw TDb2Error(
        "428C9", -798,
        "A value cannot be specified for column \"" + column + "\" which is defined as GENERATED ALWAYS.");
}

[[noreturn]] void ValueCountMismatch() {
    throw TDb2Error("42802", -117,
                    "The number of values assigned is not the same as the number of specified or "
                    "implied columns or variables.");
}

}  // namespace db2sql
