// db2_listagg(value, separator, distinct, key, mode, key, mode, ...): LISTAGG with its WITHIN GROUP order.
// This SQLite cannot order the rows an aggregate sees, so the aggregate keeps them and sorts them at the end.
// A mode is a sum of ListAggDescending, ListAggNullsFirst and ListAggDecimal.
#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "UDb2FunctionSupport.h"
#include "UDb2Values.h"

namespace {

// A sort key's value as SQLite orders it: NULL, numbers, text, blobs.
struct TSortValue {
    int Type = SQLITE_NULL;
    double Number = 0;
    std::string Bytes;

    explicit TSortValue(sqlite3_value* v) : Type(sqlite3_value_type(v)) {
        if (Type == SQLITE_INTEGER || Type == SQLITE_FLOAT)
            Number = sqlite3_value_double(v);
        else if (Type != SQLITE_NULL)
            Bytes = ValueBytes(v);
    }
};

struct TListAggRow {
    std::string Value;
    std::vector<TSortValue> Keys;
};

struct TListAgg {
    std::string Separator;
    bool Distinct = false;
    std::vector<int> Modes;
    std::vector<TListAggRow> Rows;
};

// Order of two non-null keys, negative when a sorts first in ascending order.
int CompareValues(const TSortValue& a, const TSortValue& b, bool decimal) {
    bool aNumber = a.Type == SQLITE_INTEGER || a.Type == SQLITE_FLOAT;
    bool bNumber = b.Type == SQLITE_INTEGER || b.Type == SQLITE_FLOAT;
    if (decimal) {
        std::string x = aNumber ? DoubleText(a.Number) : a.Bytes,
                    y = bNumber ? DoubleText(b.Number) : b.Bytes;
        return CompareDecimalText(x.data(), x.size(), y.data(), y.size());
    }
    if (aNumber && bNumber) return a.Number < b.Number ? -1 : a.Number > b.Number ? 1 : 0;
    if (aNumber != bNumber) return aNumber ? -1 : 1;
    if (a.Type != b.Type) return a.Type == SQLITE_TEXT ? -1 : 1;
    return a.Bytes.compare(b.Bytes);
}

bool Before(const TListAggRow& a, const TListAggRow& b, const std::vector<int>& modes) {
    for (size_t i = 0; i < modes.size(); ++i) {
        const TSortValue &x = a.Keys[i], &y = b.Keys[i];
        bool nullsFirst = modes[i] & ListAggNullsFirst;
        if (x.Type == SQLITE_NULL || y.Type == SQLITE_NULL) {
            if (x.Type == y.Type) continue;
            return (x.Type == SQLITE_NULL) == nullsFirst;
        }
        int order = CompareValues(x, y, modes[i] & ListAggDecimal);
        if (order != 0) return (modes[i] & ListAggDescending) ? order > 0 : order < 0;
    }
    return false;
}

TListAgg* State(sqlite3_context* ctx, bool create) {
    auto slot = static_cast<TListAgg**>(sqlite3_aggregate_context(ctx, create ? sizeof(TListAgg*) : 0));
    if (!slot) return nullptr;
    if (!*slot && create) *slot = new TListAgg;
    return *slot;
}

void ListAggStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    Guard(ctx, [&] {
        TListAgg* state = State(ctx, true);
        if (state->Modes.empty() && state->Rows.empty()) {
            if (sqlite3_value_type(argv[1]) != SQLITE_NULL) state->Separator = ValueText(argv[1]);
            state->Distinct = sqlite3_value_int(argv[2]) != 0;
            for (int i = 4; i < argc; i += 2) state->Modes.push_back(sqlite3_value_int(argv[i]));
        }
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
        TListAggRow& row = state->Rows.emplace_back();
        row.Value = ValueText(argv[0]);
        for (int i = 3; i < argc; i += 2) row.Keys.emplace_back(argv[i]);
    });
}

void ListAggFinal(sqlite3_context* ctx) {
    Guard(ctx, [&] {
        TListAgg* state = State(ctx, false);
        if (!state || state->Rows.empty()) return sqlite3_result_null(ctx);
        std::stable_sort(
            state->Rows.begin(), state->Rows.end(),
            [&](const TListAggRow& a, const TListAggRow& b) { return Before(a, b, state->Modes); });
        std::string out;
        std::set<std::string> seen;
        for (const auto& row : state->Rows) {
            if (state->Distinct && !seen.insert(row.Value).second) continue;
            if (&row != &state->Rows.front()) out += state->Separator;
            out += row.Value;
        }
        sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
    });
    delete State(ctx, false);
}

}  // namespace

void RegisterDb2ListAgg(sqlite3* db) {
    sqlite3_create_function_v2(db, "db2_listagg", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                               ListAggStep, ListAggFinal, nullptr);
}
