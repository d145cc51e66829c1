#pragma once
// SQLite values as the jet_* functions see them: Access's Variant conversions between text, numbers
// and dates (dates travel as "yyyy-mm-dd hh:nn:ss" text).
#include <sqlite3.h>

#include <string>

#include "platform/dal/UDalTypes.h"

std::string JetArgText(sqlite3_value* v);
inline bool JetArgIsNull(sqlite3_value* v) {
    return sqlite3_value_type(v) == SQLITE_NULL;
}
// Any of the first argc arguments Null makes the result Null, as in Jet: true when it did.
bool JetNullArgs(sqlite3_context* ctx, int argc, sqlite3_value** argv);
// The date a value holds: a date text or (for numbers) Access's day count.
bool JetArgDate(sqlite3_value* v, TDalDateTime& out);
// A date text as Access's day count; false for other values.
bool JetArgDateText(sqlite3_value* v, double& days);
// A number, or a text that is one as a whole; false otherwise (a mismatch).
bool JetArgNumber(sqlite3_value* v, double& out);

void JetResultText(sqlite3_context* ctx, const std::string& s);
// Access's day count as a date; an error outside the years 100..9999.
void JetResultDays(sqlite3_context* ctx, double days);
// A whole number as INTEGER, others as REAL.
void JetResultNumber(sqlite3_context* ctx, double d);
// Half to even, at the given number of decimals, as Access's Round and CInt round.
double JetRoundEven(double value, int decimals);

// Registers a jet_* function for each argument count from minArgs to maxArgs.
void JetAddFunction(sqlite3* db, const char* name, int minArgs, int maxArgs,
                    void (*fn)(sqlite3_context*, int, sqlite3_value**), bool deterministic = true);
