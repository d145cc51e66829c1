#pragma once
// What the engine's SQL functions share: argument text, and DB2 errors raised as SQLite function errors.
#include <exception>
#include <string>

#include <sqlite3.h>

#include "UDb2Error.h"

std::string ValueText(sqlite3_value* v);
// Text or blob bytes as they are.
std::string ValueBytes(sqlite3_value* v);
void FailFunction(sqlite3_context* ctx, const TDb2Error& e);

// Runs a function body, turning a TDb2Error into an SQLite function error.
template <class F>
void Guard(sqlite3_context* ctx, F body) {
    try {
        body();
    } catch (const TDb2Error& e) {
        FailFunction(ctx, e);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// The string functions whose rules depend on string units and padding: SUBSTR, SUBSTRING, LEFT, RIGHT,
// LENGTH and LOCATE with units, UPPER, LOWER and TRANSLATE.
void RegisterDb2StringFunctions(sqlite3* db);

// LISTAGG's aggregate, db2_listagg. The mode of each sort key is a sum of these flags.
constexpr int ListAggDescending = 1, ListAggNullsFirst = 2, ListAggDecimal = 4;
void RegisterDb2ListAgg(sqlite3* db);
