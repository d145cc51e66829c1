#include "UDb2SqlTyping.h"

#include <algorithm>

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

namespace {

// The precision an integer kind has in decimal arithmetic; 0 for other kinds.
int IntegerDigits(EDb2Kind kind) {
    return kind == EDb2Kind::SmallInt  ? 5
           : kind == EDb2Kind::Integer ? 11
           : kind == EDb2Kind::BigInt  ? 19
                                       : 0;
}

std::optional<TDb2Type> CombinedNumber(const TDb2Type& a, const TDb2Type& b) {
    TDb2Type out;
    if (a.Kind == EDb2Kind::Double || b.Kind == EDb2Kind::Double || a.Kind == EDb2Kind::Real ||
        b.Kind == EDb2Kind::Real) {
        out.Kind = a.Kind == EDb2Kind::Real && b.Kind == EDb2Kind::Real ? EDb2Kind::Real : EDb2Kind::Double;
        return out;
    }
    if (a.Kind != EDb2Kind::Decimal && b.Kind != EDb2Kind::Decimal) {
        out.Kind = IntegerDigits(a.Kind) > IntegerDigits(b.Kind) ? a.Kind : b.Kind;
        return out;
    }
    auto digits = [](const TDb2Type& t) {
        return t.Kind == EDb2Kind::Decimal ? t.Length : IntegerDigits(t.Kind);
    };
    auto scale = [](const TDb2Type& t) { return t.Kind == EDb2Kind::Decimal ? t.Scale : 0; };
    out.Kind = EDb2Kind::Decimal;
    out.Scale = std::max(scale(a), scale(b));
    out.Length = std::min<int64_t>(31, out.Scale + std::max(digits(a) - scale(a), digits(b) - scale(b)));
    return out;
}

}  // namespace

std::optional<TDb2Type> CombinedType(const TDb2Type& a, const TDb2Type& b) {
    auto isIn = [](const TDb2Type& t, EDb2Kind fixed, EDb2Kind varying) {
        return t.Kind == fixed || t.Kind == varying;
    };
    for (auto [fixed, varying] :
         {std::pair(EDb2Kind::Char, EDb2Kind::VarChar), std::pair(EDb2Kind::Graphic, EDb2Kind::VarGraphic)}) {
        if (!isIn(a, fixed, varying) || !isIn(b, fixed, varying)) continue;
        TDb2Type out;
        out.Kind = a.Kind == fixed && b.Kind == fixed ? fixed : varying;
        out.Length = std::max(a.Length, b.Length);
        return out;
    }
    if (a.IsNumeric() && b.IsNumeric() && a.Kind != EDb2Kind::DecFloat && b.Kind != EDb2Kind::DecFloat)
        return CombinedNumber(a, b);
    if (a.Kind == b.Kind && (a.Kind == EDb2Kind::Date || a.Kind == EDb2Kind::Time)) return a;
    if (a.Kind == EDb2Kind::Timestamp && b.Kind == EDb2Kind::Timestamp) return a.Length >= b.Length ? a : b;
    return std::nullopt;
}

std::string KindArgs(const TDb2Type& type) {
    return std::to_string(static_cast<int>(type.Kind)) + "," + std::to_string(type.Length) + "," +
           std::to_string(type.Scale);
}

[[noreturn]] void UndefinedName(const std::string& name) {
    throw TDb2Error("42704", -204, "\"" + name + "\" is an undefined name.");
}

TTableInfo CatalogTable(TDb2Catalog& catalog, const std::string& schema, const std::string& name) {
    auto table = catalog.FindTable(schema, name);
    if (!table) UndefinedName(schema + "." + name);
    return *table;
}

const TColumnInfo& TableColumn(const TTableInfo& table, const std::string& column) {
    const TColumnInfo* c = table.Find(column);
    if (!c)
        throw TDb2Error("42703", -206, "\"" + column + "\" is not valid in the context where it is used.");
    return *c;
}

[[noreturn]] void GeneratedAlways(const std::string& column) {
    throw TDb2Error(
        "428C9", -798,
        "A value cannot be specified for column \"" + column + "\" which is defined as GENERATED ALWAYS.");
}

[[noreturn]] void ObjectExists(const std::string& name, const char* type) {
    throw TDb2Error("42710", -601,
                    "The name of the object to be created is identical to the existing name \"" + name +
                        "\" of type \"" + type + "\".");
}

[[noreturn]] void ValueCountMismatch() {
    throw TDb2Error("42802", -117,
                    "The number of values assigned is not the same as the number of specified or "
                    "implied columns or variables.");
}

}  // namespace db2sql
